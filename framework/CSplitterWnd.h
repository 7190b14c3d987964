#pragma once
// The static splitter of a frame: a fixed grid of panes (here rows of one column), each a view
// made from its run-time class. Panes can be dragged down to 0; the first row keeps its height
// when the frame is resized and the last row takes the change. Panes lie 7 pixels apart (the
// bar with the borders around it).

#include <QSize>
#include <QSplitter>
#include <vector>

#include "CView.h"

class CFrameWnd;

class CSplitterWnd : public QSplitter {
public:
    CSplitterWnd();

    // Makes this the frame's client area with rows x cols panes (only one column is supported).
    bool CreateStatic(CFrameWnd* parent, int rows, int cols, UINT nID = AFX_IDW_PANE_FIRST);
    // Creates the view of pane (row, col) from its run-time class, attached to the context's
    // document; sizeInit.height() is the pane's first height.
    bool CreateView(int row, int col, const CRuntimeClass* viewClass, QSize sizeInit,
                    CCreateContext* context);

    // The first height of a row, before the splitter is first shown (a stored split).
    void SetInitialRowHeight(int row, int height);

    CView* GetPane(int row, int col) const;
    // AFX_IDW_PANE_FIRST + row * 16 + col.
    static UINT IdFromRowCol(int row, int col) {
        return AFX_IDW_PANE_FIRST + UINT(row) * 16 + UINT(col);
    }
    int GetRowCount() const { return m_nRows; }

    // The next-pane / previous-pane commands: the focus moves to the neighbouring pane.
    bool CanActivateNext(bool bPrev = false) const;
    void ActivateNext(bool bPrev = false);

protected:
    void showEvent(QShowEvent* e) override;

private:
    int m_nRows = 0;
    std::vector<CView*> m_panes;
    std::vector<int> m_initHeights;
    bool m_bSized = false;
};
