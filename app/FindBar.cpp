/*
 * Searches the romaji editor or the hiragana viewer for a typed string and replaces matches in the
 * editor, whole results being measured against its input limit before any edit. Typing, the
 * buttons, Enter and outside callers all end in Search, Replace or ReplaceAll, which work on a
 * copy of the pane's text and hand positions back to the view. Which pane is meant is not stored:
 * Target derives it anew from m_bReplacing and the frame's active view, so Open sets that flag
 * before anything else. Outcomes are reported through the note, and a selected match also through
 * the Found signal.
 */
#include "FindBar.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>

#include "CFirstView.h"
#include "CFrameWnd.h"
#include "TextBridge.h"

// Builds both rows once; Open later only shows or hides the replace row, whose widgets are
// children of m_pReplaceRow so that they go together. The bar starts hidden.
CFindBar::CFindBar(CFrameWnd& frame, CFirstView& editor, CEditView& viewer, QWidget* parent)
    : QWidget(parent), m_frame(frame), m_editor(editor), m_viewer(viewer) {
    setObjectName(QStringLiteral("FindBar"));
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(4, 2, 4, 2);
    rows->setSpacing(2);

    auto* findRow = new QHBoxLayout;
    m_pFindLabel = new QLabel(this);
    m_pFind = new QLineEdit(this);
    m_pFind->setObjectName(QStringLiteral("FindText"));
    m_pFind->setClearButtonEnabled(true);
    m_pFindLabel->setBuddy(m_pFind);
    m_pPrevious = new QPushButton(tr("前へ"), this);
    m_pNext = new QPushButton(tr("次へ"), this);
    m_pMatchCase = new QCheckBox(tr("大文字と小文字を区別する"), this);
    m_pMatchCase->setObjectName(QStringLiteral("MatchCase"));
    m_pNote = new QLabel(this);
    m_pNote->setObjectName(QStringLiteral("FindNote"));
    auto* close = new QToolButton(this);
    close->setObjectName(QStringLiteral("CloseFindBar"));
    close->setAutoRaise(true);
    close->setIcon(style()->standardIcon(QStyle::SP_TitleBarCloseButton));
    close->setToolTip(tr("閉じる (Esc)"));
    findRow->addWidget(m_pFindLabel);
    findRow->addWidget(m_pFind, 2);
    findRow->addWidget(m_pPrevious);
    findRow->addWidget(m_pNext);
    findRow->addWidget(m_pMatchCase);
    findRow->addWidget(m_pNote, 1);
    findRow->addWidget(close);
    rows->addLayout(findRow);

    m_pReplaceRow = new QWidget(this);
    auto* replaceRow = new QHBoxLayout(m_pReplaceRow);
    replaceRow->setContentsMargins(0, 0, 0, 0);
    auto* replaceLabel = new QLabel(tr("置換後:"), m_pReplaceRow);
    m_pReplace = new QLineEdit(m_pReplaceRow);
    m_pReplace->setObjectName(QStringLiteral("ReplaceText"));
    replaceLabel->setBuddy(m_pReplace);
    m_pReplaceOne = new QPushButton(tr("置換"), m_pReplaceRow);
    m_pReplaceAll = new QPushButton(tr("すべて置換"), m_pReplaceRow);
    replaceRow->addWidget(replaceLabel);
    replaceRow->addWidget(m_pReplace, 2);
    replaceRow->addWidget(m_pReplaceOne);
    replaceRow->addWidget(m_pReplaceAll);
    replaceRow->addStretch(1);
    rows->addWidget(m_pReplaceRow);

    // textEdited fires for the user's typing but not for setText, so the text Open puts in the
    // field starts no search. Searching from the selection's start lets a match grow: with "k"
    // selected at 0 to 1 in "kaka", typing "ka" selects 0 to 2 rather than jumping to 2.
    connect(m_pFind, &QLineEdit::textEdited, this, [this] { Search(true, true); });
    connect(m_pPrevious, &QPushButton::clicked, this, [this] { FindNext(false); });
    connect(m_pNext, &QPushButton::clicked, this, [this] { FindNext(true); });
    connect(m_pReplaceOne, &QPushButton::clicked, this, [this] { Replace(); });
    connect(m_pReplaceAll, &QPushButton::clicked, this, [this] { ReplaceAll(); });
    connect(close, &QToolButton::clicked, this, [this] { Close(); });
    // The filter sees Enter and Escape before the line edits do; see eventFilter.
    m_pFind->installEventFilter(this);
    m_pReplace->installEventFilter(this);
    UpdateLabels();
    hide();
}

