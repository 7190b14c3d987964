/*
 * Builds the version dialog from its template alone, adding no message handlers or exchanged
 * fields to CDialog.
 */
#include "CAboutDlg.h"

CAboutDlg::CAboutDlg() : CDialog(FindDialogTemplate(IDD), nullptr) {}

CAboutDlg::~CAboutDlg() = default;

const DialogMessageMap* CAboutDlg::GetMessageMap() const {
    static const DialogMessageMap map{GetThisMessageMap(), {}};
    return &map;
}

void CAboutDlg::DoDataExchange(CDataExchange* pDX) { CDialog::DoDataExchange(pDX); }
