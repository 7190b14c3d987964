#include "CKotoamiApp.h"

#include "AppIcon.h"
#include "CAboutDlg.h"
#include "CDonationDlg.h"
#include "CProgramInfoDlg.h"
#include "KotoamiBuildInfo.h"

#include "CKotoamiDoc.h"
#include "CMainFrame.h"
#include "DocTemplate.h"
#include "Strings.h"
#include "UserPrompt.h"

#include <QApplication>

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
    SetRegistryKey(QStringLiteral("ORVEK Kotoami"));
    // The icon of every window, and the desktop entry the windows belong to.
    QApplication::setWindowIcon(KotoamiIcon());
    QGuiApplication::setDesktopFileName(QString::fromUtf8(kotoami::build::kAppId));

    // A plain start: a new document in a new main frame. The command line, the recent-file
    // list and the document template come with the full start-up.
    m_pDocument = std::make_unique<CKotoamiDoc>();
    auto* frame = new CMainFrame;
    CCreateContext context;
    context.m_pCurrentDoc = m_pDocument.get();
    if (!frame->LoadFrame(IDR_MAINFRAME, &context)) {
        delete frame;
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_CREATE_DOC));
        m_pDocument.reset();
        return false;
    }
    m_pMainWnd = frame;
    m_pDocTemplate = std::make_unique<CSingleDocTemplate>(m_pDocument.get(), frame);
    m_pDocument->SetTitle(LoadString(AFX_IDS_UNTITLED));
    if (!m_pDocument->OnNewDocument()) return false;
    frame->InitialUpdateFrame(m_pDocument.get(), true);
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
