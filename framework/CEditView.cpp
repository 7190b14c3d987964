#include "CEditView.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetricsF>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QSyntaxHighlighter>
#include <QTextBlock>
#include <QTextLayout>
#include <algorithm>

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

// The block-format property that marks a block as the continuation of the line before it.
constexpr int kContinuation = QTextFormat::UserProperty + 0x4B01;

bool IsContinuation(const QTextBlock& block) {
    return block.blockFormat().boolProperty(kContinuation);
}

QTextBlockFormat LineFormat(QTextBlockFormat format) {
    format.clearProperty(kContinuation);
    return format;
}

QTextBlockFormat ContinuationFormat(QTextBlockFormat format) {
    format.setProperty(kContinuation, true);
    return format;
}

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
    connect(document(), &QTextDocument::contentsChanged, this, [this] { FixFormat(); });
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) {
                OnContentsChange(position, removed, added);
            });

    // Message map
    MapCommand(ID_EDIT_UNDO, &CEditView::OnEditUndo);
    MapCommand(ID_EDIT_CUT, &CEditView::OnEditCut);
    MapCommand(ID_EDIT_COPY, &CEditView::OnEditCopy);
    MapCommand(ID_EDIT_PASTE, &CEditView::OnEditPaste);
    MapCommand(ID_EDIT_REDO, &CEditView::OnEditRedo);
    MapCommand(ID_EDIT_SELECT_ALL, &CEditView::OnEditSelectAll);
    MapUpdate(ID_EDIT_UNDO, &CEditView::OnUpdateEditUndo);
    MapUpdate(ID_EDIT_REDO, &CEditView::OnUpdateEditRedo);
    MapUpdate(ID_EDIT_SELECT_ALL, &CEditView::OnUpdateEditSelectAll);
    MapUpdate(ID_EDIT_CUT, &CEditView::OnUpdateNeedSel);
    MapUpdate(ID_EDIT_COPY, &CEditView::OnUpdateNeedSel);
    MapUpdate(ID_EDIT_PASTE, &CEditView::OnUpdateEditPaste);
}

CEditView::~CEditView() { Detach(); }

void ChangedSpan::Note(int position, int removed, int added) {
    if (!changed) {
        changed = true;
        from = position;
        to = position + added;
        return;
    }
    // The span's end moves with the text after the change, or ends with the inserted text.
    const int end = to >= position + removed ? to + added - removed : position + added;
    from = std::min(from, position);
    to = std::max(end, position + added);
}

namespace {

// Sets a flag for the lifetime of the object.
struct ScopedFlag {
    bool& flag;
    explicit ScopedFlag(bool& f) : flag(f) { flag = true; }
    ~ScopedFlag() { flag = false; }
};

}  // namespace

QString CEditView::GetText() const {
    if (m_chunks.Empty()) return document()->toRawText();
    return DocumentText(0, document()->characterCount() - 1);
}

int CEditView::TextLength() const { return document()->characterCount() - 1 - m_chunks.Count(); }

QString CEditView::GetTextRange(int from, int to) const {
    if (from >= to) return {};
    return DocumentText(DocumentPosition(from), DocumentPosition(to, true));
}

QString CEditView::GetSelectedText() const {
    const QTextCursor cursor = textCursor();
    return DocumentText(cursor.selectionStart(), cursor.selectionEnd());
}

QString CEditView::DocumentText(int from, int to) const {
    if (from >= to) return {};
    QTextCursor cursor(document());
    cursor.setPosition(from);
    cursor.setPosition(to, QTextCursor::KeepAnchor);
    return m_chunks.TextOf(cursor.selectedText(), from);
}