// The editor is the fallback: it is chosen while replacing and whenever the active view is not the
// viewer, including when there is none.
CEditView& CFindBar::Target() const {
    if (!m_bReplacing && m_frame.GetActiveView() == static_cast<const CView*>(&m_viewer))
        return m_viewer;
    return m_editor;
}

// Depends on Target, so it has to run again after the mode or the active pane changes; Open and
// Search both do so.
void CFindBar::UpdateLabels() {
    m_pFindLabel->setText(&Target() == &m_viewer ? tr("ひらがなを検索:") : tr("検索:"));
}

void CFindBar::Open(bool replace) {
    m_bReplacing = replace;
    m_pReplaceRow->setVisible(replace);
    // Read after m_bReplacing is set, so that opening for Replace takes the editor's selection
    // even if the viewer was active. With no selection, or one across lines, the field keeps its
    // earlier text.
    const QString selected = Target().GetSelectedText();
    if (!selected.isEmpty() && !selected.contains(QChar(kLineBreak))) m_pFind->setText(selected);
    UpdateLabels();
    SetNote({});
    show();
    m_pFind->setFocus(Qt::ShortcutFocusReason);
    m_pFind->selectAll();
}

void CFindBar::Close() {
    // Taken before the bar is hidden, so the pane that was being searched is the one that becomes
    // active again.
    CEditView& target = Target();
    hide();
    SetNote({});
    m_frame.SetActiveView(&target);
}

bool CFindBar::FindNext(bool forward) {
    if (m_pFind->text().isEmpty()) {
        // Keeps the replace row only if the bar is already showing it; a hidden bar opens for
        // finding alone.
        Open(m_bReplacing && isVisible());
        return false;
    }
    return Search(forward, false);
}

// Selects the match and emits Found on success. An empty needle clears the note and leaves the
// selection alone, as does a failed search, which sets a warning.
bool CFindBar::Search(bool forward, bool fromSelectionStart) {
    UpdateLabels();
    const QString needle = m_pFind->text();
    if (needle.isEmpty()) {
        SetNote({});
        return false;
    }
    CEditView& view = Target();
    const Qt::CaseSensitivity cs =
        m_pMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString text = view.GetText();
    const QTextCursor cursor = view.textCursor();
    // Cursor positions are converted to positions in the string from GetText, which is what
    // indexOf counts in.
    const qsizetype start = view.TextPosition(cursor.selectionStart());
    const qsizetype end = view.TextPosition(cursor.selectionEnd());
    const qsizetype n = needle.size();
    qsizetype at = -1;
    bool wrapped = false;
    if (forward) {
        at = text.indexOf(needle, fromSelectionStart ? start : end, cs);
        if (at < 0) {
            // The second pass covers the whole text, not just the part before the selection, so a
            // sole match that is already selected is found again and reported as wrapped.
            at = text.indexOf(needle, 0, cs);
            wrapped = at >= 0;
        }
    } else {
        // A negative start would count from the end.
        if (start - n >= 0) at = text.lastIndexOf(needle, start - n, cs);
        // The latest place a match can begin is size - n. In "kaka" with "ka" selected at 2 to 4,
        // the pass above starts at 0 and finds 0; from 0 to 2 its start would be -2, so it is
        // skipped and this one finds 2. The size test keeps this start from being negative too.
        if (at < 0 && text.size() >= n) {
            at = text.lastIndexOf(needle, text.size() - n, cs);
            wrapped = at >= 0;
        }
    }
    if (at < 0) {
        SetNote(tr("見つかりません。"), true);
        return false;
    }
    view.SetCaret(static_cast<int>(at + n), static_cast<int>(at));
    view.ensureCursorVisible();
    if (wrapped)
        SetNote(forward ? tr("末尾まで検索したので、先頭から続けました。")
                        : tr("先頭まで検索したので、末尾から続けました。"));
    else
        SetNote({});
    emit Found(&view);
    return true;
}

