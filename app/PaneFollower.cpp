#include "PaneFollower.h"

#include <QAbstractTextDocumentLayout>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <algorithm>
#include <cstdlib>

#include "CFirstView.h"
#include "CKotoamiView.h"
#include "TextBridge.h"

namespace {

struct Busy {
    bool& flag;
    explicit Busy(bool& f) : flag(f) { flag = true; }
    ~Busy() { flag = false; }
};

// The number of whole blocks (lines, or chunks of a long one) the pane shows: every block is one
// line of the same height, no line wraps.
int Rows(const CEditView& view) {
    const QTextDocument* doc = view.document();
    const QTextBlock block = doc->blockCount() > 1 ? doc->firstBlock().next() : doc->firstBlock();
    qreal height = doc->documentLayout()->blockBoundingRect(block).height();
    if (doc->blockCount() <= 1) height -= 2 * doc->documentMargin();
    if (height <= 0) height = view.fontMetrics().lineSpacing();
    return std::max(1, static_cast<int>(view.viewport()->height() / height));
}

// The block at fraction (0 to 1) of the line's chunks.
int BlockAt(const CEditView& view, int line, double fraction) {
    line = std::clamp(line, 0, std::max(0, view.LineCount() - 1));
    const auto [first, count] = view.LineBlocks(line);
    return first + std::clamp(static_cast<int>(fraction * count), 0, count - 1);
}

// The block of to at the place of block in from.
int CorrespondingBlock(const CEditView& from, int block, const CEditView& to) {
    const QTextBlock b = from.document()->findBlockByNumber(block);
    if (!b.isValid()) return 0;
    const int line = from.LineFromPosition(from.TextPosition(b.position()));
    const auto [first, count] = from.LineBlocks(line);
    return BlockAt(to, line, double(block - first) / count);
}

bool EndsWord(QChar c) {
    return c == u' ' || c == u',' || c == u'(' || c == u')' || c == QChar(kLineBreak) ||
           c == QChar(char16_t(kotoami::kRawByteBase + '\r'));
}

}  // namespace

CPaneFollower::CPaneFollower(CFirstView& editor, CKotoamiView& viewer)
    : m_editor(editor), m_viewer(viewer), m_pViewport(viewer.viewport()) {
    connect(&m_editor, &QPlainTextEdit::cursorPositionChanged, this, [this] { Follow(); });
    connect(m_editor.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { Follow(); });
    connect(m_editor.verticalScrollBar(), &QScrollBar::rangeChanged, this, [this] { Follow(); });
    // The editor's own scrolling to its caret sets the scroll bar without its signal.
    connect(&m_editor, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int dy) {
        if (dy != 0) Follow();
    });
    // By hand: the scroll bar's own actions (the wheel, dragging, its arrows), whose position is
    // set but not yet its value, and the viewer's keys while it has the focus.
    QScrollBar* bar = m_viewer.verticalScrollBar();
    connect(bar, &QAbstractSlider::actionTriggered, this,
            [this, bar](int) { FollowViewer(bar->sliderPosition()); });
    m_viewer.SetScrolledByKeyFn([this, bar] { FollowViewer(bar->value()); });
    m_pViewport->installEventFilter(this);
}

CPaneFollower::~CPaneFollower() {
    m_viewer.SetScrolledByKeyFn({});
    m_pViewport->removeEventFilter(this);
}

void CPaneFollower::Follow() {
    if (m_bBusy || m_viewer.IsShowing()) return;
    const Busy busy(m_bBusy);
    const int editorTop = m_editor.verticalScrollBar()->value();
    const int caretBlock = m_editor.textCursor().blockNumber();
    const int rows = Rows(m_editor);
    int viewerTop = 0;
    if (caretBlock >= editorTop && caretBlock < editorTop + rows) {
        // Within a line held as several chunks, the caret's place in proportion.
        const int caret = m_editor.CaretPosition();
        const int line = m_editor.LineFromPosition(caret);
        const int start = m_editor.LineStart(line);
        const int end = line + 1 < m_editor.LineCount() ? m_editor.LineStart(line + 1) - 1
                                                        : m_editor.TextLength();
        const int block =
            BlockAt(m_viewer, line, end > start ? double(caret - start) / (end - start) : 0.0);
        const int viewerRows = Rows(m_viewer);
        viewerTop = block - std::min(caretBlock - editorTop, viewerRows - 1);
        // The chunks of a long line correspond only in proportion: within one row of the
        // height the viewer stays, so that typing in such a line does not scroll it to and fro.
        const int shownTop = m_viewer.verticalScrollBar()->value();
        if (m_viewer.LineBlocks(std::min(line, m_viewer.LineCount() - 1)).second > 1 &&
            std::abs(shownTop - viewerTop) <= 1 && block >= shownTop &&
            block < shownTop + viewerRows)
            viewerTop = shownTop;
    } else {
        viewerTop = CorrespondingBlock(m_editor, editorTop, m_viewer);
    }
    m_viewer.verticalScrollBar()->setValue(viewerTop);
}

