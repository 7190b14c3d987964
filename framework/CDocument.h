#pragma once
// The document of the document/view layer: title, path name, modified flag and the list of its
// views, plus the hooks the file handling builds on. It holds no text itself; its views do.
//
// The modified flag is the document's own (QTextDocument's would clear when Undo reaches the
// saved text). The title change updates the captions of the frames that show the document.

#include <QString>
#include <functional>
#include <string>
#include <vector>

#include "CCmdTarget.h"

class CView;
class CFrameWnd;

// What the file handling hands to Serialize: the file's bytes when loading; when storing, the
// bytes to write, which Serialize fills. m_fnCommit, when set by a store, runs only once the
// bytes are safely in the file.
struct CArchive {
    enum Mode { load, store };
    Mode m_nMode = load;
    QString m_strFileName;
    std::string m_bytes;
    std::function<void()> m_fnCommit;

    bool IsLoading() const { return m_nMode == load; }
    bool IsStoring() const { return m_nMode == store; }
};

class CDocument : public CCmdTarget {
public:
    CDocument();
    ~CDocument() override;

    const QString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(const QString& title);
    const QString& GetPathName() const { return m_strPathName; }
    // Stores the full path and makes the title the file's name without its folder.
    // notCreated: nothing is at pathName yet (a document started under a new name), so that its
    // first Save creates the file rather than asking for a name.
    virtual void SetPathName(const QString& pathName, bool notCreated = false);

    virtual bool IsModified() { return m_bModified; }
    // A change of the flag updates the frames' captions (their unsaved-changes mark).
    virtual void SetModifiedFlag(bool modified = true);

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
    // When modified: "%1 への変更を保存しますか?" (Yes/No/Cancel); Yes saves, and only a
    // save that succeeded lets the caller go on.
    virtual bool SaveModified();
    virtual bool CanCloseFrame(CFrameWnd* frame);

    // The file's content to and from the document. Storing may throw CUserException after
    // telling the user (a question answered Cancel); both may throw std::bad_alloc.
    virtual void Serialize(CArchive& ar);

    // Reads the file into the document (wait cursor). False after a message: a file that could
    // not be read leaves the document as it was (still not modified); a failure once the file
    // was read leaves it modified, for the caller to start anew.
    virtual bool OnOpenDocument(const QString& pathName);
    // Writes the document to the file atomically and clears the modified flag. False after a
    // message; the document and an existing file stay as they were.
    virtual bool OnSaveDocument(const QString& pathName);

    // Save: Save As when the document has no file, or its file has gone or may not be written
    // by the user; otherwise the document's own file.
    bool DoFileSave();
    // Writes to pathName, or to the file the Save As dialog gives when it is empty; with
    // bReplace the path and title become the file's and it enters the recent-file list.
    virtual bool DoSave(const QString& pathName, bool bReplace = true);

    void OnFileSave();    // ID_FILE_SAVE
    void OnFileSaveAs();  // ID_FILE_SAVE_AS

    // Sets the caption of every frame that shows one of the document's views.
    void UpdateFrameTitles();

protected:
    QString m_strTitle;
    QString m_strPathName;
    bool m_bPathNotCreated = false;
    bool m_bModified = false;
    std::vector<CView*> m_viewList;
};
