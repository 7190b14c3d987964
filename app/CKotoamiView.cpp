#include "CKotoamiView.h"

CKotoamiView* g_pKotoamiView = nullptr;

IMPLEMENT_DYNCREATE(CKotoamiView)

CKotoamiView::CKotoamiView() {
    g_pKotoamiView = this;
    setReadOnly(true);
    // Read-only text stays selectable with the keyboard as well as the mouse.
    setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    document()->setUndoRedoEnabled(false);
}

CKotoamiView::~CKotoamiView() = default;

void CKotoamiView::SetHiragana(const kotoami::CString& text, std::u32string_view standIns) {
    SetText(ControlTextFromEngine(text.View(), standIns));
}
