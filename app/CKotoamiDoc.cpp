/*
 * Moves the text between the file's bytes and the editor, and keeps the encoding and byte-order
 * mark that a save uses, while the view holds the line-end style. Loading decodes the bytes and
 * keeps a snapshot of them. Storing gives the snapshot's bytes back if nothing differs, or else
 * encodes the text and leaves every change of the document to a commit function on the archive.
 * The user's format changes are measured against the editor's input limit before anything is
 * touched.
 */
#include "CKotoamiDoc.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <algorithm>

#include "CEditView.h"
#include "CException.h"
#include "UserPrompt.h"

IMPLEMENT_DYNCREATE(CKotoamiDoc)

namespace {

// The number of bytes a save of the control text would write in this form.
qint64 EncodedSize(QStringView text, TextEncoding encoding, bool utf8Bom, LineEnd lineEnd) {
    if (encoding == TextEncoding::ShiftJis) return Cp932Length(text, lineEnd);
    return static_cast<qint64>(
        EncodeText(UnicodeFromControlText(text, lineEnd), encoding, utf8Bom).size());
}

void ReportOverLimit(qint64 limit) {
    AfxMessageBox(QCoreApplication::translate("CKotoamiDoc",
                                              "この変更をするとテキストが %1 バイトの上限を"
                                              "超えるため、変更できません。")
                      .arg(limit));
}

}  // namespace

CKotoamiDoc::CKotoamiDoc() = default;
CKotoamiDoc::~CKotoamiDoc() = default;

bool CKotoamiDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    SetLineEnd(LineEnd::Lf);
    SetEncoding(TextEncoding::Utf8, false);
    // The empty snapshot is not valid, so the first save of a new document encodes the text.
    m_file = FileSnapshot();
    if (CEditView* view = GetEditView()) view->SetText(QString());
    return true;
}

void CKotoamiDoc::Serialize(CArchive& ar) {
    CEditView* view = GetEditView();
    if (!view) return;
    if (ar.IsLoading()) {
        const DecodedText decoded = DecodeText(ar.m_bytes);
        // A UTF-8 file (an ASCII one included) without a line break takes the platform's LF for
        // the breaks to come.
        const TextEncoding encoding = decoded.encoding;
        // A UTF-8 "a\r\nb" goes to DetectLineEnd and a UTF-8 "ab" gets LF, while Shift-JIS bytes
        // go to DetectLineEnd with or without a break.
        const bool lineBreak = ar.m_bytes.find_first_of("\r\n") != std::string::npos;
        SetLineEnd(lineBreak || encoding == TextEncoding::ShiftJis ? DetectLineEnd(ar.m_bytes)
                                                                   : LineEnd::Lf);
        SetEncoding(encoding, decoded.utf8Bom);
        // 0 bytes and bytes that are no character stay in the text (raw-byte code points).
        if (decoded.encoding == TextEncoding::ShiftJis)
            view->SetCp932Text(ar.m_bytes);
        else
            view->SetUnicodeText(decoded.text);
        // The text is read back from the view, not taken from decoded, because a later save
        // compares it with GetText() and both must be in the control's form.
        m_file = {ar.m_bytes, view->GetText(), m_encoding, m_bUtf8Bom, view->GetLineEnd(), true};
        return;
    }
    const QString text = view->GetText();
    // All four must match. A change of line ends alone forces a new encoding; changing the format
    // and then back again, with the text untouched, brings the file's own bytes back.
    if (m_file.valid && m_file.encoding == m_encoding && m_file.utf8Bom == m_bUtf8Bom &&
        m_file.lineEnd == view->GetLineEnd() && m_file.text == text) {
        ar.m_bytes = m_file.bytes;  // unedited: the file's own bytes
        return;
    }
    std::size_t unrepresentable = 0;
    TextEncoding encoding = m_encoding;
    ar.m_bytes = EncodeControlText(text, encoding, m_bUtf8Bom, &unrepresentable);
    if (encoding == TextEncoding::ShiftJis && unrepresentable > 0) {
        // Nothing in the document has changed yet, so a Cancel here or at the question below needs
        // no undoing.
        if (!ConfirmUtf8Save(ar.m_strFileName)) throw CUserException();
        encoding = TextEncoding::Utf8;
        // The second encoding overwrites the count with that of UTF-8, so the test below no longer
        // sees the characters that only Shift-JIS could not hold.
        ar.m_bytes = EncodeControlText(text, encoding, false, &unrepresentable);
    }
    // Bytes that are no character have no UTF-8 form: written as U+FFFD, once the user agrees,
    // and the editor shows what the file holds.
    QString saved = text;
    if (encoding == TextEncoding::Utf8 && unrepresentable > 0) {
        if (!ConfirmReplacementSave(ar.m_strFileName, unrepresentable)) throw CUserException();
        saved = WithUtf8Replacements(text);
    }
    const bool toUtf8 = encoding != m_encoding;
    // The values are captured by copy because the function runs after this call has returned.
    // Until then the encoding, the editor and the snapshot stay as they were. It also holds this,
    // so the document must still exist when it runs.
    ar.m_fnCommit = [this, toUtf8, saved, bytes = ar.m_bytes, lineEnd = view->GetLineEnd()] {
        // The encoding is switched first, since the snapshot two lines below reads m_encoding and
        // m_bUtf8Bom.
        if (toUtf8) SetEncoding(TextEncoding::Utf8, false);
        ReplaceEditorText(saved);
        m_file = {bytes, saved, m_encoding, m_bUtf8Bom, lineEnd, true};
    };
}

