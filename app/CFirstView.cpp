#include "CFirstView.h"

#include <QTextDocument>
#include <algorithm>
#include <utility>

#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "Converter.h"
#include "HiraganaExport.h"

CFirstView* g_pFirstView = nullptr;

IMPLEMENT_DYNCREATE(CFirstView)

CFirstView::CFirstView() {
    g_pFirstView = this;
    connect(document(), &QTextDocument::contentsChange, this,
            [this](int position, int removed, int added) { NoteChange(position, removed, added); });
}

CFirstView::~CFirstView() = default;

void CFirstView::NoteChange(int position, int removed, int added) {
    if (!m_bChanged) {
        m_bChanged = true;
        m_nChangedFrom = position;
        m_nChangedTo = position + added;
        return;
    }
    // The span's end moves with the text after the change, or ends with the inserted text.
    const int end =
        m_nChangedTo >= position + removed ? m_nChangedTo + added - removed : position + added;
    m_nChangedFrom = std::min(m_nChangedFrom, position);
    m_nChangedTo = std::max(end, position + added);
}

void CFirstView::RefreshHiragana() {
    const bool changed = std::exchange(m_bChanged, false);
    try {
        CLiveConversion::ViewerEdit edit;
        const bool updated = changed && m_live.WordChk() == g_nWordChk &&
                             m_live.Update(*document(), m_nChangedFrom, m_nChangedTo, m_strText,
                                           m_strStandIns, edit);
        if (!updated || !g_pKotoamiView ||
            !g_pKotoamiView->ShowEdit(edit.from, edit.to, edit.text)) {
            QString shown;
            m_live.Convert(*document(), g_nWordChk, m_strText, m_strStandIns, shown);
            if (g_pKotoamiView) g_pKotoamiView->ShowText(shown);
        }
    } catch (...) {
        // The viewer may not hold what the segments say: the next refresh starts afresh.
        m_live.Invalidate();
        throw;
    }
    // The conversion keeps every line break, so the lines of both panes correspond.
    if (g_pKotoamiView) g_pKotoamiView->EnsureLineVisible(textCursor().blockNumber());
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
