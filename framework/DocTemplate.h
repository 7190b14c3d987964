#pragma once
// The File New and File Open flows of the single document, and the document's file dialogs.
// The application's File New and File Open, the command line and the recent-file list all end
// in OpenDocumentFile.

#include <QPair>
#include <QString>

#include "Resource.h"

class CDocument;
class CFrameWnd;

// The document's file dialogs: Open (nIDSTitle AFX_IDS_OPENFILE, the file must exist, the one
// filter "すべてのﾌｧｲﾙ (*.*)") and Save As (AFX_IDS_SAVEFILE, the folder must exist,
// "%1 は既に存在します。\n上書きしますか?" before an existing file is replaced; the filters
// "テキスト文書(*.txt)", chosen unless the proposed name ends otherwise, and "すべてのﾌｧｲﾙ (*.*)";
// a name typed without an extension gets ".txt" while the first is chosen). A name that breaks
// a rule is told and the dialog comes again. fileName: the proposed name in, the chosen full
// path out. False when the user cancelled.
// The dialog starts in startFolder when fileName names no folder (FileDialogFolder).
bool AfxDoPromptFileName(QString& fileName, UINT nIDSTitle, bool bOpenFileDialog,
                         const QString& startFolder = {});

// path with ".txt" when its name has no extension ("memo", "memo." give "memo.txt").
QString WithTextExtension(const QString& path);

// The filter of text documents in the save dialogs: "テキスト文書(*.txt)", "*.txt".
QPair<QString, QString> TextDocumentFilter();

// The folder a file dialog starts in: the folder of the document's file (documentPath), else the
// last folder a file dialog was left in (kept in the settings), else the home folder.
QString FileDialogFolder(const QString& documentPath);
// Keeps the folder of a path chosen in a file dialog as the last folder.
void RememberFileDialogFolder(const QString& chosenPath);

// The full path a file name stands for: surrounding double quotes dropped, a relative name
// completed from the current folder, a symbolic link replaced by the file it points to.
QString AfxFullPath(const QString& fileName);

class CSingleDocTemplate {
public:
    // The document and the main frame that shows it (not owned).
    CSingleDocTemplate(CDocument* pDocument, CFrameWnd* pFrame);

    // pathName empty: New (the save-changes question, title "無題", OnNewDocument, initial
    // update). Otherwise Open of that file: nothing at all when it is the document's own file;
    // else the save-changes question, then the load. A load that fails once the file was read
    // leaves a new untitled document (viewer emptied too). True when the document now shows
    // the new document or the file.
    bool OpenDocumentFile(const QString& pathName);

    // A new, empty document under the name of a file that does not exist yet (as New, then
    // titled by that name): Save writes the file without asking for a name. True when the
    // document now is that new document.
    bool NewDocumentNamed(const QString& pathName);

    // File Open: the Open dialog, then OpenDocumentFile.
    void OnFileOpen();

    CDocument* GetDocument() const { return m_pDocument; }

private:
    void StartAnew();

    CDocument* m_pDocument;
    CFrameWnd* m_pFrame;
};
