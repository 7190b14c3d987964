/*
 * Saves the converted hiragana text to a file the user picks, separate from the romaji document's
 * own. SaveHiraganaFile asks for the path first, then encodes the whole text in memory, asking
 * about characters the encoding cannot hold, and only then writes. Cancelling at any question
 * therefore leaves the disk untouched. The document changes only after a successful write, and
 * then only in its encoding.
 */
#include "HiraganaExport.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <new>

#include "CKotoamiDoc.h"
#include "CWaitCursor.h"
#include "DocTemplate.h"
#include "FileIo.h"
#include "Strings.h"
#include "TextBridge.h"
#include "UserPrompt.h"

namespace {}  // namespace

// Puts the suffix before the last dot: "memo.txt" gives "memo-hiragana.txt" and "a.tar.gz" gives
// "a.tar-hiragana.gz". A document without a path gets a fixed name.
QString SuggestedHiraganaName(const QString& documentPath) {
    const QString name = QFileInfo(documentPath).fileName();
    if (name.isEmpty()) return QStringLiteral("hiragana.txt");
    const qsizetype dot = name.lastIndexOf(u'.');
    if (dot <= 0) return name + QStringLiteral("-hiragana.txt");  // no extension (".profile")
    return name.left(dot) + QStringLiteral("-hiragana") + name.mid(dot);
}

// Returns an absolute, cleaned path, or nothing when the user cancels. Refusing to overwrite is
// not a cancel: it leads back to the dialog.
std::optional<QString> PromptHiraganaFileName(QWidget* owner, const QString& documentPath) {
    FileDialogRequest request;
    request.save = true;
    request.title = QCoreApplication::translate("FileDialog", "ひらがな変換して保存");
    request.directory = FileDialogFolder(documentPath);
    request.initialName = QDir(request.directory).filePath(SuggestedHiraganaName(documentPath));
    request.filters = {
        TextDocumentFilter(),
        {QCoreApplication::translate("FileDialog", "すべてのファイル(*.*)"), QStringLiteral("*")}};
    request.selectedFilter = 0;
    // A name typed without an extension gets ".txt" while the text documents' filter is chosen.
    int chosenFilter = 0;
    request.chosenFilter = &chosenFilter;
    for (;;) {
        const std::optional<QString> chosen = UserPrompt().ChooseFile(owner, request);
        if (!chosen || chosen->isEmpty()) return std::nullopt;
        // The extension is added before the existence test, so that the overwrite question
        // concerns the file that will really be written: "memo" is checked as "memo.txt".
        const QString path = QDir::cleanPath(
            QFileInfo(chosenFilter == 0 ? WithTextExtension(*chosen) : *chosen).absoluteFilePath());
        RememberFileDialogFolder(path);
        const QFileInfo info(path);
        if (!info.exists() || info.isDir()) return path;
        const QString question =
            QCoreApplication::translate("FileDialog", "%1 は既に存在します。\n上書きしますか?");
        if (AfxMessageBox(QString(question).replace(QLatin1String("%1"), info.fileName()),
                          MsgButtons::YesNo, MsgIcon::Exclamation) == MsgResult::Yes)
            return path;
        request.initialName = path;  // No: the dialog again, on the same name
    }
}

void SaveHiraganaFile(QWidget* owner, const kotoami::CString& converted,
                      std::u32string_view standIns, CKotoamiDoc& document) {
    const std::optional<QString> path = PromptHiraganaFileName(owner, document.GetPathName());
    if (!path) return;

    // Local copies: a switch to UTF-8 below reaches the document only after the file is written,
    // so a refusal or a failed write leaves its format as it was.
    TextEncoding encoding = document.GetEncoding();
    bool bom = document.HasUtf8Bom();
    std::string bytes;
    try {
        const QString text = ControlTextFromEngine(converted.View(), standIns);
        std::size_t unrepresentable = 0;
        bytes = document.EncodeControlText(text, encoding, bom, &unrepresentable);
        if (encoding == TextEncoding::ShiftJis && unrepresentable > 0) {
            if (!ConfirmUtf8Save(*path)) return;
            encoding = TextEncoding::Utf8;
            bom = false;
            // Encoding again also renews the count, which until now told what Shift-JIS could not
            // hold; the next test needs the number for UTF-8.
            bytes = document.EncodeControlText(text, encoding, bom, &unrepresentable);
        }
        // Bytes that are no character are written as U+FFFD once the user agrees; the romaji
        // text stays as it is.
        if (encoding == TextEncoding::Utf8 && unrepresentable > 0 &&
            !ConfirmReplacementSave(*path, unrepresentable))
            return;
    } catch (const std::bad_alloc&) {
        AfxMessageBox(LoadString(AFX_IDS_MEMORY_EXCEPTION), MsgButtons::Ok, MsgIcon::Exclamation,
                      true);
        return;
    }

    FileResult result;
    {
        CWaitCursor wait;
        result = WriteWholeFile(*path, bytes);
    }
    // Reached with the format still unchanged in the document. A file error shows the result's own
    // message, any other failure the out-of-memory text.
    if (!result.Ok()) {
        if (result.status == FileResult::Status::FileError)
            AfxMessageBox(result.Message(false), MsgButtons::Ok, MsgIcon::Stop);
        else
            AfxMessageBox(LoadString(AFX_IDS_MEMORY_EXCEPTION), MsgButtons::Ok,
                          MsgIcon::Exclamation, true);
        return;
    }
    // The user chose UTF-8 for characters Shift-JIS cannot hold: the document keeps to it.
    if (encoding != document.GetEncoding()) document.SetEncoding(encoding, bom);
}
