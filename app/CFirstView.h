#pragma once
// The romaji editor, the upper pane: every change of its text is converted as a whole and the
// result replaces the text of the hiragana viewer. m_strText keeps the last converted text,
// which the viewer shows and the hiragana export writes.

#include "CEditView.h"
#include "CObject.h"
#include "CString.h"

#include <string>

class CFirstView : public CEditView {
    DECLARE_DYNCREATE(CFirstView)

public:
    CFirstView();
    ~CFirstView() override;

    // Fetch the whole text, convert it under g_nWordChk, hand a copy to the viewer.
    void RefreshHiragana();
    // The export of the converted text (ID_FILE_SAVE_HIRAGANA).
    void SaveHiragana();

    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;

    // The converted text (CP932; characters CP932 cannot hold as 0xFF stand-ins) and the
    // characters behind its stand-ins, in order.
    kotoami::CString m_strText;
    std::u32string m_strStandIns;

protected:
    void OnEditUpdate() override;
};

extern CFirstView* g_pFirstView;
