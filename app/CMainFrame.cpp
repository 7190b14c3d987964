#include "CMainFrame.h"

#include <QApplication>
#include <QSessionManager>

#include "CDocument.h"
#include "CException.h"
#include "CFirstView.h"
#include "CKotoamiView.h"
#include "CWinApp.h"
#include "Converter.h"

IMPLEMENT_DYNCREATE(CMainFrame)

int g_nWordChk = 1;

CMainFrame::CMainFrame() {
    g_nWordChk = AfxGetApp()->GetProfileInt(QString::fromLatin1(kSettingsSection),
                                            QString::fromLatin1(kWordChkEntry), 1);

    // The session manager asks before logging out or shutting down.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager& manager) {
                         CDocument* doc = GetActiveDocument();
                         if (!doc || !doc->IsModified()) return;
                         // Unsaved changes are never dropped silently: without a chance to ask,
                         // stay.
                         if (!manager.allowsInteraction() || !OnQueryEndSession())
                             manager.cancel();
                         else
                             manager.release();
                     });

    // Message map
    MapCommand(ID_FILE_SAVE_HIRAGANA, &CMainFrame::OnFileSaveHiragana);
    MapCommand(ID_WORDCHK, &CMainFrame::OnWordChk);
    MapUpdate(ID_WORDCHK, &CMainFrame::OnUpdateWordChk);
}

CMainFrame::~CMainFrame() = default;

bool CMainFrame::OnQueryEndSession() {
    bool ok = false;
    AfxCallGuarded([&] { ok = CanCloseFrame(); });
    return ok;
}

bool CMainFrame::OnCreateClient(CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 2, 1)) return false;
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CFirstView), QSize(100, 100), pContext) ||
        !m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CKotoamiView), QSize(100, 100), pContext)) {
        // Any pane already made goes with the splitter's children.
        const auto panes =
            m_wndSplitter.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* pane : panes) delete pane;
        return false;
    }
    return true;
}

void CMainFrame::OnFileSaveHiragana() { g_pFirstView->SaveHiragana(); }

void CMainFrame::OnWordChk() {
    g_nWordChk = g_nWordChk == 1 ? 0 : 1;
    // A failed write leaves the stored value as it was; the option changes all the same.
    AfxGetApp()->WriteProfileInt(QString::fromLatin1(kSettingsSection),
                                 QString::fromLatin1(kWordChkEntry), g_nWordChk);
    g_pFirstView->RefreshHiragana();
}

void CMainFrame::OnUpdateWordChk(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_nWordChk == 1 ? 1 : 0); }
