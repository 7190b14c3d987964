#include "CDocument.h"

#include "CFrameWnd.h"
#include "CView.h"

#include <QFileInfo>
#include <algorithm>

CDocument::CDocument() = default;

CDocument::~CDocument() {
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::SetPathName(const QString& pathName) {
    m_strPathName = pathName;
    SetTitle(QFileInfo(pathName).fileName());
}

void CDocument::AddView(CView* view) {
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

void CDocument::UpdateFrameTitles() {
    std::vector<CFrameWnd*> done;
    for (CView* view : m_viewList) {
        CFrameWnd* frame = view->GetParentFrame();
        if (!frame || std::find(done.begin(), done.end(), frame) != done.end()) continue;
        done.push_back(frame);
        frame->OnUpdateFrameTitle();
    }
}
