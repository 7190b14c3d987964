#pragma once
// The hiragana viewer, the lower pane: read-only, shows the converted text that the romaji
// editor hands it. The user can scroll, select and copy; typing, Cut, Paste and Undo change
// nothing, and the program's updates leave no undo history.

#include "CEditView.h"
#include "CObject.h"
#include "CString.h"

#include <string_view>

class CKotoamiView : public CEditView {
    DECLARE_DYNCREATE(CKotoamiView)

public:
    CKotoamiView();
    ~CKotoamiView() override;

    // Makes the converted text (with the characters behind its stand-ins) the whole text.
    void SetHiragana(const kotoami::CString& text, std::u32string_view standIns = {});
};

extern CKotoamiView* g_pKotoamiView;
