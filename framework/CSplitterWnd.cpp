/*
 * Stacks a frame's panes in one column and shares out height and focus among them. CreateStatic
 * must run first, as it sizes the two tables that the other methods index by row; CreateView then
 * fills one row per call. Heights are only noted until the first show with at least two panes,
 * when showEvent applies them once.
 */
#include "CSplitterWnd.h"

#include <QWidget>
#include <algorithm>

#include "CDocument.h"
#include "CFrameWnd.h"

CSplitterWnd::CSplitterWnd() : QSplitter(Qt::Vertical) {
    setChildrenCollapsible(true);
    setOpaqueResize(true);
    setHandleWidth(7);
}

// Call it after CreateView for the same row, which overwrites the height with its own.
void CSplitterWnd::SetInitialRowHeight(int row, int height) {
    if (row >= 0 && row < m_nRows && !m_bSized)
        m_initHeights[static_cast<std::size_t>(row)] = std::max(0, height);
}

bool CSplitterWnd::CreateStatic(CFrameWnd* parent, int rows, int cols, UINT nID) {
    if (!parent || rows < 1 || cols != 1) return false;
    m_nRows = rows;
    m_panes.assign(static_cast<std::size_t>(rows), nullptr);
    m_initHeights.assign(static_cast<std::size_t>(rows), 0);
    setObjectName(QStringLiteral("Pane%1").arg(nID));
    parent->setCentralWidget(this);
    return true;
}

bool CSplitterWnd::CreateView(int row, int col, const CRuntimeClass* viewClass, QSize sizeInit,
                              CCreateContext* context) {
    if (row < 0 || row >= m_nRows || col != 0 || !viewClass) return false;
    auto* view = dynamic_cast<CView*>(viewClass->CreateObject());
    // A view whose constructor made no Attach call has no widget to place.
    if (!view || !view->GetWidget()) {
        delete view;
        return false;
    }
    QWidget* widget = view->GetWidget();
    widget->setObjectName(QString::fromLatin1(viewClass->m_lpszClassName));
    widget->setProperty("paneId", IdFromRowCol(row, col));
    // The splitter becomes the widget's parent and deletes it; m_panes only refers to it. Create
    // rows from the top down, so that widget index and row number agree.
    insertWidget(row, widget);
    // The last row takes every change of the height; the others keep theirs.
    for (int r = 0; r < count(); ++r) setStretchFactor(r, r == count() - 1 ? 1 : 0);
    if (context && context->m_pCurrentDoc) context->m_pCurrentDoc->AddView(view);
    m_panes[static_cast<std::size_t>(row)] = view;
    m_initHeights[static_cast<std::size_t>(row)] = sizeInit.height();
    return true;
}

CView* CSplitterWnd::GetPane(int row, int col) const {
    if (row < 0 || row >= m_nRows || col != 0) return nullptr;
    return m_panes[static_cast<std::size_t>(row)];
}

void CSplitterWnd::showEvent(QShowEvent* e) {
    QSplitter::showEvent(e);
    if (m_bSized || count() < 2) return;
    // Every row but the last starts at its initial height; the last gets the rest.
    m_bSized = true;
    QList<int> heights;
    int used = 0;
    // With a height of 407 and two panes, total is 400: an initial height of 150 gives 150 and
    // 250, while 500 is cut to 400 and leaves the last pane 0.
    const int total = height() - handleWidth() * (count() - 1);
    for (int r = 0; r + 1 < count(); ++r) {
        const int h =
            std::min(m_initHeights[static_cast<std::size_t>(r)], std::max(0, total - used));
        heights << h;
        used += h;
    }
    heights << std::max(0, total - used);
    setSizes(heights);
}

bool CSplitterWnd::CanActivateNext(bool) const { return count() > 1; }

void CSplitterWnd::ActivateNext(bool bPrev) {
    CFrameWnd* frame = dynamic_cast<CFrameWnd*>(window());
    if (!frame || m_panes.empty()) return;
    const int n = static_cast<int>(m_panes.size());
    int current = 0;
    for (int r = 0; r < n; ++r)
        if (m_panes[static_cast<std::size_t>(r)] == frame->GetActiveView()) current = r;
    // Adding n - 1 steps back without going negative: from row 0 of 3, (0 + 2) % 3 is row 2. If no
    // pane is active, counting starts at row 0.
    const int next = (current + (bPrev ? n - 1 : 1)) % n;
    if (CView* view = m_panes[static_cast<std::size_t>(next)]) frame->SetActiveView(view);
}
