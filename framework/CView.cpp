/*
 * Ties a view to the Qt widget that shows it and keeps a table by which any widget inside leads
 * back to its view. Attach enters the widget and Detach removes it; between the two, the frame and
 * splitter are found by way of the widget's parents.
 */
#include "CView.h"

#include <QHash>
#include <QWidget>

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CSplitterWnd.h"

namespace {
QHash<const QWidget*, CView*>& Registry() {
    static QHash<const QWidget*, CView*> views;
    return views;
}
}  // namespace

CView::CView() {
    // Message map
    MapCommandRange(ID_NEXT_PANE, ID_PREV_PANE, &CView::OnNextPane);
    MapUpdateRange(ID_NEXT_PANE, ID_PREV_PANE, &CView::OnUpdateNextPane);
}

CView::~CView() { Detach(); }

void CView::Attach(QWidget* widget) {
    m_pWidget = widget;
    Registry().insert(widget, this);
}

// The frame is told while m_pWidget is still set, because GetParentFrame climbs from it. A second
// call does nothing, so ~CView can follow a derived destructor that has already detached.
void CView::Detach() {
    if (!m_pWidget) return;
    if (CFrameWnd* frame = GetParentFrame()) frame->OnViewDetached(this);
    if (m_pDocument) m_pDocument->RemoveView(this);
    Registry().remove(m_pWidget);
    m_pWidget = nullptr;
}

CView* CView::FromWidget(const QWidget* w) {
    // Climbs because the focus may sit on a child inside the view's widget.
    for (; w; w = w->parentWidget())
        if (CView* view = Registry().value(w)) return view;
    return nullptr;
}

CFrameWnd* CView::GetParentFrame() const {
    for (QWidget* w = m_pWidget ? m_pWidget->parentWidget() : nullptr; w; w = w->parentWidget())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w)) return frame;
    return nullptr;
}

CSplitterWnd* CView::GetParentSplitter() const {
    return m_pWidget ? dynamic_cast<CSplitterWnd*>(m_pWidget->parentWidget()) : nullptr;
}

void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }

void CView::OnUpdate(CView*, long, CObject*) {
    if (m_pWidget) m_pWidget->update();
}

bool CView::OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI) {
    if (CCmdTarget::OnCmdMsg(nID, nCode, pCmdUI)) return true;
    return m_pDocument && m_pDocument->OnCmdMsg(nID, nCode, pCmdUI);
}

void CView::OnNextPane(UINT id) {
    if (CSplitterWnd* splitter = GetParentSplitter()) splitter->ActivateNext(id == ID_PREV_PANE);
}

void CView::OnUpdateNextPane(CCmdUI* pCmdUI) {
    CSplitterWnd* splitter = GetParentSplitter();
    pCmdUI->Enable(splitter && splitter->CanActivateNext(pCmdUI->m_nID == ID_PREV_PANE));
}
