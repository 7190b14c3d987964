/*
 * Decides which file the application's one document shows, and runs the dialogs that ask for its
 * name. A name chosen in AfxDoPromptFileName is completed by AfxFullPath and its folder remembered
 * in the application's profile, from where FileDialogFolder can start a later dialog.
 * CSingleDocTemplate then asks about unsaved changes before it touches the document, loads or
 * empties it, and has the frame redo its initial update. The document's stored path and modified
 * flag carry the state between these steps.
 */
#include "DocTemplate.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

#include "CDocument.h"
#include "CFrameWnd.h"
#include "CWinApp.h"
#include "FileIo.h"
#include "Strings.h"
#include "UserPrompt.h"

namespace {
constexpr const char* kFileDialogSection = "FileDialog";
constexpr const char* kLastFolderEntry = "LastFolder";
}  // namespace

QString FileDialogFolder(const QString& documentPath) {
    if (!documentPath.isEmpty()) {
        const QString folder = QFileInfo(documentPath).absolutePath();
        // A folder that has since been removed falls through to the remembered one.
        if (QFileInfo(folder).isDir()) return folder;
    }
    if (const CWinApp* app = AfxGetApp()) {
        const QString last = app->GetProfileString(QString::fromLatin1(kFileDialogSection),
                                                   QString::fromLatin1(kLastFolderEntry));
        if (!last.isEmpty() && QFileInfo(last).isDir()) return last;
    }
    return QDir::homePath();
}

void RememberFileDialogFolder(const QString& chosenPath) {
    if (CWinApp* app = AfxGetApp())
        app->WriteProfileString(QString::fromLatin1(kFileDialogSection),
                                QString::fromLatin1(kLastFolderEntry),
                                QFileInfo(chosenPath).absolutePath());
}

QString WithTextExtension(const QString& path) {
    const QString name = QFileInfo(path).fileName();
    if (name.isEmpty()) return path;
    // Tested before the search for a dot, which "memo." would also pass. Only the name counts:
    // "/a.b/memo" becomes "/a.b/memo.txt", while "memo.doc" stays.
    if (name.endsWith(u'.')) return path + QStringLiteral("txt");
    if (!name.contains(u'.')) return path + QStringLiteral(".txt");
    return path;
}

QPair<QString, QString> TextDocumentFilter() {
    return {QCoreApplication::translate("FileDialog", "テキスト文書(*.txt)"),
            QStringLiteral("*.txt")};
}

bool AfxDoPromptFileName(QString& fileName, UINT nIDSTitle, bool bOpenFileDialog,
                         const QString& startFolder) {
    FileDialogRequest request;
    request.save = !bOpenFileDialog;
    request.title = LoadString(nIDSTitle);
    request.initialName = fileName;
    request.directory = startFolder.isEmpty() ? FileDialogFolder(QString()) : startFolder;
    // "*": Qt's "*.*" would hide the files without an extension that Save As writes.
    request.filters = {{LoadString(AFX_IDS_ALLFILTER), QStringLiteral("*")}};
    // An index into request.filters, where 0 is the text filter once it has been prepended. The
    // request keeps its address, so it must outlive the loop.
    int chosenFilter = 0;
    if (request.save) {
        // Text documents first; a name of another kind keeps to all files, so that it is shown
        // and gets no extension.
        request.filters.prepend(TextDocumentFilter());
        const QString name = QFileInfo(fileName).fileName();
        // An empty name or "A.TXT" selects 0; "notes.doc" and a bare "memo" select 1.
        request.selectedFilter =
            name.isEmpty() || name.endsWith(QLatin1String(".txt"), Qt::CaseInsensitive) ? 0 : 1;
        request.chosenFilter = &chosenFilter;
    }
    CWinApp* app = AfxGetApp();
    QWidget* owner = app ? app->m_pMainWnd : nullptr;
    for (;;) {
        const std::optional<QString> chosen = UserPrompt().ChooseFile(owner, request);
        if (!chosen || chosen->isEmpty()) return false;
        // The extension comes before the checks below, so that typing "memo" asks about
        // overwriting "memo.txt", the file that would really be written.
        const QString path =
            AfxFullPath(request.save && chosenFilter == 0 ? WithTextExtension(*chosen) : *chosen);
        // Kept even if the name is turned down below; FileDialogFolder checks that the folder
        // exists before using it.
        RememberFileDialogFolder(path);
        const QFileInfo info(path);
        // A further round starts from the rejected name, not from the caller's proposal.
        request.initialName = path;
        if (bOpenFileDialog) {
            if (!info.exists()) {
                AfxMessageBox(FileErrorMessage(FileErrorCause::FileNotFound, path));
                continue;
            }
        } else {
            if (!info.dir().exists()) {
                AfxMessageBox(FileErrorMessage(FileErrorCause::BadPath, path));
                continue;
            }
            if (info.exists()) {
                QString question = QCoreApplication::translate(
                    "FileDialog", "%1 は既に存在します。\n上書きしますか?");
                question.replace(QLatin1String("%1"), info.fileName());
                if (AfxMessageBox(question, MsgButtons::YesNo, MsgIcon::Exclamation) !=
                    MsgResult::Yes)
                    continue;
            }
        }
        // Assigned only on success, so a cancelled dialog leaves the caller's name as it was.
        fileName = path;
        return true;
    }
}