void CKotoamiDoc::ReplaceEditorText(const QString& text) {
    CEditView* view = GetEditView();
    if (!view) return;
    const QString old = view->GetText();
    if (old == text) return;
    // One edit of the program's over the part that differs; the viewer converts it again.
    qsizetype prefix = 0;
    while (prefix < old.size() && prefix < text.size() && old[prefix] == text[prefix]) ++prefix;
    // The suffix may use only what the prefix left over. From "aa" to "aaa" the prefix is 2 and
    // the suffix 0, which inserts one "a" at 2; without the bound the suffix would reach 2 and the
    // range would run backwards.
    qsizetype suffix = 0;
    while (suffix < old.size() - prefix && suffix < text.size() - prefix &&
           old[old.size() - 1 - suffix] == text[text.size() - 1 - suffix])
        ++suffix;
    // From "abcd" to "abXd" the prefix is 2 and the suffix 1, so only the range 2 to 3 is
    // replaced, by "X".
    view->ReplaceText(static_cast<int>(prefix), static_cast<int>(old.size() - suffix),
                      text.mid(prefix, text.size() - prefix - suffix));
    view->OnUpdate(nullptr, 0, nullptr);
}

CEditView* CKotoamiDoc::GetEditView() const { return dynamic_cast<CEditView*>(GetFirstView()); }

void CKotoamiDoc::SetEncoding(TextEncoding encoding, bool utf8Bom) {
    m_encoding = encoding;
    // The flag is stored as false for any encoding but UTF-8, so that comparing the stored format
    // with another never fails over a mark that has no meaning.
    m_bUtf8Bom = encoding == TextEncoding::Utf8 && utf8Bom;
    UpdateInputLimit();
    NotifyFormatChanged();
}

LineEnd CKotoamiDoc::GetLineEnd() const {
    const CEditView* view = GetEditView();
    return view ? view->GetLineEnd() : LineEnd::Lf;
}

void CKotoamiDoc::SetLineEnd(LineEnd lineEnd) {
    // The view alone holds the style; without a view the call only notifies.
    if (CEditView* view = GetEditView()) view->SetLineEnd(lineEnd);
    NotifyFormatChanged();
}

void CKotoamiDoc::NotifyFormatChanged() const {
    if (m_fnFormatChanged) m_fnFormatChanged();
}

