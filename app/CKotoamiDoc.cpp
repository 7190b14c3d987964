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

}  // namespace

CKotoamiDoc::CKotoamiDoc() = default;
CKotoamiDoc::~CKotoamiDoc() = default;

bool CKotoamiDoc::OnNewDocument() {
    if (!CDocument::OnNewDocument()) return false;
    SetLineEnd(LineEnd::Lf);
    SetEncoding(TextEncoding::Utf8, false);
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
        const bool lineBreak = ar.m_bytes.find_first_of("\r\n") != std::string::npos;
        SetLineEnd(lineBreak || encoding == TextEncoding::ShiftJis ? DetectLineEnd(ar.m_bytes)
                                                                   : LineEnd::Lf);
        SetEncoding(encoding, decoded.utf8Bom);
        // 0 bytes and bytes that are no character stay in the text (raw-byte code points).
        if (decoded.encoding == TextEncoding::ShiftJis)
            view->SetCp932Text(ar.m_bytes);
        else
            view->SetUnicodeText(decoded.text);
        m_file = {ar.m_bytes, view->GetText(), m_encoding, m_bUtf8Bom, view->GetLineEnd(), true};
        return;
    }
    const QString text = view->GetText();
    if (m_file.valid && m_file.encoding == m_encoding && m_file.utf8Bom == m_bUtf8Bom &&
        m_file.lineEnd == view->GetLineEnd() && m_file.text == text) {
        ar.m_bytes = m_file.bytes;  // unedited: the file's own bytes
        return;
    }
    std::size_t unrepresentable = 0;
    ar.m_bytes = EncodeControlText(text, m_encoding, m_bUtf8Bom, &unrepresentable);
    bool toUtf8 = false;
    if (unrepresentable > 0) {
        if (!ConfirmUtf8Save(ar.m_strFileName)) throw CUserException();
        ar.m_bytes = EncodeControlText(text, TextEncoding::Utf8, false, nullptr);
        toUtf8 = true;
    }
    ar.m_fnCommit = [this, toUtf8, text, bytes = ar.m_bytes, lineEnd = view->GetLineEnd()] {
        if (toUtf8) SetEncoding(TextEncoding::Utf8, false);
        m_file = {bytes, text, m_encoding, m_bUtf8Bom, lineEnd, true};
    };
}

CEditView* CKotoamiDoc::GetEditView() const { return dynamic_cast<CEditView*>(GetFirstView()); }

void CKotoamiDoc::SetEncoding(TextEncoding encoding, bool utf8Bom) {
    m_encoding = encoding;
    m_bUtf8Bom = encoding == TextEncoding::Utf8 && utf8Bom;
    UpdateInputLimit();
    NotifyFormatChanged();
}

LineEnd CKotoamiDoc::GetLineEnd() const {
    const CEditView* view = GetEditView();
    return view ? view->GetLineEnd() : LineEnd::Lf;
}

void CKotoamiDoc::SetLineEnd(LineEnd lineEnd) {
    if (CEditView* view = GetEditView()) view->SetLineEnd(lineEnd);
    NotifyFormatChanged();
}

void CKotoamiDoc::NotifyFormatChanged() const {
    if (m_fnFormatChanged) m_fnFormatChanged();
}

bool CKotoamiDoc::ChangeFormat(TextEncoding encoding, bool utf8Bom, LineEnd lineEnd) {
    CEditView* view = GetEditView();
    if (!view) return false;
    utf8Bom = encoding == TextEncoding::Utf8 && utf8Bom;
    if (encoding == m_encoding && utf8Bom == m_bUtf8Bom && lineEnd == view->GetLineEnd())
        return true;
    if (EncodedSize(view->GetText(), encoding, utf8Bom, lineEnd) > view->GetLimitText()) {
        AfxMessageBox(QCoreApplication::translate("CKotoamiDoc",
                                                  "この変更をするとテキストが %1 バイトの上限を"
                                                  "超えるため、変更できません。")
                          .arg(view->GetLimitText()));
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
    if (unrepresentable) *unrepresentable = 0;
    if (encoding == TextEncoding::ShiftJis)
        return Cp932FromControlText(text, style, unrepresentable);
    return EncodeText(UnicodeFromControlText(text, style), TextEncoding::Utf8, utf8Bom);
}

// The editor's input limit counts the bytes a save would write in the document's encoding.
void CKotoamiDoc::UpdateInputLimit() {
    CEditView* view = GetEditView();
    if (!view) return;
    if (m_encoding == TextEncoding::ShiftJis) {
        view->SetEncodedLengthFn({});
        return;
    }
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
