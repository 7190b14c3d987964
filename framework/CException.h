#pragma once
// Failures as the framework reports them. Code inside a command handler or notification throws
// a CException (or lets std::bad_alloc escape); AfxCallGuarded catches it at the handler's
// boundary, shows it in a message box through ReportError, and the program goes on.
// Derive from CException for new kinds (file errors: stop icon, the cause's text).

#include <QString>
#include <exception>

class CException : public std::exception {
public:
    // Shows the failure to the user; the default shows nothing.
    virtual void ReportError() const {}
    const char* what() const noexcept override { return "CException"; }
};

// Memory ran out: "ﾒﾓﾘが不足しています。", exclamation icon, system-modal.
class CMemoryException : public CException {
public:
    void ReportError() const override;
    const char* what() const noexcept override { return "CMemoryException"; }
};

// A failure that its thrower has already told the user about: reports nothing.
class CUserException : public CException {
public:
    const char* what() const noexcept override { return "CUserException"; }
};

// Reports the exception in flight (call only inside a catch block).
void AfxReportCurrentException();

// Runs fn; a CException, std::bad_alloc or other exception escaping it is reported and
// swallowed. Returns false when fn failed that way.
template <class F>
bool AfxCallGuarded(F&& fn) {
    try {
        fn();
        return true;
    } catch (...) {
        AfxReportCurrentException();
        return false;
    }
}
