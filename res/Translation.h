#pragma once
// The interface language and Qt's translation system. The Japanese texts in the sources are the
// program's own texts; the English catalogue (translations/kotoami_en.ts) translates them. A
// text shown to the user is marked where it is written, with tr(), QT_TR_NOOP or
// QT_TRANSLATE_NOOP, and translated where it is shown (res/README.md).

#include <QString>
#include <QStringList>

class QCoreApplication;

enum class UiLanguage { Japanese, English };

// The rule: Japanese when "ja" comes before "en" among the interface languages (Qt's
// QLocale::uiLanguages(), most wanted first) or when the messages locale is C/POSIX (whose
// interface is the program's own texts; LANGUAGE is then ignored, as glibc does); English in
// every other case, since English is the only catalogue (a German user reads English too).
UiLanguage ChooseUiLanguage(const QStringList& uiLanguages, bool cMessagesLocale);

// Whether the locale that names the messages' language (LC_ALL, else LC_MESSAGES, else LANG; an
// empty value counts as unset) is C or POSIX, with or without a code set ("C.UTF-8").
bool IsCMessagesLocale(const QString& lcAll, const QString& lcMessages, const QString& lang);

// The rule above applied to this process's environment and QLocale::uiLanguages().
UiLanguage SystemUiLanguage();

// Installs on app the translators of language: for Japanese, Qt's own Japanese texts
// (qtbase_ja) and every embedded catalogue ":/i18n/*_ja.qm"; for English, every embedded
// catalogue ":/i18n/*_en.qm" (Qt's own texts are English already). Works on a
// QCoreApplication too, so that --help needs no window system. Call it once, before the first
// text is shown.
void InstallTranslators(QCoreApplication& app, UiLanguage language);