void CEditView::SetCaret(int position, int anchor) {
    QTextCursor cursor(document());
    cursor.setPosition(DocumentPosition(anchor < 0 ? position : anchor));
    if (anchor >= 0) cursor.setPosition(DocumentPosition(position), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

int CEditView::LineCount() const { return document()->blockCount() - m_chunks.Count(); }

int CEditView::LineFromPosition(int position) const {
    const int at = DocumentPosition(position);
    return document()->findBlock(at).blockNumber() - m_chunks.StartsThrough(at);
}

std::pair<int, int> CEditView::LineBlocks(int line) const {
    return m_chunks.LineBlocks(
        line, [this](int position) { return document()->findBlock(position).blockNumber(); });
}

int CEditView::LineStart(int line) const {
    const QTextBlock block = document()->findBlockByNumber(LineBlocks(line).first);
    return block.isValid() ? TextPosition(block.position()) : TextLength();
}

void CEditView::SetText(const QString& controlText) {
    const int oldLength = TextLength();
    m_marks.Clear();  // drawn nowhere once the text is replaced
    // Long lines go in cut into chunks: text is the document's text, separators included, and
    // chunks the positions where continuation blocks start in it.
    std::vector<int> chunks;
    QString text;
    qsizetype copied = 0;
    for (qsizetype start = 0; start <= controlText.size();) {
        qsizetype end = controlText.indexOf(QChar(kLineBreak), start);
        if (end < 0) end = controlText.size();
        for (qsizetype cut : ChunkMap::Cuts(QStringView(controlText).mid(start, end - start))) {
            if (chunks.empty()) text.reserve(controlText.size() + controlText.size() / 256 + 1);
            text.append(QStringView(controlText).mid(copied, start + cut - copied));
            text.append(QChar(kLineBreak));
            copied = start + cut;
            chunks.push_back(static_cast<int>(text.size()));
        }
        start = end + 1;
    }
    {
        const ScopedFlag quiet(m_bSettingText);
        const ScopedFlag rebuilding(m_bRebuilding);
        if (chunks.empty()) {
            setPlainText(controlText);
        } else {
            text.append(QStringView(controlText).mid(copied));
            setPlainText(text);
            QTextDocument* doc = document();
            const bool undo = doc->isUndoRedoEnabled();
            doc->setUndoRedoEnabled(false);
            QTextCursor cursor(doc);
            cursor.beginEditBlock();
            for (int at : chunks) {
                cursor.setPosition(at);
                cursor.setBlockFormat(ContinuationFormat(cursor.blockFormat()));
            }
            cursor.endEditBlock();
            doc->setUndoRedoEnabled(undo);
        }
        m_chunks.Assign(std::move(chunks));
        m_unchunked = {};
    }
    m_nLengthBound = -1;
    OnTextChange(0, oldLength, TextLength());
}

void CEditView::ReplaceText(int from, int to, const QString& controlText) {
    QTextCursor cursor(document());
    cursor.setPosition(DocumentPosition(from));
    if (to > from) cursor.setPosition(DocumentPosition(to, true), QTextCursor::KeepAnchor);
    {
        const ScopedFlag quiet(m_bSettingText);
        cursor.beginEditBlock();
        if (cursor.hasSelection()) cursor.removeSelectedText();
        InsertChunked(cursor, controlText);
        cursor.endEditBlock();
    }
    Rechunk();
}

void CEditView::ReplaceAsEdit(int from, int to, const QString& controlText) {
    QTextCursor cursor(document());
    cursor.setPosition(DocumentPosition(from));
    if (to > from) cursor.setPosition(DocumentPosition(to, true), QTextCursor::KeepAnchor);
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    InsertChunked(cursor, controlText);
    cursor.endEditBlock();
    setTextCursor(cursor);
    Rechunk();
}

void CEditView::InsertChunked(QTextCursor& cursor, QStringView text) const {
    // Runs of short lines go in as they are; a line break after a continuation block (which
    // insertText would give the block's format) and the chunk starts of long lines are blocks
    // inserted with the format they need.
    bool inContinuation = IsContinuation(cursor.block());
    qsizetype pending = 0;
    auto flush = [&](qsizetype upTo) {
        if (upTo > pending) cursor.insertText(text.mid(pending, upTo - pending).toString());
    };
    for (qsizetype start = 0; start <= text.size();) {
        qsizetype end = text.indexOf(QChar(kLineBreak), start);
        if (end < 0) end = text.size();
        if (start > 0 && inContinuation) {
            flush(start - 1);
            cursor.insertBlock(LineFormat(cursor.blockFormat()));
            pending = start;
            inContinuation = false;
        }
        for (qsizetype cut : ChunkMap::Cuts(text.mid(start, end - start))) {
            flush(start + cut);
            cursor.insertBlock(ContinuationFormat(cursor.blockFormat()));
            pending = start + cut;
            inContinuation = true;
        }
        start = end + 1;
    }
    flush(text.size());
}

void CEditView::Rechunk() {
    if (!m_unchunked.changed) return;
    const ChangedSpan span = std::exchange(m_unchunked, {});
    QTextDocument* doc = document();
    int end = DocumentPosition(std::clamp(span.to, 0, TextLength()));
    QTextBlock first = doc->findBlock(DocumentPosition(std::clamp(span.from, 0, TextLength())));
    // A chunk at the span's start may merge with the one before it.
    if (IsContinuation(first) && first.previous().isValid()) first = first.previous();
    int pos = first.position();
    const ScopedFlag quiet(m_bSettingText);
    QTextCursor cursor(doc);
    bool editing = false;
    auto edit = [&] {
        if (!editing) cursor.joinPreviousEditBlock();  // one undo step with the edit
        editing = true;
    };
    for (;;) {
        const QTextBlock block = doc->findBlock(pos);
        if (!block.isValid()) break;
        const int length = block.length() - 1;
        if (length > kChunkMax) {
            const std::vector<qsizetype> cuts = ChunkMap::Cuts(block.text());
            edit();
            for (auto it = cuts.rbegin(); it != cuts.rend(); ++it) {
                cursor.setPosition(pos + static_cast<int>(*it));
                cursor.insertBlock(ContinuationFormat(cursor.blockFormat()));
            }
            end += static_cast<int>(cuts.size());
            pos += static_cast<int>(cuts.back() + cuts.size());  // the last piece
            continue;
        }
        const QTextBlock next = block.next();
        if (next.isValid() && IsContinuation(next) &&
            (length < kChunkMin || next.length() - 1 < kChunkMin)) {
            edit();
            // An empty block merges as a removal from its start, which would give it the
            // format of the next one.
            const bool continuation = IsContinuation(block);
            cursor.setPosition(next.position() - 1);
            cursor.deleteChar();
            if (IsContinuation(cursor.block()) != continuation)
                cursor.setBlockFormat(continuation ? ContinuationFormat(cursor.blockFormat())
                                                   : LineFormat(cursor.blockFormat()));
            --end;
            continue;
        }
        if (!next.isValid() || pos + length >= end) break;
        pos = next.position();
    }
    if (editing) cursor.endEditBlock();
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
    if (m_bRebuilding || m_bFixingFormat) return;
    // The separator before position did not change, nor did its kind; but a removal that starts
    // at a block start gives the block there the format of the last block it reached.
    const bool chunkStart = m_chunks.IsStart(position);
    std::vector<int> found;  // the continuation blocks that start in (position, position + added]
    for (QTextBlock block = document()->findBlock(position).next();
         block.isValid() && block.position() <= position + added; block = block.next())
        if (IsContinuation(block)) found.push_back(block.position());
    const ChunkMap::TextChange change = m_chunks.Apply(position, removed, added, found);
    if (const QTextBlock at = document()->findBlock(position);
        removed > 0 && at.position() == position && IsContinuation(at) != chunkStart)
        m_nFormatFix = position;  // set right once the edit is complete (FixFormat)

    if (change.removed == 0 && change.added == 0) return;  // the chunks alone changed
    m_unchunked.Note(change.position, change.removed, change.added);
    m_marks.Move(change.position, change.removed, change.added);
    UpdateLengthBound(change.position, change.removed, change.added);
    OnTextChange(change.position, change.removed, change.added);
}

void CEditView::ReplaceMarks(int from, int to, const std::vector<TextMark>& marks) {
    // The marks that changed are drawn again (the marks after an edit have moved with the text).
    const std::vector<TextMark> changed = m_marks.Replace(from, to, marks);
    if (m_bMarksShown && !changed.empty()) UpdateInView(changed);
}

void CEditView::UpdateInView(const std::vector<TextMark>& marks) {
    // Only the blocks in view: the pane repaints those alone, and the rest are drawn when they
    // come into view (finding the place of a block out of view would lay it out).
    QTextBlock top = firstVisibleBlock();
    if (!top.isValid()) return;
    const QPointF offset = contentOffset();
    const int bottom = viewport()->height();
    std::vector<std::pair<int, QRect>> blocks;  // text position of each block in view, its rect
    for (QTextBlock block = top; block.isValid(); block = block.next()) {
        const QRect rect = blockBoundingGeometry(block).translated(offset).toAlignedRect();
        if (rect.top() > bottom) break;
        blocks.emplace_back(TextPosition(block.position()), rect);
    }
    if (blocks.empty()) return;
    const QTextBlock last = document()->findBlock(DocumentPosition(blocks.back().first));
    const int viewEnd = blocks.back().first + last.length() - 1;
    for (const TextMark& m : marks) {
        if (m.to < blocks.front().first || m.from > viewEnd) continue;
        for (std::size_t i = 0; i < blocks.size(); ++i) {
            const int start = blocks[i].first;
            const int end = i + 1 < blocks.size() ? blocks[i + 1].first : viewEnd + 1;
            if (m.from <= end && m.to >= start) viewport()->update(blocks[i].second);
        }
    }
}

bool CEditView::SelectMark(bool forward) {
    const QTextCursor cursor = textCursor();
    const TextMark* mark =
        m_marks.Next(TextPosition(cursor.selectionStart()), cursor.hasSelection(), forward);
    if (!mark) return false;
    SetCaret(mark->to, mark->from);
    ensureCursorVisible();
    return true;
}

void CEditView::ShowMarks(bool shown) {
    if (shown == m_bMarksShown) return;
    m_bMarksShown = shown;
    viewport()->update();
}

void CEditView::paintEvent(QPaintEvent* e) {
    if (!m_bMarksShown || m_marks.Empty()) {
        QPlainTextEdit::paintEvent(e);
        return;
    }
    // The blocks in view keep their glyphs while they are drawn, so that finding where their
    // marks lie does not shape them again.
    std::vector<QTextLayout*> kept;
    const int bottom = viewport()->height();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        if (blockBoundingGeometry(block).translated(offset).top() > bottom) break;
        if (QTextLayout* layout = block.layout(); !layout->cacheEnabled()) {
            layout->setCacheEnabled(true);
            kept.push_back(layout);
        }
    }
    QPlainTextEdit::paintEvent(e);
    PaintMarks(e->rect());
    for (QTextLayout* layout : kept) layout->setCacheEnabled(false);
}

void CEditView::PaintMarks(const QRect& area) {
    // Qt's spell-check underline, drawn by Qt under a run of no-break spaces of the view's font,
    // laid out once and drawn clipped to each marked stretch in view: the underline is the
    // platform's, the text beneath it the block's own. (Marks as formats of the blocks' own
    // layouts would have Qt shape and draw every marked block piece by piece at each repaint.)
    const QColor color = MarkColor(TextBackground());
    const int width = viewport()->width();
    if (!m_markLayout || m_markLayoutColor != color || m_markLayoutFont != font() ||
        m_markLayout->lineAt(0).naturalTextWidth() < width) {
        // A few spaces spread wide: few glyphs to draw, however wide the pane.
        constexpr int kSpaces = 8;
        const qreal space = QFontMetricsF(font()).horizontalAdvance(QChar(0xA0));
        QTextCharFormat underline;
        underline.setUnderlineStyle(QTextCharFormat::SpellCheckUnderline);
        underline.setUnderlineColor(color);
        underline.setFontLetterSpacingType(QFont::AbsoluteSpacing);
        underline.setFontLetterSpacing(std::max(0.0, 2.0 * width / kSpaces - space) + 1);
        m_markLayout =
            std::make_unique<QTextLayout>(QString(kSpaces, QChar(0xA0)), font(), viewport());
        m_markLayout->setFormats({{0, kSpaces, underline}});
        m_markLayout->beginLayout();
        m_markLayout->createLine();
        m_markLayout->endLayout();
        m_markLayout->setCacheEnabled(true);
        m_markLayoutColor = color;
        m_markLayoutFont = font();
    }
    const QTextLine run = m_markLayout->lineAt(0);
    QPainter painter(viewport());
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF rect = blockBoundingGeometry(block).translated(offset);
        if (rect.top() > area.bottom()) break;
        const int length = block.length() - 1;
        if (!block.isVisible() || rect.bottom() < area.top() || length <= 0) continue;
        const int start = TextPosition(block.position());
        auto it = m_marks.FirstEndingAfter(start);
        const QTextLayout* layout = block.layout();
        // The stretch [from, to) of the layout's text, in the line where it starts.
        auto draw = [&](int from, int to) {
            const QTextLine line = layout->lineForTextPosition(from);
            if (!line.isValid()) return;
            // Only what lies in the area (a long line reaches far beyond the pane's width).
            const qreal left = rect.left() + layout->position().x();
            const qreal x1 = std::max(left + line.cursorToX(from), qreal(area.left()));
            const qreal x2 = std::min(left + line.cursorToX(to), qreal(area.right() + 1));
            if (x1 >= x2) return;
            const qreal top = rect.top() + layout->position().y() + line.y();
            painter.setClipRect(QRectF(x1, top, x2 - x1, line.height()));
            m_markLayout->draw(&painter, QPointF(x1, top + line.ascent() - run.ascent()));
        };
        // While an input method composes, the layout holds the composition at the caret: the
        // text after it lies further on in the layout, and the composition is no marked text.
        const int composing = static_cast<int>(layout->preeditAreaText().size());
        const int composedAt = composing > 0 ? layout->preeditAreaPosition() : length;
        for (; it != m_marks.All().end() && it->from < start + length; ++it) {
            const int from = std::max(it->from, start) - start;
            const int to = std::min(it->to, start + length) - start;
            if (from < composedAt) draw(from, std::min(to, composedAt));
            if (to > composedAt) draw(std::max(from, composedAt) + composing, to + composing);
        }
    }
}

