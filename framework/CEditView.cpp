#include "CEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QSyntaxHighlighter>
#include <QTextBlock>

#include "CDocument.h"
#include "CException.h"
#include "CFrameWnd.h"

namespace {

// Marks raw-byte code points (bytes that are no character, and stray CR/LF/0 bytes) and held
// characters (those the control would make line breaks of) so that they are visible: a box in a
// warning colour, whatever glyph the font has for them.
class RawByteMarker final : public QSyntaxHighlighter {
public:
    explicit RawByteMarker(QTextDocument* doc) : QSyntaxHighlighter(doc) {
        m_format.setBackground(QColor(0xFF, 0xC8, 0x64));
        m_format.setForeground(QColor(0x80, 0x00, 0x00));
    }

protected:
    void highlightBlock(const QString& text) override {
        const qsizetype n = text.size();
        for (qsizetype i = 0; i < n; ++i)
            if (IsMarkedCodePoint(text[i].unicode())) setFormat(static_cast<int>(i), 1, m_format);
    }

private:
    QTextCharFormat m_format;
};

bool IsTextKey(const QKeyEvent* e) {
    if (e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter) return true;
    const QString text = e->text();
    if (text.isEmpty()) return false;
    if (e->modifiers() & (Qt::ControlModifier | Qt::MetaModifier)) return false;
    const char16_t c = text.front().unicode();
    return c == u'\t' || (c >= 0x20 && c != 0x7F);
}

}  // namespace

CEditView::CEditView() {
    Attach(this);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setAcceptDrops(false);
    viewport()->setAcceptDrops(false);
    // The selection stays visible when the pane loses the focus.
    QPalette pal = palette();
    pal.setColor(QPalette::Inactive, QPalette::Highlight,
                 pal.color(QPalette::Active, QPalette::Highlight));
    pal.setColor(QPalette::Inactive, QPalette::HighlightedText,
                 pal.color(QPalette::Active, QPalette::HighlightedText));
    setPalette(pal);
    UpdateTabStops();
    new RawByteMarker(document());
    connect(this, &QPlainTextEdit::textChanged, this, [this] { OnTextChanged(); });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                OnContentsChange(position, removed, added);
            });

    // Message map
    MapCommand(ID_EDIT_UNDO, &CEditView::OnEditUndo);
    MapCommand(ID_EDIT_CUT, &CEditView::OnEditCut);
    MapCommand(ID_EDIT_COPY, &CEditView::OnEditCopy);
    MapCommand(ID_EDIT_PASTE, &CEditView::OnEditPaste);
    MapUpdate(ID_EDIT_UNDO, &CEditView::OnUpdateEditUndo);
    MapUpdate(ID_EDIT_CUT, &CEditView::OnUpdateNeedSel);
    MapUpdate(ID_EDIT_COPY, &CEditView::OnUpdateNeedSel);
    MapUpdate(ID_EDIT_PASTE, &CEditView::OnUpdateEditPaste);
}

CEditView::~CEditView() { Detach(); }

QString CEditView::GetText() const { return document()->toRawText(); }

void CEditView::SetText(const QString& controlText) {
    m_bSettingText = true;
    setPlainText(controlText);
    m_bSettingText = false;
}

void CEditView::ReplaceText(int from, int to, const QString& controlText) {
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    struct Quiet {
        bool& flag;
        ~Quiet() { flag = false; }
    } quiet{m_bSettingText = true};
    if (controlText.isEmpty())
        cursor.removeSelectedText();
    else
        cursor.insertText(controlText);
}

std::string CEditView::GetCp932Text(std::size_t* unrepresentable) const {
    return Cp932FromControlText(GetText(), m_lineEnd, unrepresentable);
}

void CEditView::SetCp932Text(std::string_view bytes) {
    SetText(ControlTextFromCp932(bytes, m_lineEnd));
}

std::u16string CEditView::GetUnicodeText() const {
    return UnicodeFromControlText(GetText(), m_lineEnd);
}

void CEditView::SetUnicodeText(std::u16string_view text) {
    SetText(ControlTextFromUnicode(text, m_lineEnd));
}

qint64 CEditView::EncodedLength(QStringView text) const {
    return m_fnEncodedLength ? m_fnEncodedLength(text, m_lineEnd) : Cp932Length(text, m_lineEnd);
}

void CEditView::OnTextChanged() {
    if (m_bSettingText) return;
    AfxCallGuarded([this] { OnEditUpdate(); });
    AfxCallGuarded([this] { OnEditChange(); });
}

void CEditView::OnContentsChange(int position, int removed, int added) {
    if (m_nLengthBound < 0) return;
    const int end = position + added;
    // A change that reaches the document's final separator (its count may include it) or a large
    // one is counted afresh when the limit next matters.
    if (end > document()->characterCount() - 1 || added > 4096) {
        m_nLengthBound = -1;
        return;
    }
    // Every unit removed counted at least one byte (a line break, a raw byte, a character);
    // what was added is counted.
    QTextCursor cursor(document());
    cursor.setPosition(position);
    cursor.setPosition(end, QTextCursor::KeepAnchor);
    m_nLengthBound += EncodedLength(cursor.selectedText()) - removed;
}

void CEditView::OnEditChange() {
    if (CDocument* doc = GetDocument()) doc->SetModifiedFlag(true);
}

QSize CEditView::minimumSizeHint() const { return {QPlainTextEdit::minimumSizeHint().width(), 0}; }

