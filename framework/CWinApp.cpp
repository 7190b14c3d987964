#include "CWinApp.h"

#include <sys/stat.h>
#include <unistd.h>

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFont>
#include <QMenu>
#include <QSettings>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <limits>

#include "CCmdTarget.h"
#include "CDocument.h"
#include "CEditView.h"
#include "CFrameWnd.h"
#include "CommandLineInfo.h"
#include "DocTemplate.h"
#include "FileIo.h"
#include "Print.h"
#include "RecentFileList.h"
#include "Strings.h"
#include "Unregister.h"
#include "UserPrompt.h"

namespace {
CWinApp* g_pApp = nullptr;

// True when something that is no regular file (a FIFO, a socket, a device) stands at path;
// reading it could wait for good.
bool IsSpecialFile(const QString& path) {
    struct stat st {};
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 && !S_ISREG(st.st_mode) &&
           !S_ISDIR(st.st_mode);
}
// True when nothing at all (not even a dangling symbolic link) stands at path and its folder
// is a folder.
bool IsNameOfNewFile(const QString& path) {
    const QString full = AfxFullPath(path);
    struct stat st {};
    if (full.isEmpty() || ::lstat(QFile::encodeName(full).constData(), &st) == 0 || errno != ENOENT)
        return false;
    return QFileInfo(QFileInfo(full).path()).isDir();
}
}  // namespace

CWinApp* AfxGetApp() { return g_pApp; }

CWinApp::CWinApp() {
    g_pApp = this;
    m_pszAppName = LoadString(AFX_IDS_APP_TITLE);
    m_pszProfileName = m_pszAppName;

    // Message map
    MapCommand(ID_APP_EXIT, &CWinApp::OnAppExit);
    MapCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_FILE16, &CWinApp::OnOpenRecentFile);
    MapUpdate(ID_FILE_MRU_FILE1, &CWinApp::OnUpdateRecentFileMenu);
}

CWinApp::~CWinApp() {
    if (g_pApp == this) g_pApp = nullptr;
}

int CWinApp::ExitInstance() {
    if (!m_pCmdInfo || m_pCmdInfo->m_nShellCommand != CCommandLineInfo::AppUnregister)
        SaveStdProfileSettings();
    m_pDocTemplate.reset();
    delete m_pMainWnd;  // the views leave the document first
    m_pMainWnd = nullptr;
    m_pDocument.reset();
    return 0;
}

void CWinApp::SetRegistryKey(const QString& key) {
    m_pszRegistryKey = key;
    m_pszProfileName = m_pszAppName;
}

QString CWinApp::ProfileFolder() const {
    // Where the settings of any program go, found without reading this program's files: a
    // program of a name no one uses (QSettings reads its files when it is made).
    const QSettings probe(QSettings::NativeFormat, QSettings::UserScope,
                          QStringLiteral("kotoami-settings-probe.invalid"), QStringLiteral("p"));
    return QFileInfo(QFileInfo(probe.fileName()).path()).path();
}

QString CWinApp::ProfileFileName() const {
    return ProfileFolder() + u'/' + m_pszRegistryKey + u'/' + m_pszProfileName +
           QStringLiteral(".conf");
}

std::unique_ptr<QSettings> CWinApp::OpenProfile() const {
    // ~/.config/<registry key>/<profile name>.conf, in INI syntax; QSettings also reads
    // ~/.config/<registry key>.conf.
    const QString file = ProfileFileName();
    if (IsSpecialFile(file) ||
        IsSpecialFile(ProfileFolder() + u'/' + m_pszRegistryKey + QStringLiteral(".conf"))) {
        // Read as missing and never written: nothing can exist below a file that is no folder.
        return std::make_unique<QSettings>(file + QStringLiteral("/unusable.conf"),
                                           QSettings::IniFormat);
    }
    return std::make_unique<QSettings>(QSettings::NativeFormat, QSettings::UserScope,
                                       m_pszRegistryKey, m_pszProfileName);
}

int CWinApp::GetProfileInt(const QString& section, const QString& entry, int nDefault) const {
    const QVariant value = OpenProfile()->value(section + u'/' + entry);
    if (!value.isValid()) return nDefault;
    bool ok = false;
    const qlonglong n = value.toString().trimmed().toLongLong(&ok);
    if (!ok || n < std::numeric_limits<int>::min() || n > std::numeric_limits<unsigned>::max())
        return nDefault;
    return static_cast<int>(static_cast<unsigned>(n & 0xFFFFFFFF));
}