QColor CEditView::MarkColor(const QColor& background) {
    // A red that stands out from the text's colour too: its contrast with white or with a dark
    // grey is above 3 (the contrast that the guidelines for accessible web content ask of
    // graphics).
    return background.lightnessF() >= 0.5 ? QColor(0xC6, 0x28, 0x28) : QColor(0xFF, 0x78, 0x78);
}

QColor CEditView::TextBackground() const { return palette().color(viewport()->backgroundRole()); }

void CEditView::FixFormat() {
    const int at = std::exchange(m_nFormatFix, -1);
    if (at < 0) return;
    const QTextBlock block = document()->findBlock(at);
    const bool chunkStart = m_chunks.IsStart(at);
    if (block.position() != at || IsContinuation(block) == chunkStart) return;
    const ScopedFlag fixing(m_bFixingFormat);
    QTextCursor cursor(document());
    cursor.joinPreviousEditBlock();  // one undo step with the edit
    cursor.setPosition(at);
    cursor.setBlockFormat(chunkStart ? ContinuationFormat(cursor.blockFormat())
                                     : LineFormat(cursor.blockFormat()));
    cursor.endEditBlock();
}

void CEditView::UpdateLengthBound(int position, int removed, int added) {
    if (m_nLengthBound < 0) return;
    const int end = position + added;
    // A change that reaches the document's final separator (its count may include it) or a large
    // one is counted afresh when the limit next matters.
    if (end > TextLength() || added > 4096) {
        m_nLengthBound = -1;
        return;
    }
    // Every unit removed counted at least one byte (a line break, a raw byte, a character);
    // what was added is counted. An insertion alone keeps an exact count exact.
    m_nLengthBound += ByteCount(GetTextRange(position, end)) - removed;
    if (removed > 0) m_bLengthExact = false;
}

