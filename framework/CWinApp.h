#pragma once
// The application object: one per process, reached through AfxGetApp(). It holds the profile
// (QSettings under organisation = registry key, application = profile name, sections as groups),
// the main window, and the last stop of the command route.
//
// AfxWinMain runs the program: QApplication, the Qt environment (Japanese Qt texts, the dialog
// font's substitution), InitInstance, the event loop, ExitInstance.

#include "CCmdTarget.h"

#include <QString>
#include <memory>

class QApplication;
class QSettings;
class CDocument;
class CFrameWnd;
class CSingleDocTemplate;

class CWinApp : public CCmdTarget {
public:
    // Registers the object as the current application; the name is the string "Kotoami".
    CWinApp();
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    // Destroys the main window and the document, while the QApplication still exists.
    virtual int ExitInstance();

    // From here on the profile is stored under organisation key, application m_pszProfileName.
    void SetRegistryKey(const QString& key);

    // The profile's integer entry, or nDefault when it is missing or not an integer (a value
    // written as an unsigned 32-bit number reads as the signed int of the same bits). Reading
    // creates nothing.
    int GetProfileInt(const QString& section, const QString& entry, int nDefault) const;
    // Writes the value at once; false when it could not be stored.
    bool WriteProfileInt(const QString& section, const QString& entry, int nValue);
    QString GetProfileString(const QString& section, const QString& entry,
                             const QString& strDefault = {}) const;
    bool WriteProfileString(const QString& section, const QString& entry, const QString& value);
    // The profile store itself, for lists and removal. Each call opens it afresh.
    std::unique_ptr<QSettings> OpenProfile() const;

    // ID_FILE_NEW for a single document: the document's SaveModified, then OnNewDocument and the
    // initial update of the main frame.
    void OnFileNew();
    // ID_APP_EXIT: asks the main window to close, as its close box does.
    void OnAppExit();
    // ID_FILE_OPEN: the Open dialog, then OpenDocumentFile.
    void OnFileOpen();
    // Opens the file as the document (the recent-file list and the command line end here).
    bool OpenDocumentFile(const QString& pathName);
    // A file that was opened or saved under a new name; the base keeps no list.
    virtual void AddToRecentFileList(const QString& pathName) { (void)pathName; }

    QString m_pszAppName;
    QString m_pszRegistryKey;
    QString m_pszProfileName;
    CFrameWnd* m_pMainWnd = nullptr;  // owned; destroyed by ExitInstance

protected:
    // The one document, owned by the application until a document template owns it.
    std::unique_ptr<CDocument> m_pDocument;
    // The New and Open flows of that document (DocTemplate.h), once the frame exists.
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
};

CWinApp* AfxGetApp();

// Japanese Qt texts (qtbase_ja) and the substitution of the dialog font "ＭＳ Ｐゴシック" by an
// installed Japanese font. Called once the QApplication exists; the test main calls it too.
void AfxInitQtEnvironment(QApplication& app);

// The program: returns the process exit status.
int AfxWinMain(int argc, char** argv);