// One Undo undoes one edit: Qt's document merges an insertion or removal with the one next to it,
// so a paste, a cut and a deletion of a selection each become an edit block, which never merges.
void CEditView::RemoveSelectionAsStep() {
    QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) return;
    cursor.beginEditBlock();
    cursor.removeSelectedText();
    cursor.endEditBlock();
    setTextCursor(cursor);
}

void CEditView::OnEditUndo() { undo(); }
void CEditView::OnEditCut() {
    if (isReadOnly() || !textCursor().hasSelection()) return;  // as Qt's cut()
    copy();
    RemoveSelectionAsStep();
}
void CEditView::OnEditCopy() { copy(); }
void CEditView::OnEditPaste() {
    if (!isReadOnly()) paste();
}

void CEditView::OnUpdateEditUndo(CCmdUI* pCmdUI) { pCmdUI->Enable(document()->isUndoAvailable()); }

void CEditView::OnUpdateNeedSel(CCmdUI* pCmdUI) { pCmdUI->Enable(textCursor().hasSelection()); }

void CEditView::OnUpdateEditPaste(CCmdUI* pCmdUI) {
    const QMimeData* clip = QGuiApplication::clipboard()->mimeData();
    pCmdUI->Enable(clip && clip->hasText());
}

bool CEditView::event(QEvent* e) {
    // The control's own bindings for Ctrl+X, Ctrl+V and the like would act behind the router's
    // back: claim every accelerator key here so that keyPressEvent hands it to the frame.
    if (e->type() == QEvent::ShortcutOverride) {
        auto* ke = static_cast<QKeyEvent*>(e);
        if (CFrameWnd* frame = GetParentFrame(); frame && frame->FindAccelerator(ke)) {
            e->accept();
            return true;
        }
    }
    return QPlainTextEdit::event(e);
}

void CEditView::keyPressEvent(QKeyEvent* e) {
    if (CFrameWnd* frame = GetParentFrame(); frame && frame->TranslateAccelerator(e)) {
        e->accept();
        return;
    }
    if (!isReadOnly() && textCursor().hasSelection() &&
        (e->key() == Qt::Key_Delete || e->key() == Qt::Key_Backspace) &&
        !(e->modifiers() & ~(Qt::KeypadModifier))) {
        RemoveSelectionAsStep();
        e->accept();
        return;
    }
    if (IsTextKey(e) && !isReadOnly()) {
        const bool lineBreak = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        const QString text = lineBreak ? QString(QChar(kLineBreak)) : e->text();
        if (FitToLimit(text).size() < text.size()) {
            e->accept();  // beyond the limit: the key is dropped
            return;
        }
        if (lineBreak && (e->modifiers() & Qt::ShiftModifier)) {
            // Shift+Enter would insert a line separator inside the line; a line break is meant.
            QKeyEvent plain(e->type(), e->key(), e->modifiers() & ~Qt::ShiftModifier, e->text(),
                            e->isAutoRepeat(), static_cast<ushort>(e->count()));
            QPlainTextEdit::keyPressEvent(&plain);
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(e);
}

void CEditView::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const QString fitted = FitToLimit(commit);
    if (fitted.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    QInputMethodEvent cut(e->preeditString(), e->attributes());
    cut.setCommitString(fitted, e->replacementStart(), e->replacementLength());
    QPlainTextEdit::inputMethodEvent(&cut);
}

bool CEditView::canInsertFromMimeData(const QMimeData* source) const {
    return source && source->hasText();
}

void CEditView::insertFromMimeData(const QMimeData* source) {
    if (isReadOnly() || !source || !source->hasText()) return;
    // Clipboard text ends its lines in LF (or CR LF, CR, U+2028); each is one line break here.
    QString text = source->text();
    text.replace(QStringLiteral("\r\n"), QString(QChar(kLineBreak)));
    for (QChar& c : text) {
        const char16_t u = c.unicode();
        if (u == u'\r' || u == u'\n' || u == 0x2028)
            c = QChar(kLineBreak);
        else if (u == 0)
            c = QChar(char16_t(kotoami::kRawByteBase));
    }
    text = FitToLimit(text);
    if (text.isEmpty()) return;
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    cursor.insertText(text);
    cursor.endEditBlock();
    setTextCursor(cursor);
    ensureCursorVisible();
}

QMimeData* CEditView::createMimeDataFromSelection() const {
    // selectedText keeps every character (toPlainText would turn U+00A0 into a space).
    QString text = textCursor().selectedText();
    text.replace(QChar(kLineBreak), u'\n');
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

void CEditView::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) UpdateTabStops();
}

void CEditView::UpdateTabStops() { setTabStopDistance(8.0 * fontMetrics().averageCharWidth()); }

QString CEditView::FitToLimit(const QString& text) const {
    const QTextCursor cursor = textCursor();
    const qint64 selected = EncodedLength(cursor.selectedText());
    const qint64 wanted = EncodedLength(text);
    if (m_nLengthBound >= 0 && m_nLengthBound - selected + wanted <= m_nLimit) return text;
    m_nLengthBound = EncodedLength(GetText());
    const qint64 kept = m_nLengthBound - selected;
    qint64 room = m_nLimit - kept;
    if (wanted <= room) return text;
    // Cut at a character boundary: never between the halves of a surrogate pair.
    qsizetype n = 0;
    while (n < text.size()) {
        const qsizetype step = text[n].isHighSurrogate() && n + 1 < text.size() ? 2 : 1;
        const qint64 need = EncodedLength(QStringView(text).mid(n, step));
        if (need > room) break;
        room -= need;
        n += step;
    }
    return text.left(n);
}
