/*
 * Shows the donation text and opens the home page from a button. The constructor fetches the text,
 * DoDataExchange ties it to its control, and the message map leads the button to OnHomePage.
 */
#include "CDonationDlg.h"

#include <QCoreApplication>
#include <QDialog>
#include <QUrl>

#include "Browser.h"
#include "FixedTexts.h"
#include "KotoamiBuildInfo.h"
#include "UserPrompt.h"

CDonationDlg::CDonationDlg(QWidget* pParent) : CDialog(FindDialogTemplate(IDD), pParent) {
    m_strText = DonationText();
}

CDonationDlg::~CDonationDlg() = default;

const DialogMessageMap* CDonationDlg::GetMessageMap() const {
    static const DialogMessageEntry entries[] = {
        {IDC_HOMEPAGE, static_cast<DialogHandler>(&CDonationDlg::OnHomePage)},
    };
    static const DialogMessageMap map{GetThisMessageMap(), entries};
    return &map;
}

void CDonationDlg::DoDataExchange(CDataExchange* pDX) {
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DONATION_TEXT, m_strText);
}

void CDonationDlg::OnHomePage() {
    const QUrl url(QString::fromUtf8(kotoami::build::kHomePageUrl), QUrl::StrictMode);
    // An invalid address skips the browser and gets the same message as a browser that fails to
    // start.
    if (url.isValid() && Browser().Open(GetSafeHwnd(), url)) return;
    AfxMessageBox(QCoreApplication::translate("CDonationDlg", "ブラウザを起動できません。"),
                  MsgButtons::Ok);
}
