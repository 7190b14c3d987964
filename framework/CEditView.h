#pragma once
// A view whose window is a multi-line plain-text edit control, as the Windows framework's edit
// view: no wrapping (long lines aside, see below), tab stops every 8 average character widths,
// no drops, Undo/Redo/Cut/Copy/Paste/Select All commands with their enabling rules, an input limit,
// and change notifications that only the user's edits raise (the program's own SetText raises
// none).
//
// The control's text is "control text" (TextBridge.h): line breaks are U+2029 and stand for the
// view's line-end style. Keys of the frame's accelerator table never reach the control's own key
// bindings: they go to the frame, which routes them with the update check.
//
// Long lines: Qt lays out a block of the document as one paragraph, so an edit or a caret blink
// costs layout work in proportion to the length of the block it touches, and a repaint draws
// every visible block whole. A line longer than kChunkMax UTF-16 units is therefore held as
// several blocks (chunks, ChunkMap.h), each shown as a line of its own: such a line appears
// wrapped at its chunk ends (after a space where one is near), shorter lines never wrap. Every
// block after the first of its line carries the continuation mark in its block format; the
// separator before it is no character of the text. All positions of this class's interface are
// positions in the text (chunk separators left out); GetText, copy and the change notifications
// leave the separators out; Home and End go to the ends of the whole line.
//
// Marks (TextMarks.h): stretches of the text underlined as a spell checker underlines a word, in
// a colour that stands out against the pane's background in light and dark palettes; the text
// itself does not change. They move with every edit of the text (an edit inside one shrinks it;
// the owner sets them right afterwards); only the marks in view are drawn, over the text, so
// that thousands of them cost a repaint no more than the few in view.

#include <QColor>
#include <QPlainTextEdit>
#include <QTextLayout>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "CView.h"
#include "ChunkMap.h"
#include "TextBridge.h"
#include "TextMarks.h"

// The span of a text changed since it was last looked at, in positions of the current text.
struct ChangedSpan {
    bool changed = false;
    int from = 0;
    int to = 0;
    // Widens the span by a change that replaced removed units at position by added ones.
    void Note(int position, int removed, int added);
};

class CEditView : public QPlainTextEdit, public CView {
public:
    static constexpr int kChunkMax = ChunkMap::kChunkMax;
    static constexpr int kChunkMin = ChunkMap::kChunkMin;
    // The framework's limit on the user's input: 0xFFFFF bytes.
    static constexpr qint64 kDefaultLimit = 1048575;
    // The number of bytes a save would write for a control text.
    using EncodedLengthFn = std::function<qint64(QStringView text, LineEnd style)>;

    CEditView();
    ~CEditView() override;

    // The whole control text (toRawText, chunk separators left out), and its replacement by the
    // program: no change notification, no modified flag, the undo history starts afresh.
    QString GetText() const;
    void SetText(const QString& controlText);
    // The length of the control text, a part of it, and the part the selection covers.
    int TextLength() const;
    QString GetTextRange(int from, int to) const;
    QString GetSelectedText() const;
    // Text positions <-> positions of the document (QTextCursor's). A text position at a chunk
    // end stands for two document positions: the end of one block and the start of the next.
    int TextPosition(int documentPosition) const { return m_chunks.TextPosition(documentPosition); }
    int DocumentPosition(int textPosition, bool atChunkEnd = false) const {
        return m_chunks.DocumentPosition(textPosition, atChunkEnd);
    }
    // The caret (and the anchor of the selection) in text positions.
    int CaretPosition() const { return TextPosition(textCursor().position()); }
    void SetCaret(int position, int anchor = -1);
    // Lines of the text (0 the first): line breaks alone end them.
    int LineCount() const;
    int LineFromPosition(int position) const;
    int LineStart(int line) const;
    // The block number of the line's first chunk and the number of its chunks.
    std::pair<int, int> LineBlocks(int line) const;

    // Replaces the control text between the positions from and to (to >= from) by text, as the
    // program's own edit: no change notification, no modified flag, the caret and selection
    // moving with the text around them. Not the user's edit: on a view whose undo history is on,
    // it becomes an undo step.
    void ReplaceText(int from, int to, const QString& controlText);
    // The same replacement as the user's edit (Replace in a find bar): one undo step, one update
    // and one change notification; the caret after the new text. The caller keeps the limit.
    void ReplaceAsEdit(int from, int to, const QString& controlText);
    // The text in the view's line-end style, as Shift-JIS bytes or as Unicode.
    std::string GetCp932Text(std::size_t* unrepresentable = nullptr) const;
    void SetCp932Text(std::string_view bytes);
    std::u16string GetUnicodeText() const;
    void SetUnicodeText(std::u16string_view text);

    LineEnd GetLineEnd() const { return m_lineEnd; }
    void SetLineEnd(LineEnd style) {
        m_lineEnd = style;
        m_nLengthBound = -1;
    }

    // The user's input never makes EncodedLength(text) exceed the limit: typed characters,
    // input-method commits and pastes beyond it are dropped or cut to fit.
    void SetLimitText(qint64 limit) { m_nLimit = limit; }
    qint64 GetLimitText() const { return m_nLimit; }
    // How bytes are counted; CP932 unless the document's encoding says otherwise.
    void SetEncodedLengthFn(EncodedLengthFn fn) {
        m_fnEncodedLength = std::move(fn);
        m_nLengthBound = -1;
    }
    qint64 EncodedLength(QStringView text) const;

