#include "CKotoamiApp.h"

#include <QApplication>
#include <cstdio>

#include "AppIcon.h"
#include "CAboutDlg.h"
#include "CDonationDlg.h"
#include "CKotoamiDoc.h"
#include "CMainFrame.h"
#include "CProgramInfoDlg.h"
#include "CommandLineInfo.h"
#include "DocTemplate.h"
#include "FileIo.h"
#include "KotoamiBuildInfo.h"
#include "RecentFileList.h"
#include "Strings.h"
#include "UserPrompt.h"

CKotoamiApp::CKotoamiApp() {
    // Message map
    MapCommand(ID_APP_ABOUT, &CKotoamiApp::OnAppAbout);
    MapCommand(ID_PROGRAM_INFO, &CKotoamiApp::OnProgramInfo);
    MapCommand(ID_DONATION, &CKotoamiApp::OnDonation);
    MapCommand(ID_FILE_NEW, &CWinApp::OnFileNew);
    MapCommand(ID_FILE_OPEN, &CWinApp::OnFileOpen);
}

CKotoamiApp::~CKotoamiApp() = default;

bool CKotoamiApp::InitInstance() {
    // The three-dimensional dialog controls of old Windows systems have nothing to do here.

    // The profile: ~/.config/ORVEK Kotoami/Kotoami.conf. Before the recent-file list and the
    // main frame, which both read it.
    SetRegistryKey(QStringLiteral("ORVEK Kotoami"));
    QCoreApplication::setApplicationVersion(QString::fromUtf8(kotoami::build::kVersion));

    CCommandLineInfo cmdInfo;
    ParseCommandLine(cmdInfo);
    // Answers on standard output; they leave the settings alone and need no display (the
    // process may have no QApplication here, see AfxWinMain).
    if (cmdInfo.m_bShowHelp || cmdInfo.m_bShowVersion) {
        const QString text = cmdInfo.m_bShowHelp ? CommandLineUsage() : CommandLineVersion();
        std::fputs(text.toLocal8Bit().constData(), stdout);
        m_nExitStatus = 0;
        return false;
    }
    if (qobject_cast<QApplication*>(QCoreApplication::instance())) {
        // The icon of every window and the desktop entry the windows belong to.
        QApplication::setWindowIcon(KotoamiIcon());
        QGuiApplication::setDesktopFileName(QString::fromUtf8(kotoami::build::kAppId));
    }

    LoadStdProfileSettings(4);

    // The document template (document, main frame, romaji editor) is made by the first
    // command that needs a document: CreateDocumentAndFrame.

    if (!ProcessShellCommand(cmdInfo)) return false;

    m_pMainWnd->show();
    // Shown, the window's frame is known: the whole of it goes on the screen.
    if (auto* frame = dynamic_cast<CMainFrame*>(m_pMainWnd)) frame->FitOnScreen();
    // Copies that killed saves left in the folders the user works in go, without a wait.
    if (const CRecentFileList* recent = GetRecentFileList()) {
        QStringList paths;
        for (int i = 0; i < recent->GetSize(); ++i) paths << (*recent)[i];
        RemoveLeftoverCopiesSoon(paths);
    }
    return true;
}

bool CKotoamiApp::CreateDocumentAndFrame() {
    if (m_pDocTemplate) return true;
    m_pDocument = std::make_unique<CKotoamiDoc>();
    auto* frame = new CMainFrame;  // loads the word-check option
    CCreateContext context;
    context.m_pCurrentDoc = m_pDocument.get();
    if (!frame->LoadFrame(IDR_MAINFRAME, &context)) {
        delete frame;
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_CREATE_DOC));
        m_pDocument.reset();
        return false;
    }
    frame->RestoreWindowState();
    m_pMainWnd = frame;
    m_pDocTemplate = std::make_unique<CSingleDocTemplate>(m_pDocument.get(), frame);
    return true;
}

// The Help dialogs: shown modally over the main window; their result changes nothing.
void CKotoamiApp::OnAppAbout() {
    CAboutDlg dlg;
    dlg.DoModal();
}

void CKotoamiApp::OnProgramInfo() {
    CProgramInfoDlg dlg(nullptr);
    dlg.DoModal();
}

void CKotoamiApp::OnDonation() {
    CDonationDlg dlg(nullptr);
    dlg.DoModal();
}
