#pragma once
// The interface language and Qt's translation system. The Japanese texts in the sources are the
// program's own texts; each catalogue translations/kotoami_<language>.ts translates them into
// one language (res/README.md: adding a language is adding a catalogue). A text shown to the
// user is marked where it is written, with tr(), QT_TR_NOOP or QT_TRANSLATE_NOOP, and
// translated where it is shown.
//
// Languages are named as the catalogues are: a language code, with a region where a catalogue
// is for one region only ("ja", "en", "pt_BR").

#include <QString>
#include <QStringList>

class QCoreApplication;

// The program's own language, whose texts need no catalogue.
inline constexpr const char* kSourceLanguage = "ja";
// The language when none of the user's has a catalogue.
inline constexpr const char* kFallbackLanguage = "en";

// The languages the interface can show: Japanese and the language of every catalogue built in
// (":/i18n/kotoami_<language>.qm"), sorted.
QStringList BuiltInUiLanguages();

// The rule: the first of the interface languages (Qt's QLocale::uiLanguages(), most wanted
// first) that is among available, matched by language and region ("pt-BR" finds pt_BR, else pt)
// and by language alone ("en-GB" finds en; "jam", Jamaican, is not "ja"); Japanese when the
// messages locale is C/POSIX (whose interface is the program's own texts; LANGUAGE is then
// ignored, as glibc does); English when no language matches.
QString ChooseUiLanguage(const QStringList& uiLanguages, bool cMessagesLocale,
                         const QStringList& available);

// Whether the locale that names the messages' language (LC_ALL, else LC_MESSAGES, else LANG; an
// empty value counts as unset) is C or POSIX, with or without a code set ("C.UTF-8").
bool IsCMessagesLocale(const QString& lcAll, const QString& lcMessages, const QString& lang);

// The rule above applied to this process's environment, QLocale::uiLanguages() and the
// catalogues built in.
QString SystemUiLanguage();

// Installs on app the translators of language: Qt's own texts in it (qtbase_<language>, where
// Qt has them; none for English, Qt's own language) and every embedded catalogue
// ":/i18n/*_<language>.qm" (Japanese: the supplement to Qt's texts). Works on a
// QCoreApplication too, so that --help needs no window system. Call it once, before the first
// text is shown.
void InstallTranslators(QCoreApplication& app, const QString& language);
