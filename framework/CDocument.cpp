/*
 * Takes a document from new or opened through modified to saved, and keeps its views and their
 * frames' captions in step. Opening reads the whole file into a CArchive, then lets Serialize take
 * the bytes; saving has Serialize fill the archive before the file is touched. Save runs from
 * DoFileSave, which picks the path, through DoSave, which asks for one if it has none, to
 * OnSaveDocument, which writes; Save As enters at DoSave. SaveModified uses the same chain, so a
 * cancelled prompt or failed write comes back as false and holds up the caller.
 */
#include "CDocument.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <algorithm>
#include <new>

#include "CException.h"
#include "CFrameWnd.h"
#include "CView.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "DocTemplate.h"
#include "FileIo.h"
#include "Strings.h"
#include "UserPrompt.h"

CDocument::CDocument() {
    // Message map
    MapCommand(ID_FILE_SAVE, &CDocument::OnFileSave);
    MapCommand(ID_FILE_SAVE_AS, &CDocument::OnFileSaveAs);
}

CDocument::~CDocument() {
    // The views are not deleted here; one that outlives the document must not keep a pointer to
    // it.
    for (CView* view : m_viewList) view->m_pDocument = nullptr;
}

void CDocument::SetTitle(const QString& title) {
    m_strTitle = title;
    UpdateFrameTitles();
}

void CDocument::SetPathName(const QString& pathName, bool notCreated) {
    m_strPathName = pathName;
    // Set before SetTitle, whose caption refresh should find path and flag already up to date.
    m_bPathNotCreated = notCreated;
    SetTitle(QFileInfo(pathName).fileName());
}

void CDocument::SetModifiedFlag(bool modified) {
    if (m_bModified == modified) return;
    m_bModified = modified;
    UpdateFrameTitles();
}

void CDocument::AddView(CView* view) {
    if (std::find(m_viewList.begin(), m_viewList.end(), view) != m_viewList.end()) return;
    m_viewList.push_back(view);
    view->m_pDocument = this;
}

void CDocument::RemoveView(CView* view) {
    auto it = std::find(m_viewList.begin(), m_viewList.end(), view);
    // A view that is not in the list keeps its m_pDocument, which may point to another document.
    if (it == m_viewList.end()) return;
    m_viewList.erase(it);
    view->m_pDocument = nullptr;
}

bool CDocument::OnNewDocument() {
    DeleteContents();
    m_strPathName.clear();
    m_bPathNotCreated = false;
    SetModifiedFlag(false);
    return true;
}

bool CDocument::CanCloseFrame(CFrameWnd*) { return SaveModified(); }

void CDocument::UpdateFrameTitles() {
    // Frames already refreshed: a frame holding two of the views is updated once.
    std::vector<CFrameWnd*> done;
    for (CView* view : m_viewList) {
        CFrameWnd* frame = view->GetParentFrame();
        if (!frame || std::find(done.begin(), done.end(), frame) != done.end()) continue;
        done.push_back(frame);
        frame->OnUpdateFrameTitle();
    }
}

// The base moves no bytes either way; a derived document overrides this to load and store its
// content.
void CDocument::Serialize(CArchive&) {}

bool CDocument::SaveModified() {
    if (!IsModified()) return true;
    QString name = m_strPathName.isEmpty() ? m_strTitle : QFileInfo(m_strPathName).fileName();
    if (name.isEmpty()) name = LoadString(AFX_IDS_UNTITLED);
    QString prompt = LoadString(AFX_IDP_ASK_TO_SAVE);
    // Replaces just the first %1, so a file name that itself contains %1 goes in unchanged.
    prompt.replace(prompt.indexOf(QLatin1String("%1")), 2, name);
    switch (AfxMessageBox(prompt, MsgButtons::YesNoCancel, MsgIcon::Exclamation)) {
        case MsgResult::Yes:
            return DoFileSave();
        case MsgResult::No:
            return true;
        default:
            return false;
    }
}

bool CDocument::OnOpenDocument(const QString& pathName) {
    CArchive ar;
    ar.m_nMode = CArchive::load;
    ar.m_strFileName = pathName;
    FileResult result;
    {
        CWaitCursor wait;
        result = ReadWholeFile(pathName, kMaxTextBytes, ar.m_bytes);
    }
    if (result.status == FileResult::Status::FileError) {
        AfxMessageBox(result.Message(true));  // nothing was read: the document stays
        return false;
    }
    SetModifiedFlag(true);  // from here on a failure leaves the document to be made anew
    if (!result.Ok()) {
        AfxMessageBox(result.Message(true));
        return false;
    }
    try {
        CWaitCursor wait;
        DeleteContents();
        Serialize(ar);
    } catch (const CUserException&) {
        // No message here: whoever throws CUserException has already told the user.
        return false;
    } catch (const std::bad_alloc&) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_OPEN_DOC));
        return false;
    }
    SetModifiedFlag(false);
    return true;
}

bool CDocument::OnSaveDocument(const QString& pathName) {
    CArchive ar;
    ar.m_nMode = CArchive::store;
    ar.m_strFileName = pathName;
    FileResult result;
    try {
        Serialize(ar);
        // Created after Serialize, so a question asked while storing does not appear under the
        // wait cursor.
        CWaitCursor wait;
        result = WriteWholeFile(pathName, ar.m_bytes);
    } catch (const CUserException&) {
        return false;
    } catch (const std::bad_alloc&) {
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_SAVE_DOC));
        return false;
    }
    if (!result.Ok()) {
        AfxMessageBox(result.Message(false));
        return false;
    }
    // Runs after the write has succeeded and before the flag is cleared; every failure above
    // returns without it.
    if (ar.m_fnCommit) ar.m_fnCommit();
    SetModifiedFlag(false);
    return true;
}

bool CDocument::DoFileSave() {
    // A document started under a name not taken yet writes that file; one whose file has gone
    // since it was read asks for a name.
    const bool inPlace =
        m_bPathNotCreated ? CanCreateInPlace(m_strPathName) : CanSaveInPlace(m_strPathName);
    // An empty name makes DoSave prompt, with the current path as its proposal if there is one.
    if (m_strPathName.isEmpty() || !inPlace) return DoSave(QString());
    return DoSave(m_strPathName);
}

bool CDocument::DoSave(const QString& pathName, bool bReplace) {
    QString newName = pathName;
    if (newName.isEmpty()) {
        newName = m_strPathName;
        if (newName.isEmpty()) {
            // The title up to the first character that cannot stand in a proposed name.
            newName = m_strTitle;
            const qsizetype cut =
                newName.indexOf(QRegularExpression(QStringLiteral("[ #%;/\\\\]")));
            // "Notes #2" is cut at index 5 and proposed as "Notes.txt"; "#2" is cut at 0, stays
            // empty and gets no extension.
            if (cut >= 0) newName.truncate(cut);
            if (!newName.isEmpty()) newName += QStringLiteral(".txt");  // "無題.txt"
        }
        if (!AfxDoPromptFileName(newName, AFX_IDS_SAVEFILE, false)) return false;
    }
    if (!OnSaveDocument(newName)) return false;
    if (bReplace) {
        // Leaves notCreated false, so the next Save tests the path with CanSaveInPlace. It also
        // stores the full path that the recent-file list is given next.
        SetPathName(AfxFullPath(newName));
        if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(m_strPathName);
    }
    return true;
}

void CDocument::OnFileSave() { DoFileSave(); }

void CDocument::OnFileSaveAs() { DoSave(QString()); }