qint64 CEditView::ByteCount(QStringView text) const {
    // Without what the encoding writes once at the start of a file (a byte-order mark).
    return EncodedLength(text) - EncodedLength(QStringView());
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
    Rechunk();
}

void CEditView::OnEditUndo() {
    undo();
    m_unchunked = {};  // the undo step brought back chunks as they were
}
void CEditView::OnEditRedo() {
    redo();
    m_unchunked = {};  // the step done again brought back chunks as they were
}
void CEditView::OnEditSelectAll() { selectAll(); }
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

void CEditView::OnUpdateEditRedo(CCmdUI* pCmdUI) { pCmdUI->Enable(document()->isRedoAvailable()); }

void CEditView::OnUpdateEditSelectAll(CCmdUI* pCmdUI) { pCmdUI->Enable(TextLength() > 0); }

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
        if (lineBreak) {
            // A line break, with or without Shift (which would insert a line separator inside
            // the line): a block of its own line, also when the caret is in a continuation.
            QTextCursor cursor = textCursor();
            cursor.insertBlock(LineFormat(cursor.blockFormat()));
            setTextCursor(cursor);
            ensureCursorVisible();
            Rechunk();
            e->accept();
            return;
        }
    }
    if (!m_chunks.Empty() && KeyAcrossChunks(e)) return;
    QPlainTextEdit::keyPressEvent(e);
    Rechunk();
}

