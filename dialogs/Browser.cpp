/*
 * Holds the one browser object through which web addresses are opened.
 */
#include "Browser.h"

#include <QDesktopServices>

namespace {

class DesktopBrowser : public IBrowser {
public:
    bool Open(QWidget*, const QUrl& url) override { return QDesktopServices::openUrl(url); }
};

DesktopBrowser g_desktopBrowser;
IBrowser* g_browser = &g_desktopBrowser;

}  // namespace

IBrowser& Browser() { return *g_browser; }

// Null restores the default; another object must outlive its installation.
void SetBrowser(IBrowser* browser) { g_browser = browser ? browser : &g_desktopBrowser; }
