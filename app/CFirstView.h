#pragma once
// The romaji editor, the upper pane. Each change of its text is converted as it is typed: only
// the segments of the text that the edit reached are converted again (LiveConversion.h), and
// the hiragana viewer replaces only the part of its text that changed. m_strText keeps the whole
// converted text, which the viewer shows and the hiragana export writes.

#include <functional>
#include <string>
#include <utility>

#include "CEditView.h"
#include "CObject.h"
#include "CString.h"
#include "LiveConversion.h"

class CFirstView : public CEditView {
    DECLARE_DYNCREATE(CFirstView)

public:
    CFirstView();
    ~CFirstView() override;

    // Convert the whole text under g_nWordChk and show the result in the viewer. After the
    // user's edits only the part of the text that the edit reached is converted again, and the
    // viewer replaces only the part of its text that changed.
    void RefreshHiragana();
    // Called after each refresh, once both panes show the conversion and their marks (the frame
    // counts the marks in its status bar); an empty function calls nothing.
    void SetRefreshedFn(std::function<void()> fn) { m_fnRefreshed = std::move(fn); }
    // The export of the converted text (ID_FILE_SAVE_HIRAGANA).
    void SaveHiragana();

    void OnUpdate(CView* pSender, long lHint, CObject* pHint) override;

    // Where the panes' texts correspond (CLiveConversion::EditorPosition and ViewerPosition);
    // the position itself, kept within the other text, while the viewer shows no conversion.
    int EditorPositionOf(int viewerPosition) const;
    int ViewerPositionOf(int editorPosition, bool end) const;

    // The converted text (CP932; characters CP932 cannot hold as 0xFF stand-ins) and the
    // characters behind its stand-ins, in order.
    kotoami::CString m_strText;
    std::u32string m_strStandIns;

protected:
    void OnEditUpdate() override;
    // Widens the span of the text changed since the last refresh.
    void OnTextChange(int position, int removed, int added) override;

private:
    CLiveConversion m_live;
    ChangedSpan m_changed;  // since the last refresh
    std::function<void()> m_fnRefreshed;
};

extern CFirstView* g_pFirstView;
