#pragma once
// Message boxes, file dialogs and the print dialog behind one small interface, so that the
// program's questions can be answered by tests. The real implementation shows QMessageBox and
// QFileDialog; the test double (tests/support/FakePrompt.h) returns queued answers and records what
// was shown.
//
// Every message box is captioned with the application title "Kotoami". The file dialog only
// picks a path: default extensions, the overwrite question and "the file must exist" are the
// program's own code, so that they behave the same whoever answers the dialog.

#include <QString>
#include <QStringList>
#include <optional>

class QPrinter;
class QWidget;

enum class MsgIcon { None, Exclamation, Stop, Information, Question };
enum class MsgButtons { Ok, OkCancel, YesNo, YesNoCancel, YesCancel };
enum class MsgResult { Ok, Cancel, Yes, No };

struct MessageRequest {
    QString text;
    QString caption;  // "Kotoami"
    MsgButtons buttons = MsgButtons::Ok;
    MsgIcon icon = MsgIcon::Exclamation;
    bool systemModal = false;
};

struct FileDialogRequest {
    bool save = false;
    QString title;        // empty: the system's default title for the dialog
    QString initialName;  // proposed file name or path
    QString directory;    // the folder the dialog starts in, unless initialName holds one
    // Filters as "label|pattern" pairs, e.g. {"テキスト文書(*.txt)", "*.txt"}; the dialog shows
    // the labels and filters by the patterns.
    QList<QPair<QString, QString>> filters;
    int selectedFilter = 0;
    // When set: receives the index of the filter in force as the dialog ends with OK.
    int* chosenFilter = nullptr;
};

class IUserPrompt {
public:
    virtual ~IUserPrompt() = default;
    virtual MsgResult ShowMessage(QWidget* owner, const MessageRequest& request) = 0;
    // The chosen path, or nothing when the dialog did not end with OK.
    virtual std::optional<QString> ChooseFile(QWidget* owner, const FileDialogRequest& request) = 0;
    // The print dialog (printer, pages, copies, a PDF file) on printer: true when the user
    // chose to print, with printer set up as chosen.
    virtual bool SetUpPrinter(QWidget* owner, QPrinter& printer) = 0;
};

// The prompt in force: the real one unless a test installed another (not owned).
IUserPrompt& UserPrompt();
void SetUserPrompt(IUserPrompt* prompt);

// The framework's message box: caption "Kotoami"; a box that names no icon gets the
// exclamation icon. Owned by the active window.
MsgResult AfxMessageBox(const QString& text, MsgButtons buttons = MsgButtons::Ok,
                        MsgIcon icon = MsgIcon::Exclamation, bool systemModal = false);
