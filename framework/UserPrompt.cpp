#include "UserPrompt.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QMessageBox>
#include <QPrintDialog>
#include <QPushButton>
#include <QTreeView>

#include "Strings.h"

namespace {

QMessageBox::Icon ToQtIcon(MsgIcon icon) {
    switch (icon) {
        case MsgIcon::None:
            return QMessageBox::NoIcon;
        case MsgIcon::Exclamation:
            return QMessageBox::Warning;
        case MsgIcon::Stop:
            return QMessageBox::Critical;
        case MsgIcon::Information:
            return QMessageBox::Information;
        case MsgIcon::Question:
            return QMessageBox::Question;
    }
    return QMessageBox::Warning;
}

QMessageBox::StandardButtons ToQtButtons(MsgButtons buttons) {
    switch (buttons) {
        case MsgButtons::Ok:
            return QMessageBox::Ok;
        case MsgButtons::OkCancel:
            return QMessageBox::Ok | QMessageBox::Cancel;
        case MsgButtons::YesNo:
            return QMessageBox::Yes | QMessageBox::No;
        case MsgButtons::YesNoCancel:
            return QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        case MsgButtons::YesCancel:
            return QMessageBox::Yes | QMessageBox::Cancel;
    }
    return QMessageBox::Ok;
}

// Qt reads the patterns of a filter from its last parentheses and, with HideNameFilterDetails,
// shows what stands before them: the label exactly, whatever parentheses it holds itself.
QString ToQtFilter(const QPair<QString, QString>& filter) {
    return filter.first + QStringLiteral(" (") + filter.second + u')';
}

// Qt's file dialog gives its detail columns fixed widths, which cut off longer Japanese texts
// (sizes, types, dates): the size, type and date columns take the width of their contents, the
// name the rest, in a dialog wide enough for them.
void ShowWholeColumns(QFileDialog& dialog) {
    dialog.resize(dialog.sizeHint().expandedTo(QSize(760, 460)));
    const QList<QTreeView*> views = dialog.findChildren<QTreeView*>();
    for (QTreeView* view : views) {
        QHeaderView* header = view->header();
        header->setStretchLastSection(false);
        for (int column = 0; column < header->count(); ++column)
            header->setSectionResizeMode(
                column, column == 0 ? QHeaderView::Stretch : QHeaderView::ResizeToContents);
    }
}

class QtUserPrompt final : public IUserPrompt {
public:
    MsgResult ShowMessage(QWidget* owner, const MessageRequest& request) override {
        QMessageBox box(ToQtIcon(request.icon), request.caption, request.text,
                        ToQtButtons(request.buttons), owner);
        if (request.systemModal) box.setWindowModality(Qt::ApplicationModal);
        // Esc and the close box answer Cancel where there is one, else No, else OK, as on the
        // platform the messages come from.
        switch (box.exec()) {
            case QMessageBox::Yes:
                return MsgResult::Yes;
            case QMessageBox::No:
                return MsgResult::No;
            case QMessageBox::Cancel:
                return MsgResult::Cancel;
            default:
                return MsgResult::Ok;
        }
    }

    std::optional<QString> ChooseFile(QWidget* owner, const FileDialogRequest& request) override {
        QFileDialog dialog(owner);
        dialog.setAcceptMode(request.save ? QFileDialog::AcceptSave : QFileDialog::AcceptOpen);
        dialog.setFileMode(request.save ? QFileDialog::AnyFile : QFileDialog::ExistingFile);
        // The overwrite question and the default extension are the caller's own code.
        dialog.setOption(QFileDialog::DontConfirmOverwrite, true);
        dialog.setOption(QFileDialog::HideNameFilterDetails, true);
        if (!request.title.isEmpty()) dialog.setWindowTitle(request.title);
        if (!request.directory.isEmpty()) dialog.setDirectory(request.directory);
        QStringList filters;
        for (const auto& filter : request.filters) filters << ToQtFilter(filter);
        if (!filters.isEmpty()) {
            dialog.setNameFilters(filters);
            dialog.selectNameFilter(filters.value(request.selectedFilter));
        }
        if (!request.initialName.isEmpty()) dialog.selectFile(request.initialName);
        ShowWholeColumns(dialog);
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return std::nullopt;
        if (request.chosenFilter)
            *request.chosenFilter =
                std::max(0, static_cast<int>(filters.indexOf(dialog.selectedNameFilter())));
        return dialog.selectedFiles().constFirst();
    }

    bool SetUpPrinter(QWidget* owner, QPrinter& printer) override {
        QPrintDialog dialog(&printer, owner);
        dialog.setOption(QAbstractPrintDialog::PrintToFile, true);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        return dialog.exec() == QDialog::Accepted;
    }
};

QtUserPrompt g_qtPrompt;
IUserPrompt* g_pPrompt = nullptr;

}  // namespace

IUserPrompt& UserPrompt() { return g_pPrompt ? *g_pPrompt : g_qtPrompt; }

void SetUserPrompt(IUserPrompt* prompt) { g_pPrompt = prompt; }

MsgResult AfxMessageBox(const QString& text, MsgButtons buttons, MsgIcon icon, bool systemModal) {
    MessageRequest request;
    request.text = text;
    request.caption = LoadString(AFX_IDS_APP_TITLE);
    request.buttons = buttons;
    request.icon = icon == MsgIcon::None ? MsgIcon::Exclamation : icon;
    request.systemModal = systemModal;
    return UserPrompt().ShowMessage(QApplication::activeWindow(), request);
}
