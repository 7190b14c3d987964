#pragma once
// The document of the document/view layer: title, path name, modified flag and the list of its
// views, plus the hooks the file handling builds on. It holds no text itself; its views do.
//
// The modified flag is the document's own (QTextDocument's would clear when Undo reaches the
// saved text). The title change updates the captions of the frames that show the document.

#include "CCmdTarget.h"

#include <QString>
#include <vector>

class CView;
class CFrameWnd;

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Stores the full path and makes the title the file's name without its folder.
    virtual void SetPathName(const QString& pathName);

    virtual bool IsModified() { return m_bModified; }
    virtual void SetModifiedFlag(bool modified = true) { m_bModified = modified; }

    // Views attach themselves in creation order; the first view is the head of the list.
    void AddView(CView* view);
    void RemoveView(CView* view);
    const std::vector<CView*>& GetViews() const { return m_viewList; }
    CView* GetFirstView() const { return m_viewList.empty() ? nullptr : m_viewList.front(); }

    // Makes the document new: DeleteContents, empty path, not modified. Derived documents
    // call the base first and then empty their views.
    virtual bool OnNewDocument();
    virtual void DeleteContents() {}

    // Asked before the document is replaced or its frame is closed: true lets the caller go on.
    // The file handling implements the save-changes question here.
    virtual bool SaveModified() { return true; }
    virtual bool CanCloseFrame(CFrameWnd* frame);

    // Sets the caption of every frame that shows one of the document's views.
    void UpdateFrameTitles();

protected:
    QString m_strTitle;
    QString m_strPathName;
    bool m_bModified = false;
    std::vector<CView*> m_viewList;
};