bool CKotoamiDoc::ChangeLineEnd(LineEnd lineEnd) {
    CEditView* view = GetEditView();
    if (!view) return false;
    const QString text = view->GetText();
    const QString unified = UnifyLineBreaks(text, view->GetLineEnd());
    // With no stray breaks only the style changes. With some, the text is rewritten even if
    // lineEnd is already the style in force, a case in which ChangeFormat would return without
    // doing anything.
    if (unified == text) return ChangeFormat(m_encoding, m_bUtf8Bom, lineEnd);
    // The size is taken in the new style: going from LF to CR LF, a text of 10 breaks grows by 10
    // bytes.
    if (EncodedSize(unified, m_encoding, m_bUtf8Bom, lineEnd) > view->GetLimitText()) {
        ReportOverLimit(view->GetLimitText());
        return false;
    }
    // The unified text was made for the old style, so it goes in before the new style is set.
    ReplaceEditorText(unified);
    view->SetLineEnd(lineEnd);
    NotifyFormatChanged();
    SetModifiedFlag(true);
    return true;
}

bool CKotoamiDoc::ChangeFormat(TextEncoding encoding, bool utf8Bom, LineEnd lineEnd) {
    CEditView* view = GetEditView();
    if (!view) return false;
    // Brought to the form SetEncoding stores, so that Shift-JIS with the flag set still compares
    // equal to the current format.
    utf8Bom = encoding == TextEncoding::Utf8 && utf8Bom;
    if (encoding == m_encoding && utf8Bom == m_bUtf8Bom && lineEnd == view->GetLineEnd())
        return true;
    if (EncodedSize(view->GetText(), encoding, utf8Bom, lineEnd) > view->GetLimitText()) {
        ReportOverLimit(view->GetLimitText());
        return false;
    }
    view->SetLineEnd(lineEnd);
    SetEncoding(encoding, utf8Bom);
    SetModifiedFlag(true);
    return true;
}

std::string CKotoamiDoc::EncodeControlText(QStringView text, TextEncoding encoding, bool utf8Bom,
                                           std::size_t* unrepresentable) const {
    const CEditView* view = GetEditView();
    const LineEnd style = view ? view->GetLineEnd() : LineEnd::CrLf;
    // Cleared here, so a caller may pass the same variable twice, as Serialize does.
    if (unrepresentable) *unrepresentable = 0;
    if (encoding == TextEncoding::ShiftJis)
        return Cp932FromControlText(text, style, unrepresentable);
    return EncodeText(UnicodeFromControlText(text, style), TextEncoding::Utf8, utf8Bom,
                      unrepresentable);
}

// The editor's input limit counts the bytes a save would write in the document's encoding.
void CKotoamiDoc::UpdateInputLimit() {
    CEditView* view = GetEditView();
    if (!view) return;
    if (m_encoding == TextEncoding::ShiftJis) {
        view->SetEncodedLengthFn({});
        return;
    }
    // The function given to the view holds a copy of the flag, not the document, so it must be
    // replaced whenever the flag changes; SetEncoding does so.
    const bool bom = m_bUtf8Bom;
    view->SetEncodedLengthFn([bom](QStringView text, LineEnd style) {
        return EncodedSize(text, TextEncoding::Utf8, bom, style);
    });
}

bool ConfirmUtf8Save(const QString& pathName) {
    QString question = QCoreApplication::translate(
        "CKotoamiDoc",
        "%1 には Shift-JIS で保存できない文字が含まれています。\nUTF-8 で保存しますか?");
    question.replace(QLatin1String("%1"), QFileInfo(pathName).fileName());
    return AfxMessageBox(question, MsgButtons::YesCancel, MsgIcon::Exclamation) == MsgResult::Yes;
}

QString WithUtf8Replacements(const QString& controlText) {
    // The length is passed along, so a 0 character within the text does not end the copy.
    std::u16string text(reinterpret_cast<const char16_t*>(controlText.utf16()),
                        static_cast<std::size_t>(controlText.size()));
    kotoami::ReplaceUtf8Unrepresentable(text);
    return QString::fromStdU16String(text);
}

bool ConfirmReplacementSave(const QString& pathName, std::size_t bytes) {
    QString question = QCoreApplication::translate(
        "CKotoamiDoc",
        "%1 には UTF-8 で保存できないバイトが %2 個含まれています。\n置換文字 (U+FFFD) "
        "にして保存しますか?");
    // Both markers at once: a file name that holds "%2" stays as it is.
    question = question.arg(QFileInfo(pathName).fileName(), QString::number(bytes));
    return AfxMessageBox(question, MsgButtons::YesCancel, MsgIcon::Exclamation) == MsgResult::Yes;
}
