/*
 * Picks the interface language from the process's locale settings and loads the matching Qt
 * translators. SystemUiLanguage gathers the environment, the system's language list and the
 * embedded catalogues, and ChooseUiLanguage decides from those arguments alone. InstallTranslators
 * then uses the chosen name to build file names, so the name must keep the spelling of the
 * catalogues.
 */
#include "Translation.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace {

const QString kCataloguePrefix = QStringLiteral("kotoami_");

// "ja-JP", "ja_JP", "JA" -> {"ja", "JP"}; the script of "zh-Hant-TW" is left out.
std::pair<QString, QString> LanguageAndRegion(const QString& name) {
    const QStringList parts = QString(name).replace(u'-', u'_').split(u'_', Qt::SkipEmptyParts);
    if (parts.isEmpty()) return {};
    QString region;
    // Starts at 1 so that the language itself is not taken for a region. Two characters, or three
    // starting with a digit, count: "es-419" gives {"es", "419"}, while the four letters of "Hant"
    // fit neither form.
    for (qsizetype i = 1; i < parts.size(); ++i)
        if (parts[i].size() == 2 || (parts[i].size() == 3 && parts[i].front().isDigit()))
            region = parts[i].toUpper();
    return {parts.front().toLower(), region};
}

}  // namespace

QStringList BuiltInUiLanguages() {
    QStringList languages{QString::fromLatin1(kSourceLanguage)};
    const QStringList catalogues =
        QDir(QStringLiteral(":/i18n"))
            .entryList({kCataloguePrefix + QStringLiteral("*.qm")}, QDir::Files);
    for (const QString& name : catalogues) {
        // "kotoami_pt_BR.qm" loses its prefix and the three characters of ".qm", leaving "pt_BR".
        // The check below drops an empty name and a second "ja".
        const QString language = name.mid(kCataloguePrefix.size()).chopped(3);
        if (!language.isEmpty() && !languages.contains(language)) languages << language;
    }
    languages.sort();
    return languages;
}

QString ChooseUiLanguage(const QStringList& uiLanguages, bool cMessagesLocale,
                         const QStringList& available) {
    if (cMessagesLocale) return QString::fromLatin1(kSourceLanguage);
    // Returns the candidate as spelled in available, not the user's spelling. An empty region
    // matches only a candidate without one, so "pt" does not find "pt_BR".
    auto find = [&](const QString& language, const QString& region) -> QString {
        for (const QString& candidate : available) {
            const auto [l, r] = LanguageAndRegion(candidate);
            if (l == language && r == region) return candidate;
        }
        return {};
    };
    // Both attempts are made for one language before the next is tried: with "en" and "pt"
    // available, {"pt-BR", "en"} gives "pt".
    for (const QString& name : uiLanguages) {
        const auto [language, region] = LanguageAndRegion(name);
        if (language.isEmpty()) continue;
        if (!region.isEmpty())
            if (QString found = find(language, region); !found.isEmpty()) return found;
        if (QString found = find(language, {}); !found.isEmpty()) return found;
    }
    return QString::fromLatin1(kFallbackLanguage);
}

bool IsCMessagesLocale(const QString& lcAll, const QString& lcMessages, const QString& lang) {
    QString locale = !lcAll.isEmpty() ? lcAll : !lcMessages.isEmpty() ? lcMessages : lang;
    // Cuts the code set and the modifier, so "C.UTF-8" becomes "C". With all three variables unset
    // the name is empty, which counts as C.
    locale = locale.section(u'.', 0, 0).section(u'@', 0, 0);
    return locale.isEmpty() || locale == u"C" || locale == u"POSIX";
}

QString SystemUiLanguage() {
    const bool cLocale =
        IsCMessagesLocale(qEnvironmentVariable("LC_ALL"), qEnvironmentVariable("LC_MESSAGES"),
                          qEnvironmentVariable("LANG"));
    return ChooseUiLanguage(QLocale::system().uiLanguages(), cLocale, BuiltInUiLanguages());
}

void InstallTranslators(QCoreApplication& app, const QString& language) {
    if (language != QLatin1String(kFallbackLanguage)) {
        auto* qt = new QTranslator(&app);
        // QTranslator::load also tries shorter names, so "qtbase_pt_BR" can be met by a
        // "qtbase_pt" file.
        if (qt->load(QStringLiteral("qtbase_") + language,
                     QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            QCoreApplication::installTranslator(qt);
        else
            delete qt;
    }
    // The program's catalogues after Qt's: the translator installed last is asked first, so a
    // supplementary catalogue can correct one of Qt's texts.
    const QStringList catalogues =
        QDir(QStringLiteral(":/i18n"))
            .entryList({QStringLiteral("*_") + language + QStringLiteral(".qm")}, QDir::Files,
                       QDir::Name);
    for (const QString& name : catalogues) {
        // The application owns the translator as its parent, which keeps it alive while installed;
        // one that fails to load is deleted at once.
        auto* translator = new QTranslator(&app);
        if (translator->load(QStringLiteral(":/i18n/") + name))
            QCoreApplication::installTranslator(translator);
        else
            delete translator;
    }
}
