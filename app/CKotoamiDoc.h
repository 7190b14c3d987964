#pragma once
// The document: its text lives in the romaji editor, its first view. The file is the editor's
// text, in the encoding the file was read in (Shift-JIS, or UTF-8 for a file that is valid
// UTF-8 or holds ASCII bytes only) and with the line breaks of its first line break, so that a
// file saved without edits comes back byte for byte. A new document is UTF-8 with LF, the text
// form of the platform. The user may change the encoding and the line ends of any document.

#include <QString>
#include <QStringView>
#include <functional>
#include <string>

#include "CDocument.h"
#include "CObject.h"
#include "FileIo.h"
#include "TextBridge.h"

class CEditView;

class CKotoamiDoc : public CDocument {
    DECLARE_DYNCREATE(CKotoamiDoc)

public:
    CKotoamiDoc();
    ~CKotoamiDoc() override;

    // The base's new state, then an empty editor with LF line breaks, UTF-8 without a BOM.
    bool OnNewDocument() override;
    // Loading: the file's bytes into the editor. Storing: the editor's text as file bytes; when
    // Shift-JIS cannot hold some character, the user is asked for UTF-8 (Cancel: CUserException).
    void Serialize(CArchive& ar) override;

    // The head of the view list, the romaji editor.
    CEditView* GetEditView() const;

    TextEncoding GetEncoding() const { return m_encoding; }
    bool HasUtf8Bom() const { return m_bUtf8Bom; }
    void SetEncoding(TextEncoding encoding, bool utf8Bom);
    LineEnd GetLineEnd() const;

    // The user's choice of encoding and line ends for the next Save and export: the document
    // becomes modified. Refused with a message, and false, when the text would no longer fit
    // the input limit in the new form.
    bool ChangeFormat(TextEncoding encoding, bool utf8Bom, LineEnd lineEnd);
    // The user's choice of a line-end style: every line break of the text takes it, a lone CR
    // or LF of a mixed file (shown as a raw byte until now) included; refused as ChangeFormat
    // refuses.
    bool ChangeLineEnd(LineEnd lineEnd);

    // Called whenever the encoding or the line ends change (the status bar shows them).
    void SetFormatChangedFn(std::function<void()> fn) { m_fnFormatChanged = std::move(fn); }

    // The file bytes of a control text in encoding, in the editor's line-end style;
    // unrepresentable as EncodeText counts it.
    std::string EncodeControlText(QStringView text, TextEncoding encoding, bool utf8Bom,
                                  std::size_t* unrepresentable) const;

private:
    // Makes the editor hold text, as an edit of the program's, and converts it again.
    void ReplaceEditorText(const QString& text);
    void UpdateInputLimit();
    void SetLineEnd(LineEnd lineEnd);
    void NotifyFormatChanged() const;

    std::function<void()> m_fnFormatChanged;

    TextEncoding m_encoding = TextEncoding::ShiftJis;
    bool m_bUtf8Bom = false;

    // The file as last loaded or saved: while the editor holds the same text in the same
    // encoding and line ends, a save writes these very bytes, so that an unedited file keeps
    // the codes it had even where a character has two (the NEC and IBM rows of Shift-JIS).
    struct FileSnapshot {
        std::string bytes;
        QString text;
        TextEncoding encoding = TextEncoding::ShiftJis;
        bool utf8Bom = false;
        LineEnd lineEnd = LineEnd::CrLf;
        bool valid = false;
    };
    FileSnapshot m_file;
};

// "%1 には Shift-JIS で保存できない文字が含まれています。\nUTF-8 で保存しますか?" (Yes/Cancel,
// exclamation; %1 the file name): true for Yes.
bool ConfirmUtf8Save(const QString& pathName);

// "%1 には UTF-8 で保存できないバイトが %2 個含まれています。\n置換文字 (U+FFFD)
// にして保存しますか?" (Yes/Cancel, exclamation; %1 the file name, %2 the count): true for Yes.
bool ConfirmReplacementSave(const QString& pathName, std::size_t bytes);

// The control text as a UTF-8 save writes it: U+FFFD for each raw byte above 0x7F and each lone
// surrogate.
QString WithUtf8Replacements(const QString& controlText);
