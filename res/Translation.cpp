#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

UiLanguage ChooseUiLanguage(const QStringList& uiLanguages, bool cMessagesLocale) {
    if (cMessagesLocale) return UiLanguage::Japanese;
    for (const QString& name : uiLanguages) {
        // "ja", "ja-JP", "ja_JP"; "jam" (Jamaican) is another language.
        const QString language = name.section(u'-', 0, 0).section(u'_', 0, 0).toLower();
        if (language == u"ja") return UiLanguage::Japanese;
        if (language == u"en") return UiLanguage::English;
    }
    return UiLanguage::English;
}

bool IsCMessagesLocale(const QString& lcAll, const QString& lcMessages, const QString& lang) {
    QString locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    locale = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    return locale.isEmpty() || locale == u"C" || locale == u"POSIX";
}

UiLanguage SystemUiLanguage() {
    const bool cLocale =
        IsCMessagesLocale(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                          qEnvironmentVariable("LANG"));
    return ChooseUiLanguage(QLocale::system().uiLanguages(), cLocale);
}

void InstallTranslators(QCoreApplication& app, UiLanguage language) {
    const QString suffix =
        language == UiLanguage::Japanese ? QStringLiteral("_ja.qm") : QStringLiteral("_en.qm");
    if (language == UiLanguage::Japanese) {
        auto* qt = new QTranslator(&app);
        if (qt->load(QStringLiteral("qtbase_ja"),
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
    }
    // The program's catalogues after Qt's: the translator installed last is asked first, so a
    // supplementary catalogue can correct one of Qt's texts.
    const QStringList catalogues =
        QDir(QStringLiteral(":/i18n")).entryList({u'*' + suffix}, QDir::Files, QDir::Name);
    for (const QString& name : catalogues) {
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral(":/i18n/") + name))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
