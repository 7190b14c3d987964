/*
 * Stands in for the program's prompt and plays queued replies back, oldest first. Each kind of
 * dialog has its own queue, but all share the unanswered counter. A request is logged or counted
 * before its queue is consulted, so the record does not depend on a reply being ready.
 */
#include "FakePrompt.h"

#include <QPageRanges>
#include <QPrinter>

// The initializer reads the current prompt before SetUserPrompt replaces it.
FakePrompt::FakePrompt() : m_previous(&UserPrompt()) { SetUserPrompt(this); }

FakePrompt::~FakePrompt() {
    // Back to whatever was in force (the real prompt when none was installed before).
    SetUserPrompt(nullptr);
    if (m_previous != this) {
        IUserPrompt& real = UserPrompt();
        // An outer replacement is put back by pointer, so nested ones must be destroyed in reverse
        // order.
        if (m_previous != &real) SetUserPrompt(m_previous);
    }
}

MsgResult FakePrompt::ShowMessage(QWidget*, const MessageRequest& request) {
    messages.push_back(request);
    if (!m_answers.empty()) {
        const MsgResult answer = m_answers.front();
        m_answers.pop_front();
        return answer;
    }
    ++unanswered;
    switch (request.buttons) {
        case MsgButtons::Ok:
            return MsgResult::Ok;
        case MsgButtons::YesNo:
            return MsgResult::No;
        default:
            return MsgResult::Cancel;
    }
}

std::optional<QString> FakePrompt::ChooseFile(QWidget*, const FileDialogRequest& request) {
    fileDialogs.push_back(request);
    if (!m_files.empty()) {
        const FileAnswer answer = m_files.front();
        m_files.pop_front();
        if (!answer.ok) return std::nullopt;
        // A queued filter of 2 reports 2; with -1 and selectedFilter 1 it reports 1. A cancel
        // leaves the caller's variable untouched.
        if (request.chosenFilter)
            *request.chosenFilter = answer.filter >= 0 ? answer.filter : request.selectedFilter;
        return answer.path;
    }
    ++unanswered;
    return std::nullopt;
}

bool FakePrompt::SetUpPrinter(QWidget*, QPrinter& printer) {
    ++printDialogs;
    if (m_prints.empty()) {
        ++unanswered;
        return false;
    }
    const PrintAnswer answer = m_prints.front();
    m_prints.pop_front();
    // A queued cancel uses up its entry but does not count as unanswered.
    if (answer.pdfPath.isEmpty()) return false;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(answer.pdfPath);
    printer.setCopyCount(answer.copies);
    if (answer.fromPage > 0) {
        QPageRanges ranges;
        ranges.addRange(answer.fromPage, answer.toPage);
        printer.setPageRanges(ranges);
    }
    return true;
}

// The object stays installed, and m_previous is kept for the destructor.
void FakePrompt::Clear() {
    messages.clear();
    fileDialogs.clear();
    printDialogs = 0;
    m_prints.clear();
    unanswered = 0;
    m_answers.clear();
    m_files.clear();
}
