#pragma once
// The desktop's web browser behind one small interface, so that tests can stand in for it.

#include <QUrl>

class QWidget;

class IBrowser {
public:
    virtual ~IBrowser() = default;
    // Opens the address in the desktop's browser; false when no browser could be started.
    virtual bool Open(QWidget* owner, const QUrl& url) = 0;
};

// The browser in force: QDesktopServices::openUrl unless a test installed another (not owned).
IBrowser& Browser();
void SetBrowser(IBrowser* browser);