bool CWinApp::WriteProfileInt(const QString& section, const QString& entry, int nValue) {
    auto profile = OpenProfile();
    profile->setValue(section + u'/' + entry, nValue);
    profile->sync();
    return profile->status() == QSettings::NoError;
}

QString CWinApp::GetProfileString(const QString& section, const QString& entry,
                                  const QString& strDefault) const {
    const QVariant value = OpenProfile()->value(section + u'/' + entry);
    return value.isValid() ? value.toString() : strDefault;
}

bool CWinApp::WriteProfileString(const QString& section, const QString& entry,
                                 const QString& value) {
    auto profile = OpenProfile();
    profile->setValue(section + u'/' + entry, value);
    profile->sync();
    return profile->status() == QSettings::NoError;
}

void CWinApp::OnFileOpen() {
    if (m_pDocTemplate) m_pDocTemplate->OnFileOpen();
}

bool CWinApp::OpenDocumentFile(const QString& pathName) {
    return m_pDocTemplate && m_pDocTemplate->OpenDocumentFile(pathName);
}

void CWinApp::OnFileNew() {
    if (m_pDocTemplate) {
        m_pDocTemplate->OpenDocumentFile(QString());
        return;
    }
    if (!m_pDocument || !m_pDocument->SaveModified()) return;
    m_pDocument->SetTitle(LoadString(AFX_IDS_UNTITLED));
    if (!m_pDocument->OnNewDocument()) return;
    if (m_pMainWnd) m_pMainWnd->InitialUpdateFrame(m_pDocument.get(), true);
}

void CWinApp::AddToRecentFileList(const QString& pathName) {
    if (m_pRecentFileList) m_pRecentFileList->Add(pathName);
}

void CWinApp::LoadStdProfileSettings(int nMaxMRU) {
    m_pRecentFileList = std::make_unique<CRecentFileList>(
        nMaxMRU, QStringLiteral("Recent File List"), QStringLiteral("File%d"), 30);
    m_pRecentFileList->ReadList(*OpenProfile());
}

void CWinApp::SaveStdProfileSettings() {
    if (!m_pRecentFileList) return;
    auto profile = OpenProfile();
    m_pRecentFileList->WriteList(*profile);
    profile->sync();
}

void CWinApp::OnOpenRecentFile(UINT nID) {
    if (!m_pRecentFileList) return;
    const int index = static_cast<int>(nID - ID_FILE_MRU_FILE1);
    if (index >= m_pRecentFileList->GetSize()) return;
    const QString path = (*m_pRecentFileList)[index];
    if (path.isEmpty()) return;
    const bool asked = m_pDocument && m_pDocument->IsModified();
    if (OpenDocumentFile(path)) return;
    // The entry goes when its file could not be opened. A failure after the save-changes
    // question may be the user's Cancel; the entry then stays while its file can be read.
    if (!asked || !QFile(path).open(QIODevice::ReadOnly)) m_pRecentFileList->Remove(index);
}

void CWinApp::OnUpdateRecentFileMenu(CCmdUI* pCmdUI) {
    const QStringList texts =
        m_pRecentFileList ? m_pRecentFileList->MenuTexts(QDir::currentPath()) : QStringList();
    pCmdUI->Enable(!texts.isEmpty());
    QMenu* menu = pCmdUI->m_pMenu;
    QAction* placeholder = pCmdUI->m_pAction;
    if (!menu || !placeholder || !m_pMainWnd) return;
    // The first entry takes the placeholder's place; its own text comes back while the list
    // is empty.
    static const char* const kOriginalText = "kotoamiPlaceholderText";
    if (!placeholder->property(kOriginalText).isValid())
        placeholder->setProperty(kOriginalText, placeholder->text());
    pCmdUI->SetText(texts.isEmpty() ? placeholder->property(kOriginalText).toString()
                                    : texts.front());
    // The further entries are actions of their own right after it, made once and shown as the
    // list needs them.
    QAction* previous = placeholder;
    for (int i = 1; i < m_pRecentFileList->GetSize(); ++i) {
        const UINT id = ID_FILE_MRU_FILE1 + static_cast<UINT>(i);
        const QString name = QString::fromLatin1(CommandName(id));
        QAction* entry = nullptr;
        for (QAction* action : menu->actions())
            if (action->objectName() == name) entry = action;
        const bool wanted = i < texts.size();
        if (!entry) {
            if (!wanted) continue;
            entry = m_pMainWnd->CreateCommandAction(id, QString(), menu);
            const QList<QAction*> actions = menu->actions();
            const qsizetype at = actions.indexOf(previous) + 1;
            menu->insertAction(at < actions.size() ? actions[at] : nullptr, entry);
        }
        entry->setVisible(wanted);
        if (wanted) entry->setText(texts[i]);
        previous = entry;
    }
}