// Replaces only when the selection already equals the needle under the current case setting, then
// moves to the next match. With something else selected, the first call just finds a match and the
// next one replaces it.
void CFindBar::Replace() {
    const QString needle = m_pFind->text();
    if (!m_bReplacing || needle.isEmpty()) return;
    const Qt::CaseSensitivity cs =
        m_pMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString selected = m_editor.GetSelectedText();
    if (!selected.isEmpty() && selected.compare(needle, cs) == 0) {
        const QString with = m_pReplace->text();
        // The size the text would have, in encoded bytes rather than characters: with a limit of
        // 100, a text of 99 bytes, 2 selected and 4 to insert gives 101 and is refused. The
        // selection then stays where it is.
        const qint64 length = m_editor.EncodedLength(m_editor.GetText()) -
                              m_editor.EncodedLength(selected) + m_editor.EncodedLength(with);
        if (length > m_editor.GetLimitText()) {
            SetNote(tr("置換するとテキストが %1 バイトの上限を超えるため、置換しませんでした。")
                        .arg(m_editor.GetLimitText()),
                    true);
            return;
        }
        const QTextCursor cursor = m_editor.textCursor();
        m_editor.ReplaceAsEdit(m_editor.TextPosition(cursor.selectionStart()),
                               m_editor.TextPosition(cursor.selectionEnd()), with);
    }
    Search(true, false);
}

void CFindBar::ReplaceAll() {
    const QString needle = m_pFind->text();
    if (!m_bReplacing || needle.isEmpty()) return;
    const Qt::CaseSensitivity cs =
        m_pMatchCase->isChecked() ? Qt::CaseSensitive : Qt::CaseInsensitive;
    const QString with = m_pReplace->text();
    const QString text = m_editor.GetText();
    const qsizetype n = needle.size();
    // The text from the first match to the end of the last, replaced: one edit.
    QString replaced;
    qsizetype first = -1, last = 0, count = 0;
    // Matches are sought in the original text, resuming after each one, so inserted text is never
    // searched and replacing "a" with "aa" ends. In "xaba", "a" to "oo" gives first 1 and last 4,
    // with "oo", the "b" between and "oo" collected as "ooboo"; the result is "xooboo".
    for (qsizetype at = text.indexOf(needle, 0, cs); at >= 0;
         at = text.indexOf(needle, at + n, cs)) {
        if (first < 0)
            first = at;
        else
            replaced.append(QStringView(text).mid(last, at - last));
        replaced.append(with);
        last = at + n;
        ++count;
    }
    if (count == 0) {
        SetNote(tr("見つかりません。"), true);
        return;
    }
    // The untouched head and tail are counted with the new middle, so the limit is checked before
    // the editor changes.
    const qint64 length = m_editor.EncodedLength(QStringView(text).left(first)) +
                          m_editor.EncodedLength(replaced) +
                          m_editor.EncodedLength(QStringView(text).mid(last));
    if (length > m_editor.GetLimitText()) {
        SetNote(tr("すべて置換するとテキストが %1 バイトの上限を超えるため、置換しませんでした。")
                    .arg(m_editor.GetLimitText()),
                true);
        return;
    }
    m_editor.ReplaceAsEdit(static_cast<int>(first), static_cast<int>(last), replaced);
    SetNote(tr("%L1 か所を置換しました。").arg(count));
}

QString CFindBar::Note() const { return m_pNote->text(); }

void CFindBar::SetNote(const QString& note, bool warning) {
    m_pNote->setText(note);
    // Starts from the parent's palette each time, so a plain note after a warning loses the
    // warning colour.
    QPalette palette = m_pNote->parentWidget()->palette();
    if (warning)
        palette.setColor(QPalette::WindowText,
                         CEditView::MarkColor(palette.color(QPalette::Window)));
    m_pNote->setPalette(palette);
}

// Enter in the replace field replaces; in the find field it goes forward, or backward with Shift.
// Returning true keeps the handled key from the field and its parents; other keys go on as usual.
bool CFindBar::eventFilter(QObject* watched, QEvent* e) {
    if (e->type() == QEvent::KeyPress && (watched == m_pFind || watched == m_pReplace)) {
        const auto* ke = static_cast<QKeyEvent*>(e);
        if (ke->key() == Qt::Key_Escape) {
            Close();
            return true;
        }
        if (ke->key() == Qt::Key_Return || ke->key() == Qt::Key_Enter) {
            if (watched == m_pReplace)
                Replace();
            else
                FindNext(!(ke->modifiers() & Qt::ShiftModifier));
            return true;
        }
    }
    return QWidget::eventFilter(watched, e);
}
