#pragma once
// The main window: a static splitter with the romaji editor above (100 pixels at first) and the
// hiragana viewer below; owner of the word-check option, which it loads when constructed,
// toggles from the Settings menu, stores at once and applies at once.

#include "CFrameWnd.h"
#include "CObject.h"
#include "CSplitterWnd.h"

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    CSplitterWnd& GetSplitter() { return m_wndSplitter; }

    // The session manager's quit request: the save-changes question; false keeps the session
    // from ending.
    bool OnQueryEndSession();

protected:
    bool OnCreateClient(CCreateContext* pContext) override;

    void OnFileSaveHiragana();
    void OnWordChk();
    void OnUpdateWordChk(CCmdUI* pCmdUI);

    CSplitterWnd m_wndSplitter;
};

// The word-check option: 1 selects word-check mode of the conversion (Converter.h), every other
// value whole-text mode. The frame loads it from the profile when it is constructed; every
// conversion of the window reads it.
extern int g_nWordChk;

// Where the option lives in the profile.
inline constexpr const char* kSettingsSection = "Kotoami_Settings";
inline constexpr const char* kWordChkEntry = "WordChk";