void CWinApp::ParseCommandLine(CCommandLineInfo& info) { ::ParseCommandLine(m_commandLine, info); }

bool CWinApp::Unregister() {
    const QString file = ProfileFileName();
    if (IsSpecialFile(file)) {  // what stands in the settings file's place goes with it
        if (::unlink(QFile::encodeName(file).constData()) != 0 && errno != ENOENT) return false;
        QDir().rmdir(QFileInfo(file).absolutePath());
        return true;
    }
    return RemoveProfile(*OpenProfile());
}

bool CWinApp::ProcessShellCommand(CCommandLineInfo& info) {
    m_nExitStatus = 1;
    switch (info.m_nShellCommand) {
        case CCommandLineInfo::FileNew:
        case CCommandLineInfo::FileOpen:
        case CCommandLineInfo::FileDDE:
            // "/dde" would wait for commands of a DDE conversation that no one offers here: it
            // starts as a plain start does, visibly, with the file if one was named.
            if (!CreateDocumentAndFrame()) return false;
            if (info.m_strFileName.isEmpty()) return OnFileNew(), m_pMainWnd != nullptr;
            // A name not taken yet in a folder that exists: a new document under that name, as
            // text editors start on it. Anything else there is opened (and its failure told).
            if (IsNameOfNewFile(info.m_strFileName) && m_pDocTemplate)
                return m_pDocTemplate->NewDocumentNamed(info.m_strFileName);
            return OpenDocumentFile(info.m_strFileName);

        case CCommandLineInfo::FilePrint:
        case CCommandLineInfo::FilePrintTo: {
            m_bHideMainWindow = true;
            if (info.m_strFileName.isEmpty()) {
                // Nothing was named to print.
                AfxMessageBox(FileErrorMessage(FileErrorCause::FileNotFound, QString()));
                return false;
            }
            if (!CreateDocumentAndFrame() || !OpenDocumentFile(info.m_strFileName)) return false;
            auto* view = dynamic_cast<CEditView*>(m_pDocument->GetFirstView());
            const PrintTarget target =
                info.m_nShellCommand == CCommandLineInfo::FilePrint
                    ? PrintTarget{PrintTarget::DefaultPrinter, {}}
                    : PrintTarget{PrintTarget::NamedPrinter, info.m_strPrinterName};
            if (!view || PrintText(view->GetText(), view->font(), target,
                                   m_pDocument->GetTitle()) != PrintResult::Printed) {
                AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_START_PRINT));
                return false;
            }
            m_nExitStatus = 0;
            return false;  // printed: that is all
        }

        case CCommandLineInfo::AppUnregister: {
            const bool removed = Unregister();
            if (!info.m_bRunEmbedded) {
                if (removed) {
                    AfxMessageBox(LoadString(AFX_IDP_UNREG_DONE));
                } else {
                    QString text = QCoreApplication::translate(
                        "CWinApp", "設定ファイル %1 を削除できませんでした。");
                    AfxMessageBox(text.replace(QLatin1String("%1"), OpenProfile()->fileName()),
                                  MsgButtons::Ok, MsgIcon::Stop);
                }
            }
            // The exit step must not write the recent-file list back.
            m_pCmdInfo = std::make_unique<CCommandLineInfo>(info);
            m_nExitStatus = removed ? 0 : 1;
            return false;
        }
    }
    return false;
}

void CWinApp::OnAppExit() {
    if (m_pMainWnd) m_pMainWnd->close();
}

void AfxInitQtEnvironment(QApplication& app, const QString& language) {
    // Qt's own texts (standard buttons, the editor's context menu, file dialogs) and the
    // program's in the interface language.
    InstallTranslators(app, language);
    // fontconfig does not alias the dialog font's name by itself.
    QFont::insertSubstitutions(QStringLiteral("ＭＳ Ｐゴシック"),
                               {QStringLiteral("IPAPGothic"), QStringLiteral("IPAGothic")});
}

