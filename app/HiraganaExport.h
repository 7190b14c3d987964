#pragma once
// The hiragana export (File > "ひらがな変換して保存(&H)..."): the converted text, as the viewer
// shows it, written to a file the user chooses. It stands apart from the document: path, title,
// modified flag and the recent-file list stay as they are.
//
// The file holds the converted text in the document's encoding and line-end style (for a
// Shift-JIS document with CR LF line breaks exactly the converted bytes). It is written
// atomically: a failure leaves the old file, or none, never a truncated one. Failures show the
// file-error text with the stop icon.

#include <QString>
#include <optional>
#include <string>

#include "CString.h"

class CKotoamiDoc;
class QWidget;

// The name the export suggests for the document's file: "-hiragana" before the extension
// ("memo.txt" -> "memo-hiragana.txt", "memo" -> "memo-hiragana.txt"), "hiragana.txt" for a
// document without a file.
QString SuggestedHiraganaName(const QString& documentPath);

// The save dialog of the export with its own rules: it starts in the document's folder
// (FileDialogFolder) with the suggested name, gives the default extension "txt" to a name typed
// without one and asks before an existing file is replaced (No asks again). Nothing when the
// user cancelled.
std::optional<QString> PromptHiraganaFileName(QWidget* owner, const QString& documentPath);

// The whole export: dialog, the question when Shift-JIS cannot hold the text, the write and its
// messages. converted and standIns are the romaji editor's last converted text.
void SaveHiraganaFile(QWidget* owner, const kotoami::CString& converted,
                      std::u32string_view standIns, CKotoamiDoc& document);
