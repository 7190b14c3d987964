/*
 * Turns each edit of the romaji text into an update of the hiragana viewer. OnTextChange gathers
 * the span of the edits and OnEditUpdate runs RefreshHiragana, which uses that span to convert a
 * part of the text, or else converts the whole, then hands text and marks to the panes. OnUpdate
 * is the path for a replaced text.
 */
#include "CFirstView.h"

#include <algorithm>
#include <utility>

#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "Converter.h"
#include "HiraganaExport.h"
#include "WordChk.h"

CFirstView* g_pFirstView = nullptr;

IMPLEMENT_DYNCREATE(CFirstView)

CFirstView::CFirstView() { g_pFirstView = this; }

CFirstView::~CFirstView() = default;

void CFirstView::OnTextChange(int position, int removed, int added) {
    m_changed.Note(position, removed, added);
}

void CFirstView::RefreshHiragana() {
    // The span is taken and emptied in one step, so a refresh that throws leaves none behind; the
    // Invalidate below makes up for it.
    const ChangedSpan changed = std::exchange(m_changed, {});
    try {
        CLiveConversion::ViewerEdit edit;
        CLiveConversion::MarksEdit marks;
        // A part can be converted only after a noted edit and under the same option as the last
        // time. Toggling the word check notes no edit, so it converts the whole text.
        const bool updated =
            changed.changed && m_live.WordChk() == g_nWordChk &&
            m_live.Update(*this, changed.from, changed.to, m_strText, m_strStandIns, edit, marks);
        if (!updated || !g_pKotoamiView ||
            !g_pKotoamiView->ShowEdit(edit.from, edit.to, edit.text)) {
            QString shown;
            m_live.Convert(*this, g_nWordChk, m_strText, m_strStandIns, shown, marks);
            if (g_pKotoamiView) g_pKotoamiView->ShowText(shown);
        }
        ReplaceMarks(marks.editorFrom, marks.editorTo, marks.editor);
        if (g_pKotoamiView)
            g_pKotoamiView->ReplaceMarks(marks.viewerFrom, marks.viewerTo, marks.viewer);
    } catch (...) {
        // The viewer may not hold what the segments say: the next refresh starts afresh.
        m_live.Invalidate();
        throw;
    }
    if (m_fnRefreshed) m_fnRefreshed();
}

int CFirstView::EditorPositionOf(int viewerPosition) const {
    const int position = m_live.EditorPosition(*this, viewerPosition);
    // A negative position means no counterpart: with 10 characters here, viewer position 14 then
    // gives 10.
    return position >= 0 ? position : std::clamp(viewerPosition, 0, TextLength());
}

int CFirstView::ViewerPositionOf(int editorPosition, bool end) const {
    const int position = m_live.ViewerPosition(*this, editorPosition, end);
    const int length = g_pKotoamiView ? g_pKotoamiView->TextLength() : 0;
    return position >= 0 ? std::min(position, length) : std::clamp(editorPosition, 0, length);
}

void CFirstView::SaveHiragana() {
    if (auto* doc = dynamic_cast<CKotoamiDoc*>(GetDocument()))
        SaveHiraganaFile(window(), m_strText, m_strStandIns, *doc);
}

void CFirstView::OnUpdate(CView*, long, CObject*) {
    m_live.Invalidate();  // a new text: convert it whole
    RefreshHiragana();
}

void CFirstView::OnEditUpdate() { RefreshHiragana(); }
