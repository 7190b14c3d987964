/*
 * Shows the program description, which the constructor fetches once in the interface language and
 * DoDataExchange ties to the edit control; its message map adds no handlers.
 */
#include "CProgramInfoDlg.h"

#include "FixedTexts.h"

CProgramInfoDlg::CProgramInfoDlg(QWidget* pParent) : CDialog(FindDialogTemplate(IDD), pParent) {
    m_strText = ProgramInfoText();
}

CProgramInfoDlg::~CProgramInfoDlg() = default;

const DialogMessageMap* CProgramInfoDlg::GetMessageMap() const {
    static const DialogMessageMap map{GetThisMessageMap(), {}};
    return &map;
}

void CProgramInfoDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PROGRAM_INFO_TEXT, m_strText);
}