QString AfxFullPath(const QString& fileName) {
    QString name = fileName;
    // The length check keeps a lone quote, which is both first and last character, from being
    // stripped.
    if (name.size() >= 2 && name.startsWith(u'"') && name.endsWith(u'"'))
        name = name.mid(1, name.size() - 2);
    if (name.isEmpty()) return name;
    const QFileInfo info(name);
    const QString canonical = info.canonicalFilePath();  // empty for a file that does not exist
    // A file yet to be created is only tidied: "/a/../b.txt" gives "/b.txt".
    return canonical.isEmpty() ? QDir::cleanPath(info.absoluteFilePath()) : canonical;
}

CSingleDocTemplate::CSingleDocTemplate(CDocument* pDocument, CFrameWnd* pFrame)
    : m_pDocument(pDocument), m_pFrame(pFrame) {}

// Callers must have checked m_pDocument and settled unsaved changes first, since the content is
// dropped here without a question.
void CSingleDocTemplate::StartAnew() {
    m_pDocument->SetTitle(LoadString(AFX_IDS_UNTITLED));
    m_pDocument->OnNewDocument();
    // The initial update empties the viewer as well, so that it shows the editor's text.
    if (m_pFrame) m_pFrame->InitialUpdateFrame(m_pDocument, true);
}

bool CSingleDocTemplate::OpenDocumentFile(const QString& pathName) {
    if (!m_pDocument) return false;
    if (pathName.isEmpty()) {
        if (!m_pDocument->SaveModified()) return false;
        StartAnew();
        return true;
    }
    const QString path = AfxFullPath(pathName);
    // Compared in the form AfxFullPath gives, so a link to the open file counts as the same file.
    // An untitled document matches nothing.
    if (!m_pDocument->GetPathName().isEmpty() && path == m_pDocument->GetPathName()) return true;
    if (!m_pDocument->SaveModified()) return false;

    const bool wasModified = m_pDocument->IsModified();
    // Cleared so that, after a failed load, a set flag can only come from the load itself. If it
    // is still clear, the old text is intact and gets its former flag back; if set, the text is
    // already lost.
    m_pDocument->SetModifiedFlag(false);
    if (!m_pDocument->OnOpenDocument(path)) {
        if (!m_pDocument->IsModified())
            m_pDocument->SetModifiedFlag(wasModified);  // the file was never read
        else
            StartAnew();  // the load got under way: what was there is gone
        return false;
    }
    // Set only after the load succeeded; a failure before reading leaves the document under its
    // old path.
    m_pDocument->SetPathName(path);
    if (CWinApp* app = AfxGetApp()) app->AddToRecentFileList(path);
    if (m_pFrame) m_pFrame->InitialUpdateFrame(m_pDocument, true);
    return true;
}

bool CSingleDocTemplate::NewDocumentNamed(const QString& pathName) {
    if (!m_pDocument || !m_pDocument->SaveModified()) return false;
    // Must precede SetPathName, because it gives the document the untitled title.
    StartAnew();
    // Not a recent file until it is saved.
    m_pDocument->SetPathName(AfxFullPath(pathName), true);
    return true;
}

void CSingleDocTemplate::OnFileOpen() {
    QString name;
    // Without a document the dialog still opens, in the remembered or home folder, and
    // OpenDocumentFile then returns false.
    if (!AfxDoPromptFileName(
            name, AFX_IDS_OPENFILE, true,
            FileDialogFolder(m_pDocument ? m_pDocument->GetPathName() : QString())))
        return;
    OpenDocumentFile(name);
}