    // The marks, ascending and apart (an edit may leave two touching until they are replaced).
    const std::vector<TextMark>& Marks() const { return m_marks.All(); }
    // Makes marks (ascending, within [from, to)) the marks of the text between from and to. A
    // mark that reaches beyond from or to keeps its part outside; marks that touch become one.
    // Only the blocks in view whose marks changed are repainted.
    void ReplaceMarks(int from, int to, const std::vector<TextMark>& marks);
    // Selects the first mark after the selection's start (forward) or the last one before it,
    // wrapping round the text's end, the caret at the mark's end; false when there is none.
    bool SelectMark(bool forward);
    // Whether the marks are drawn (they are kept and moved either way).
    bool MarksShown() const { return m_bMarksShown; }
    void ShowMarks(bool shown);
    // The colour of the marks' underline on a background: dark red on a light one, light red on
    // a dark one.
    static QColor MarkColor(const QColor& background);
    // The background the pane's text stands on, in the palette in force.
    QColor TextBackground() const;

    // A pane of a splitter may be made as low as 0 pixels; the scroll area's own hint (about
    // 70 pixels) would keep the neighbouring pane from its height in a low window.
    QSize minimumSizeHint() const override;

protected:
    // Every change the user makes: first the update notification, then the change notification
    // (which marks the document modified). Failures are reported, not propagated.
    virtual void OnEditUpdate() {}
    virtual void OnEditChange();
    // Every change of the text, whoever makes it, in text positions: removed units at position
    // replaced by added ones (changes of the chunks alone raise none). Called while the document
    // changes: it must not change the document.
    virtual void OnTextChange(int /*position*/, int /*removed*/, int /*added*/) {}

    void OnEditUndo();
    void OnEditRedo();
    void OnEditSelectAll();
    void OnEditCut();
    void OnEditCopy();
    void OnEditPaste();
    void OnUpdateEditUndo(CCmdUI* pCmdUI);
    void OnUpdateEditRedo(CCmdUI* pCmdUI);
    void OnUpdateEditSelectAll(CCmdUI* pCmdUI);
    void OnUpdateNeedSel(CCmdUI* pCmdUI);
    void OnUpdateEditPaste(CCmdUI* pCmdUI);

    bool event(QEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    void inputMethodEvent(QInputMethodEvent* e) override;
    void insertFromMimeData(const QMimeData* source) override;
    QMimeData* createMimeDataFromSelection() const override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void changeEvent(QEvent* e) override;
    void paintEvent(QPaintEvent* e) override;

private:
    // Draws the underline of the marks in view within area (viewport coordinates).
    void PaintMarks(const QRect& area);
    // Repaints the blocks in view that hold a part of the marks.
    void UpdateInView(const std::vector<TextMark>& marks);
    void OnTextChanged();
    void OnContentsChange(int position, int removed, int added);
    void UpdateLengthBound(int position, int removed, int added);
    // Gives the block at m_nFormatFix back the kind (line or continuation) of its start.
    void FixFormat();
    // The keys that act otherwise at chunk ends (Home, End, Backspace, Delete, Left, Right);
    // true when the key was handled here.
    bool KeyAcrossChunks(QKeyEvent* e);
    // Splits the blocks of the changed span longer than kChunkMax and merges chunks shorter
    // than kChunkMin with a neighbour, as a part of the last undo step. No notification.
    void Rechunk();
    // The text of the document between two document positions, chunk separators left out.
    QString DocumentText(int from, int to) const;
    // Inserts control text at the cursor, long lines already cut into chunks.
    void InsertChunked(QTextCursor& cursor, QStringView text) const;
    // The user's insertion of control text in place of the selection, as one undo step.
    void InsertAtCaret(const QString& controlText);
    void UpdateTabStops();
    // Removes the selection as one undo step of its own (Qt would merge it with the typing
    // next to it).
    void RemoveSelectionAsStep();
    // How much of text fits in place of the selection; text cut at a character boundary.
    QString FitToLimit(const QString& text) const;
    // EncodedLength of a piece of the text, less what a whole text counts once (a byte-order
    // mark).
    qint64 ByteCount(QStringView text) const;

    LineEnd m_lineEnd = LineEnd::CrLf;
    qint64 m_nLimit = kDefaultLimit;
    EncodedLengthFn m_fnEncodedLength;
    bool m_bSettingText = false;
    bool m_bRebuilding = false;  // SetText: m_chunks is set when the document is complete
    bool m_bFixingFormat = false;
    // The document position of a block whose format a removal changed, or -1.
    int m_nFormatFix = -1;
    // At least EncodedLength of the whole text, or -1 when unknown: kept up to date from the
    // document's changes, so that input far from the limit costs no count of the whole text.
    mutable qint64 m_nLengthBound = -1;
    // m_nLengthBound is the exact count: counted whole, and only insertions since.
    mutable bool m_bLengthExact = false;
    // Where continuation blocks start in the document.
    ChunkMap m_chunks;
    // The text changed since the last Rechunk.
    ChangedSpan m_unchunked;
    TextMarks m_marks;
    bool m_bMarksShown = true;
    // The underline that PaintMarks draws, made for the font and colour in force.
    std::unique_ptr<QTextLayout> m_markLayout;
    QColor m_markLayoutColor;
    QFont m_markLayoutFont;
};
