#include "CKotoamiView.h"

#include <QScrollBar>
#include <algorithm>
#include <cstring>

CKotoamiView* g_pKotoamiView = nullptr;

IMPLEMENT_DYNCREATE(CKotoamiView)

namespace {

// The length of the common prefix of a and b, in UTF-16 units.
qsizetype CommonPrefix(const QChar* a, const QChar* b, qsizetype n) {
    // Whole chunks by memcmp first: most of a long text is equal.
    constexpr qsizetype kChunk = 256;
    qsizetype i = 0;
    while (i + kChunk <= n && std::memcmp(a + i, b + i, kChunk * sizeof(QChar)) == 0) i += kChunk;
    while (i < n && a[i] == b[i]) ++i;
    return i;
}

// The length of the common suffix of a[0..na) and b[0..nb), at most limit units.
qsizetype CommonSuffix(const QChar* a, qsizetype na, const QChar* b, qsizetype nb,
                       qsizetype limit) {
    constexpr qsizetype kChunk = 256;
    qsizetype i = 0;
    while (i + kChunk <= limit &&
           std::memcmp(a + na - i - kChunk, b + nb - i - kChunk, kChunk * sizeof(QChar)) == 0)
        i += kChunk;
    while (i < limit && a[na - i - 1] == b[nb - i - 1]) ++i;
    return i;
}

}  // namespace

CKotoamiView::CKotoamiView() {
    g_pKotoamiView = this;
    setReadOnly(true);
    // It looks read-only in any palette, light or dark: the window's colour behind the text
    // instead of the editable base colour, taken from the palette in force, never a fixed one.
    viewport()->setBackgroundRole(QPalette::Window);
    // Read-only text stays selectable with the keyboard as well as the mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false);
}

void CKotoamiView::OnTextChange(int, int, int) {
    if (!m_bShowing) m_bShownValid = false;
}

CKotoamiView::~CKotoamiView() = default;

void CKotoamiView::keyPressEvent(QKeyEvent* e) {
    const int top = verticalScrollBar()->value();
    CEditView::keyPressEvent(e);
    if (verticalScrollBar()->value() != top && m_fnScrolledByKey) m_fnScrolledByKey();
}

void CKotoamiView::SetHiragana(const kotoami::CString& text, std::u32string_view standIns) {
    ShowText(ControlTextFromEngine(text.View(), standIns));
}

void CKotoamiView::ShowText(const QString& controlText) {
    if (!m_bShownValid) {
        m_strShown = GetText();
        m_bShownValid = true;
    }
    Replace(0, static_cast<int>(m_strShown.size()), controlText);
}

bool CKotoamiView::ShowEdit(int from, int to, const QString& text) {
    if (!m_bShownValid || from < 0 || from > to || to > m_strShown.size()) return false;
    Replace(from, to, text);
    return true;
}

void CKotoamiView::Replace(int from, int to, const QString& text) {
    // Only what differs is replaced: the layout work is that of the changed lines, and the
    // selection stays on the text around the change.
    const qsizetype oldSize = to - from;
    const qsizetype newSize = text.size();
    const QChar* oldText = m_strShown.constData() + from;
    const QChar* newText = text.constData();
    qsizetype prefix = CommonPrefix(oldText, newText, std::min(oldSize, newSize));
    if (prefix == oldSize && prefix == newSize) return;
    // Never cut between the halves of a surrogate pair.
    if (prefix > 0 && oldText[prefix - 1].isHighSurrogate()) --prefix;
    qsizetype suffix =
        CommonSuffix(oldText, oldSize, newText, newSize, std::min(oldSize, newSize) - prefix);
    if (suffix > 0 && oldText[oldSize - suffix].isLowSurrogate()) --suffix;

    QScrollBar* vbar = verticalScrollBar();
    QScrollBar* hbar = horizontalScrollBar();
    const int top = vbar->value();
    const int left = hbar->value();
    const QString middle = text.mid(prefix, newSize - suffix - prefix);
    m_bShownValid = false;  // until the document holds the new text
    {
        struct Showing {
            bool& flag;
            ~Showing() { flag = false; }
        } showing{m_bShowing = true};
        ReplaceText(from + static_cast<int>(prefix), to - static_cast<int>(suffix), middle);
        vbar->setValue(top);
        hbar->setValue(left);
    }
    if (from == 0 && to == m_strShown.size())
        m_strShown = text;
    else
        m_strShown.replace(from + prefix, oldSize - suffix - prefix, middle);
    m_bShownValid = true;
}
