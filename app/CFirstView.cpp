#include "CFirstView.h"

#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "HiraganaExport.h"
#include "Converter.h"

CFirstView* g_pFirstView = nullptr;

IMPLEMENT_DYNCREATE(CFirstView)

CFirstView::CFirstView() { g_pFirstView = this; }

CFirstView::~CFirstView() = default;

void CFirstView::RefreshHiragana() {
    kotoami::EngineText text = EngineTextFromControlText(GetText());
    m_strText = kotoami::CString(std::move(text.bytes));
    m_strStandIns = std::move(text.standIns);
    kotoami::ConvertRules rules;
    rules.nulIsBoundary = true;  // a 0 byte splits the text; each side converts on its own
    kotoami::ConvertText(m_strText, kotoami::g_nWordChk, rules);
    if (g_pKotoamiView) g_pKotoamiView->SetHiragana(m_strText, m_strStandIns);
}

void CFirstView::SaveHiragana() {
    if (auto* doc = dynamic_cast<CKotoamiDoc*>(GetDocument()))
        SaveHiraganaFile(window(), m_strText, m_strStandIns, *doc);
}

void CFirstView::OnUpdate(CView*, long, CObject*) { RefreshHiragana(); }

void CFirstView::OnEditUpdate() { RefreshHiragana(); }
