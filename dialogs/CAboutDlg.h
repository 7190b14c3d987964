#pragma once
// The version dialog of the Help menu: the application icon, the version, the copyright line and
// the contact address, and an OK button.

#include "CDialog.h"
#include "DialogTemplates.h"

class CAboutDlg : public CDialog {
public:
    enum { IDD = IDD_ABOUTBOX };
    CAboutDlg();
    ~CAboutDlg() override;

protected:
    const DialogMessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
};
