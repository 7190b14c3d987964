#pragma once
// The document: its text lives in the romaji editor, its first view. The file is the editor's
// text, in the encoding the file was read in (Shift-JIS, or UTF-8 for a file that is valid
// UTF-8 with a non-ASCII byte) and with the line breaks of its first line break, so that a file
// saved without edits comes back byte for byte. A new document is Shift-JIS with CR LF.

#include <QString>
#include <QStringView>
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

    // The base's new state, then an empty editor with CR LF line breaks, Shift-JIS.
    bool OnNewDocument() override;
    // Loading: the file's bytes into the editor. Storing: the editor's text as file bytes; when
    // Shift-JIS cannot hold some character, the user is asked for UTF-8 (Cancel: CUserException).
    void Serialize(CArchive& ar) override;

    // The head of the view list, the romaji editor.
    CEditView* GetEditView() const;

    TextEncoding GetEncoding() const { return m_encoding; }
    bool HasUtf8Bom() const { return m_bUtf8Bom; }
    void SetEncoding(TextEncoding encoding, bool utf8Bom);

    // The file bytes of a control text in encoding, in the editor's line-end style.
    std::string EncodeControlText(QStringView text, TextEncoding encoding, bool utf8Bom,
                                  std::size_t* unrepresentable) const;

private:
    void UpdateInputLimit();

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
