#pragma once
// The main window: a static splitter with the romaji editor above (100 pixels at first) and the
// hiragana viewer below, and a small status bar under them with the document's encoding and line
// ends, each a button that opens a menu to change them, and on its left the number of words
// marked as unconverted; owner of the word-check option and of the option that shows those marks,
// which it loads when constructed, toggles from the Settings menu, stores at once and applies at
// once. Edit > Next/Previous Unconverted Word take the editor's caret from mark to mark, the
// word selected in both panes. Under the panes, the find bar (FindBar.h); the panes kept together
// as one view (PaneFollower.h).
// The window's geometry (size, position, maximised state) and the split are stored when the
// window closes and come back at the next start.

#include <functional>

#include "CFrameWnd.h"
#include "CObject.h"
#include "CSplitterWnd.h"
#include "WordChk.h"

class QLabel;
class QToolButton;
class CFindBar;
class CKotoamiDoc;
class CEditView;
class CPaneFollower;

class CMainFrame : public CFrameWnd {
    DECLARE_DYNCREATE(CMainFrame)

public:
    CMainFrame();
    ~CMainFrame() override;

    CSplitterWnd& GetSplitter() { return m_wndSplitter; }

    // The session manager's quit request: the save-changes question; false keeps the session
    // from ending.
    bool OnQueryEndSession();

    // The stored geometry and split, when there are any; called once the frame is built. A size
    // larger than the screen the window is on is cut to fit it, and the window moved onto it; a
    // split that does not fit the window keeps the default.
    void RestoreWindowState();
    // Shrinks the window, frame included, to the available area of its screen and moves it onto
    // it (a maximised or full-screen window stays as it is).
    void FitOnScreen();
    // The encoding and line-end buttons of the status bar show the document's.
    void UpdateFormatIndicators();
    // The status bar shows the number of the editor's marks (nothing while they are off).
    void UpdateUnconvertedCount();
    bool MarksUnconverted() const { return m_bMarkUnconverted; }
    // The viewer to the editor's caret line (CPaneFollower), after the viewer's text changed.
    void FollowEditor();
    CFindBar* GetFindBar() const { return m_pFindBar; }

protected:
    bool OnCreateClient(CCreateContext* pContext) override;
    void closeEvent(QCloseEvent* e) override;

    void OnFileSaveHiragana();
    // Print (the romaji) and Print Hiragana (the viewer's text): the print dialog, then the pane's
    // text titled with the document's name.
    void OnFilePrint();
    void OnFilePrintHiragana();
    void OnWordChk();
    void OnUpdateWordChk(CCmdUI* pCmdUI);
    void OnMarkUnconverted();
    void OnUpdateMarkUnconverted(CCmdUI* pCmdUI);
    void OnEditNextUnconverted();
    void OnEditPrevUnconverted();
    void OnUpdateEditUnconverted(CCmdUI* pCmdUI);
    void OnEditFind(UINT id);
    void OnEditFindNext(UINT id);
    void OnEditCopyHiragana();
    void OnUpdateEditCopyHiragana(CCmdUI* pCmdUI);

    CSplitterWnd m_wndSplitter;

private:
    void PrintPane(const CEditView& pane);
    void CreateStatusBar();
    // Both panes draw their marks, or neither, as the option says.
    void ApplyMarkUnconverted();
    // Focus and caret to the editor's next (previous) mark, selecting it.
    void GoToMark(bool forward);
    // A choice from an indicator's menu: the change of the document's format, then the
    // indicators as the document now is.
    void ChooseFormat(const std::function<void(CKotoamiDoc&)>& change);
    CKotoamiDoc* GetKotoamiDoc() const;

    QToolButton* m_pEncodingButton = nullptr;
    QToolButton* m_pLineEndButton = nullptr;
    QLabel* m_pUnconvertedCount = nullptr;
    CFindBar* m_pFindBar = nullptr;
    CPaneFollower* m_pFollower = nullptr;
    bool m_bMarkUnconverted = true;
};

// Where the option lives in the profile.
inline constexpr const char* kSettingsSection = "Kotoami_Settings";
inline constexpr const char* kWordChkEntry = "WordChk";
// Whether words that stayed as typed are marked (1, the default) or not (0).
inline constexpr const char* kMarkUnconvertedEntry = "MarkUnconverted";
// Where the window's geometry and the split are stored.
inline constexpr const char* kWindowSection = "Window";
inline constexpr const char* kGeometryEntry = "Geometry";
inline constexpr const char* kSplitEntry = "Split";