namespace {

// Whether Qt will find a window system: the platform named by "-platform" or QT_QPA_PLATFORM, or
// else the X or Wayland display of the session. Qt aborts when it finds none; this is asked first.
bool HasDisplay(const QStringList& arguments) {
    QString platform = qEnvironmentVariable("QT_QPA_PLATFORM");
    const qsizetype at = arguments.indexOf(QStringLiteral("-platform"));
    if (at >= 0 && at + 1 < arguments.size()) platform = arguments[at + 1];
    platform = platform.section(u':', 0, 0).section(u';', 0, 0).trimmed();
    const bool x11 = !qEnvironmentVariableIsEmpty("DISPLAY");
    const bool wayland = !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY");
    if (platform.isEmpty()) return x11 || wayland;
    if (platform == QLatin1String("xcb")) return x11;
    if (platform.startsWith(QLatin1String("wayland"))) return wayland;
    return true;  // offscreen, minimal, vnc, eglfs, linuxfb...: no session display needed
}

constexpr const char* kNoDisplay = QT_TRANSLATE_NOOP(
    "CWinApp",
    "ウィンドウを表示するディスプレイがありません (DISPLAY も WAYLAND_DISPLAY も設定されて"
    "いません)。kotoami --help を参照してください");
constexpr const char* kCannotConnect =
    QT_TRANSLATE_NOOP("CWinApp", "ディスプレイに接続できません。kotoami --help を参照してください");

// "kotoami: " and the text in the interface language, one line on standard error. app: the
// application object, whose translators are installed here.
void PrintStartError(QCoreApplication& app, const char* text) {
    InstallTranslators(app, SystemUiLanguage());
    const QString line =
        QStringLiteral("kotoami: ") + QCoreApplication::translate("CWinApp", text) + u'\n';
    std::fputs(line.toLocal8Bit().constData(), stderr);
    std::fflush(stderr);
}

// While the QApplication is made: a display that is named but cannot be reached makes Qt give up
// with a fatal message and abort; the program ends with its own line and status 1 instead.
QtMessageHandler g_previousHandler = nullptr;
void FatalAsNoDisplay(QtMsgType type, const QMessageLogContext& context, const QString& message) {
    if (type != QtFatalMsg) {
        if (g_previousHandler) g_previousHandler(type, context, message);
        return;
    }
    // The application object under construction already stands for the process.
    if (QCoreApplication* app = QCoreApplication::instance())
        PrintStartError(*app, kCannotConnect);
    else
        std::fputs("kotoami: cannot connect to the display; see kotoami --help\n", stderr);
    std::fflush(stderr);
    std::_Exit(1);
}

}  // namespace

int AfxWinMain(int argc, char** argv) {
    CWinApp* app = AfxGetApp();
    if (!app) return 1;
    QStringList arguments;
    for (int i = 1; i < argc; ++i) arguments << QString::fromLocal8Bit(argv[i]);
    CCommandLineInfo info;
    ::ParseCommandLine(arguments, info);
    if (NeedsNoWindow(info)) {
        // No window system is touched: these work on a console without a display.
        QCoreApplication qcore(argc, argv);
        InstallTranslators(qcore, SystemUiLanguage());
        app->m_commandLine = QCoreApplication::arguments().mid(1);
        if (!app->InitInstance()) {
            app->ExitInstance();
            return app->m_nExitStatus;
        }
        return app->ExitInstance();
    }
    if (!HasDisplay(arguments)) {
        QCoreApplication qcore(argc, argv);
        PrintStartError(qcore, kNoDisplay);
        return 1;
    }
    g_previousHandler = qInstallMessageHandler(FatalAsNoDisplay);
    QApplication qapp(argc, argv);
    qInstallMessageHandler(g_previousHandler);
    AfxInitQtEnvironment(qapp, SystemUiLanguage());
    // The arguments Qt has not taken for itself (such as -platform), after the program name.
    app->m_commandLine = QCoreApplication::arguments().mid(1);
    if (!app->InitInstance()) {
        app->ExitInstance();
        return app->m_nExitStatus;
    }
    QApplication::exec();
    return app->ExitInstance();
}