bool CEditView::KeyAcrossChunks(QKeyEvent* e) {
    QTextCursor cursor = textCursor();
    // Home and End go to the ends of the whole line, not of its chunk.
    const bool home =
        e->matches(QKeySequence::MoveToStartOfLine) || e->matches(QKeySequence::SelectStartOfLine);
    const bool end =
        e->matches(QKeySequence::MoveToEndOfLine) || e->matches(QKeySequence::SelectEndOfLine);
    if (home || end) {
        const auto [first, count] = LineBlocks(LineFromPosition(CaretPosition()));
        const QTextBlock block = document()->findBlockByNumber(home ? first : first + count - 1);
        const bool select = e->matches(QKeySequence::SelectStartOfLine) ||
                            e->matches(QKeySequence::SelectEndOfLine);
        cursor.setPosition(home ? block.position() : block.position() + block.length() - 1,
                           select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor);
        setTextCursor(cursor);
        ensureCursorVisible();
        e->accept();
        return true;
    }
    // Backspace and Delete act on the character beyond the chunk separator, not on the
    // separator (which is no character).
    const bool backspace = e->key() == Qt::Key_Backspace;
    if ((backspace || e->key() == Qt::Key_Delete) && !isReadOnly() && !cursor.hasSelection()) {
        const int at = DocumentPosition(TextPosition(cursor.position()), backspace);
        if (at != cursor.position()) {
            cursor.setPosition(at);
            setTextCursor(cursor);
        }
        return false;
    }
    // A step left or right that only crossed a chunk separator goes one character further.
    if (e->key() == Qt::Key_Left || e->key() == Qt::Key_Right) {
        const int before = cursor.position();
        QPlainTextEdit::keyPressEvent(e);
        const int after = textCursor().position();
        if (after != before && TextPosition(after) == TextPosition(before))
            QPlainTextEdit::keyPressEvent(e);
        return true;
    }
    return false;
}

