#pragma once
// The donation dialog of the Help menu: g_strDonationText in a read-only, scrollable text, a
// button that opens the home page in the desktop's browser, and an OK button.

#include "CDialog.h"
#include "DialogTemplates.h"

class CDonationDlg : public CDialog {
public:
    enum { IDD = IDD_DONATION };
    explicit CDonationDlg(QWidget* pParent = nullptr);
    ~CDonationDlg() override;

    QString m_strText;  // a copy of g_strDonationText

protected:
    const DialogMessageMap* GetMessageMap() const override;
    void DoDataExchange(CDataExchange* pDX) override;
    // Opens the home page; when the browser cannot be started, says so. The dialog stays open.
    void OnHomePage();
};