void CPaneFollower::FollowViewer(int viewerTop) {
    if (m_bBusy || m_viewer.IsShowing()) return;
    const Busy busy(m_bBusy);
    m_editor.verticalScrollBar()->setValue(CorrespondingBlock(m_viewer, viewerTop, m_editor));
}

void CPaneFollower::FollowViewerTop() { FollowViewer(m_viewer.verticalScrollBar()->value()); }

void CPaneFollower::SelectInViewer() {
    const QTextCursor cursor = m_editor.textCursor();
    const int from = m_editor.TextPosition(cursor.selectionStart());
    const int to = m_editor.TextPosition(cursor.selectionEnd());
    {
        const Busy busy(m_bBusy);
        m_viewer.SetCaret(m_editor.ViewerPositionOf(to, true),
                          m_editor.ViewerPositionOf(from, false));
    }
    Follow();
}

std::pair<int, int> CPaneFollower::HiraganaToCopy(bool viewerActive) const {
    const int length = m_viewer.TextLength();
    int from = 0, to = 0;
    if (viewerActive) {
        const QTextCursor cursor = m_viewer.textCursor();
        from = m_viewer.TextPosition(cursor.selectionStart());
        to = m_viewer.TextPosition(cursor.selectionEnd());
    } else {
        const QTextCursor cursor = m_editor.textCursor();
        if (cursor.hasSelection()) {
            from = m_editor.ViewerPositionOf(m_editor.TextPosition(cursor.selectionStart()), false);
            to = m_editor.ViewerPositionOf(m_editor.TextPosition(cursor.selectionEnd()), true);
        }
    }
    if (from >= to) return {0, length};
    // Out to the ends of the words at both ends, and without the delimiters before the first
    // word and after the last (a selection of delimiters alone is taken as it is).
    const QString text = m_viewer.GetText();
    while (from > 0 && !EndsWord(text[from - 1]) && !EndsWord(text[from])) --from;
    while (to < length && !EndsWord(text[to - 1]) && !EndsWord(text[to])) ++to;
    int first = from, last = to;
    while (first < last && EndsWord(text[first])) ++first;
    while (last > first && EndsWord(text[last - 1])) --last;
    return first < last ? std::pair(first, last) : std::pair(from, to);
}

bool CPaneFollower::eventFilter(QObject* watched, QEvent* e) {
    if (watched == m_pViewport) {
        if (e->type() == QEvent::MouseButtonPress || e->type() == QEvent::MouseButtonDblClick) {
            const auto* me = static_cast<QMouseEvent*>(e);
            m_bPressed = e->type() == QEvent::MouseButtonPress && me->button() == Qt::LeftButton &&
                         !(me->modifiers() & Qt::ShiftModifier);
        } else if (e->type() == QEvent::MouseButtonRelease) {
            const auto* me = static_cast<QMouseEvent*>(e);
            // A click, not the end of a selection made by dragging.
            if (m_bPressed && me->button() == Qt::LeftButton &&
                !m_viewer.textCursor().hasSelection())
                OnViewerClick(me->position().toPoint());
            m_bPressed = false;
        }
    }
    return QObject::eventFilter(watched, e);
}

void CPaneFollower::OnViewerClick(const QPoint& point) {
    // The character under the point: cursorForPosition gives the nearest place between two.
    QTextCursor cursor = m_viewer.cursorForPosition(point);
    if (m_viewer.cursorRect(cursor).left() > point.x() && !cursor.atBlockStart())
        cursor.movePosition(QTextCursor::PreviousCharacter);
    const int viewerBlock = cursor.blockNumber();
    const int row = viewerBlock - m_viewer.verticalScrollBar()->value();
    const Busy busy(m_bBusy);
    m_editor.SetCaret(m_editor.EditorPositionOf(m_viewer.TextPosition(cursor.position())));
    const int caretBlock = m_editor.textCursor().blockNumber();
    m_editor.verticalScrollBar()->setValue(caretBlock - std::clamp(row, 0, Rows(m_editor) - 1));
}
