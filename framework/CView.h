#pragma once
// A view: a widget that shows a document and takes commands before its document does. The
// widget class of a concrete view derives from both a Qt widget and CView, calls Attach(this)
// in its constructor and Detach() first thing in its destructor.

#include "CCmdTarget.h"

class QWidget;
class CDocument;
class CFrameWnd;
class CSplitterWnd;

// What a frame passes to the views it creates: the document they attach to.
struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
};

class CView : public CCmdTarget {
    friend class CDocument;

public:
    CView();
    ~CView() override;

    QWidget* GetWidget() const { return m_pWidget; }
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetParentFrame() const;
    CSplitterWnd* GetParentSplitter() const;

    // The framework's initial update after New and Open; the base calls OnUpdate.
    virtual void OnInitialUpdate();
    // The base only repaints the view.
    virtual void OnUpdate(CView* pSender, long lHint, CObject* pHint);

    // The view whose widget is w or holds w; nullptr when none.
    static CView* FromWidget(const QWidget* w);

    // Route: the view's own map, then its document's.
    bool OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI) override;

protected:
    void Attach(QWidget* widget);
    void Detach();

    void OnNextPane(UINT id);  // ID_NEXT_PANE, ID_PREV_PANE: the splitter's other pane
    void OnUpdateNextPane(CCmdUI* pCmdUI);

private:
    QWidget* m_pWidget = nullptr;
    CDocument* m_pDocument = nullptr;
};
