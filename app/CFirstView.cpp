#include "CFirstView.h"

#include "CKotoamiView.h"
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

// TODO(files): call the hiragana export once app/HiraganaExport provides it.
void CFirstView::SaveHiragana() {}

void CFirstView::OnUpdate(CView*, long, CObject*) { RefreshHiragana(); }

void CFirstView::OnEditUpdate() { RefreshHiragana(); }
