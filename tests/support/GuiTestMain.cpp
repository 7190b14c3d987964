// The main of the GUI tests: the offscreen platform and a private, temporary settings folder
// are chosen before the QApplication exists, so that parallel test processes never share
// settings and no display is needed. The interface language is Japanese whatever the machine's
// locale, so that the tests see the program's own texts; built with KOTOAMI_TEST_ENGLISH_LOCALE
// (kotoami_gui_test_main_en), the main starts the program under an English locale instead and
// lets the program's own rule choose the language.

#include <gtest/gtest.h>

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>

#include "CWinApp.h"
#include "GuiTest.h"

// Qt and fontconfig are not built with the sanitizers: their caches would read as leaks.
extern "C" const char* __asan_default_options() { return "detect_leaks=0"; }

namespace {
QString g_configHome;
}

QString TestConfigHome() { return g_configHome; }

QString TestSettingsFile() { return g_configHome + QStringLiteral("/ORVEK Kotoami/Kotoami.conf"); }

void ResetTestSettings() {
    QDir(g_configHome + QStringLiteral("/ORVEK Kotoami")).removeRecursively();
}

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir configHome(QDir::tempPath() + QStringLiteral("/kotoami-test-XXXXXX"));
    if (!configHome.isValid()) return 2;
    g_configHome = configHome.path();
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(g_configHome));

#ifdef KOTOAMI_TEST_ENGLISH_LOCALE
    qputenv("LANGUAGE", "en");
    qputenv("LANG", "en_US.UTF-8");
    qunsetenv("LC_ALL");
    qunsetenv("LC_MESSAGES");
#endif
    QApplication app(argc, argv);
#ifdef KOTOAMI_TEST_ENGLISH_LOCALE
    AfxInitQtEnvironment(app, SystemUiLanguage());
#else
    AfxInitQtEnvironment(app, QString::fromLatin1(kSourceLanguage));
#endif
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
