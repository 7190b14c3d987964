#pragma once
// The program-description dialog of the Help menu: g_strProgramInfoText in a read-only,
// scrollable text, and an OK button.

#include "CDialog.h"
#include "DialogTemplates.h"

class CProgramInfoDlg : public CDialog {
public:
    enum { IDD = IDD_PROGRAM_INFO };
    explicit CProgramInfoDlg(QWidget* pParent = nullptr);
    ~CProgramInfoDlg() override;

    QString m_strText;  // a copy of g_strProgramInfoText

protected:
    const DialogMessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
};
