#pragma once
// The test double of the message boxes, file dialogs and the print dialog: it installs itself
// for its lifetime, answers from queues, and records every request. An unqueued message box gets
// the answer that changes least (Cancel, else No, else OK) and an unqueued file or print dialog
// is cancelled; they count as unanswered so that a test can insist on having foreseen every
// question.

#include <deque>
#include <optional>
#include <vector>

#include "UserPrompt.h"

class FakePrompt : public IUserPrompt {
public:
    FakePrompt();
    ~FakePrompt() override;
    FakePrompt(const FakePrompt&) = delete;
    FakePrompt& operator=(const FakePrompt&) = delete;

    void QueueAnswer(MsgResult answer) { m_answers.push_back(answer); }
    // The path the next file dialog returns (under the filter of that index, by default the one
    // the request selects), or its Cancel.
    void QueueFile(const QString& path, int filter = -1) {
        m_files.push_back({true, path, filter});
    }
    void QueueFileCancel() { m_files.push_back({false, QString(), -1}); }
    // The next print dialog: print to this PDF file (pages "from-to" when from > 0, and the
    // number of copies), as a user who picks "Print to file" does; an empty path cancels it.
    void QueuePrintToPdf(const QString& path, int fromPage = 0, int toPage = 0, int copies = 1) {
        m_prints.push_back({path, fromPage, toPage, copies});
    }

    MsgResult ShowMessage(QWidget* owner, const MessageRequest& request) override;
    std::optional<QString> ChooseFile(QWidget* owner, const FileDialogRequest& request) override;
    bool SetUpPrinter(QWidget* owner, QPrinter& printer) override;

    // Everything shown, in order.
    std::vector<MessageRequest> messages;
    std::vector<FileDialogRequest> fileDialogs;
    int printDialogs = 0;
    int unanswered = 0;

    // Forgets the requests and the queued answers.
    void Clear();

private:
    std::deque<MsgResult> m_answers;
    struct FileAnswer {
        bool ok;
        QString path;
        int filter;
    };
    std::deque<FileAnswer> m_files;
    struct PrintAnswer {
        QString pdfPath;
        int fromPage;
        int toPage;
        int copies;
    };
    std::deque<PrintAnswer> m_prints;
    IUserPrompt* m_previous;
};