void CEditView::inputMethodEvent(QInputMethodEvent* e) {
    const QString commit = e->commitString();
    if (commit.isEmpty() || isReadOnly()) {
        QPlainTextEdit::inputMethodEvent(e);
        return;
    }
    const QString fitted = FitToLimit(commit);
    // Line breaks in a commit: the control would give the new blocks the format of the caret's
    // block, a continuation's too. Each CR, LF or U+2029 goes in as a line break of its own.
    auto isBreak = [](QChar c) { return c == u'\n' || c == u'\r' || c == QChar(kLineBreak); };
    if (e->replacementLength() == 0 && std::any_of(fitted.begin(), fitted.end(), isBreak)) {
        QInputMethodEvent rest(e->preeditString(), e->attributes());
        QPlainTextEdit::inputMethodEvent(&rest);
        QString text = fitted;
        std::replace_if(text.begin(), text.end(), isBreak, QChar(kLineBreak));
        InsertAtCaret(text);
    } else if (fitted.size() == commit.size()) {
        QPlainTextEdit::inputMethodEvent(e);
    } else {
        QInputMethodEvent cut(e->preeditString(), e->attributes());
        cut.setCommitString(fitted, e->replacementStart(), e->replacementLength());
        QPlainTextEdit::inputMethodEvent(&cut);
    }
    Rechunk();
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
    InsertAtCaret(text);
    Rechunk();
    ensureCursorVisible();
}

void CEditView::InsertAtCaret(const QString& controlText) {
    QTextCursor cursor = textCursor();
    cursor.beginEditBlock();
    if (cursor.hasSelection()) cursor.removeSelectedText();
    InsertChunked(cursor, controlText);
    cursor.endEditBlock();
    setTextCursor(cursor);
}

QMimeData* CEditView::createMimeDataFromSelection() const {
    // selectedText keeps every character (toPlainText would turn U+00A0 into a space).
    QString text = GetSelectedText();
    text.replace(QChar(kLineBreak), u'\n');
    auto* mime = new QMimeData;
    mime->setText(text);
    return mime;
}

void CEditView::changeEvent(QEvent* e) {
    QPlainTextEdit::changeEvent(e);
    if (e->type() == QEvent::FontChange) UpdateTabStops();
    if (e->type() == QEvent::PaletteChange) viewport()->update();
}

void CEditView::UpdateTabStops() { setTabStopDistance(8.0 * fontMetrics().averageCharWidth()); }

QString CEditView::FitToLimit(const QString& text) const {
    const qint64 selected = ByteCount(GetSelectedText());
    const qint64 wanted = ByteCount(text);
    if (m_nLengthBound >= 0 && m_nLengthBound - selected + wanted <= m_nLimit) return text;
    // The whole text is counted once; keys refused after that, with no edit between, cost no
    // count of their own.
    if (m_nLengthBound < 0 || !m_bLengthExact) {
        m_nLengthBound = EncodedLength(GetText());
        m_bLengthExact = true;
    }
    const qint64 kept = m_nLengthBound - selected;
    qint64 room = m_nLimit - kept;
    if (wanted <= room) return text;
    // Cut at a character boundary: never between the halves of a surrogate pair.
    qsizetype n = 0;
    while (n < text.size()) {
        const qsizetype step = text[n].isHighSurrogate() && n + 1 < text.size() ? 2 : 1;
        const qint64 need = ByteCount(QStringView(text).mid(n, step));
        if (need > room) break;
        room -= need;
        n += step;
    }
    return text.left(n);
}
