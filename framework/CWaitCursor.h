#pragma once
// The wait cursor while it lives, as the framework shows it while a file is read or written.
// Only with a GUI application: command-line and plain tests have no cursor to change.

#include <QApplication>
#include <QCursor>

class CWaitCursor {
public:
    CWaitCursor() : m_bShown(qobject_cast<QApplication*>(QCoreApplication::instance()) != nullptr) {
        if (m_bShown) QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    }
    ~CWaitCursor() {
        if (m_bShown) QApplication::restoreOverrideCursor();
    }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;

private:
    bool m_bShown;
};
