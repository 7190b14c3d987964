#pragma once
// The application object: one per process, reached through AfxGetApp(). It holds the profile
// (QSettings under organisation = registry key, application = profile name, sections as groups),
// the main window, and the last stop of the command route.
//
// AfxWinMain runs the program: QApplication, the Qt environment (Japanese Qt texts, the dialog
// font's substitution), InitInstance, the event loop, ExitInstance. A start that InitInstance
// ends (failure, or "/p" and "/Unregister" that did their work) runs ExitInstance at once and
// ends with m_nExitStatus.

#include <QString>
#include <QStringList>
#include <memory>

#include "CCmdTarget.h"
#include "Translation.h"

class QApplication;
class QSettings;
class CCmdUI;
class CCommandLineInfo;
class CDocument;
class CFrameWnd;
class CRecentFileList;
class CSingleDocTemplate;

class CWinApp : public CCmdTarget {
public:
    // Registers the object as the current application; the name is the string "Kotoami".
    CWinApp();
    ~CWinApp() override;

    virtual bool InitInstance() { return true; }
    // Writes the recent-file list (not after the unregister switch), then destroys the main
    // window and the document, while the QApplication still exists.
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
    // The folder that holds the settings of every program of this user, and this program's file
    // in it; both found without reading any settings file.
    QString ProfileFolder() const;
    QString ProfileFileName() const;

    // ID_FILE_NEW for a single document: the document's SaveModified, then OnNewDocument and the
    // initial update of the main frame.
    void OnFileNew();
    // ID_APP_EXIT: asks the main window to close, as its close box does.
    void OnAppExit();
    // ID_FILE_OPEN: the Open dialog, then OpenDocumentFile.
    void OnFileOpen();
    // Opens the file as the document (the recent-file list and the command line end here).
    bool OpenDocumentFile(const QString& pathName);
    // A file that was opened or saved under a new name goes to the top of the recent-file list.
    virtual void AddToRecentFileList(const QString& pathName);

    // The recent-file list: nMaxMRU entries in section "Recent File List" ("File1"...), shown
    // shortened to 30 characters; read from the profile at once.
    void LoadStdProfileSettings(int nMaxMRU);
    // Writes the list back; failures are ignored.
    void SaveStdProfileSettings();
    CRecentFileList* GetRecentFileList() const { return m_pRecentFileList.get(); }
    // ID_FILE_MRU_FILE1..: opens the listed file; an entry whose file cannot be opened goes.
    void OnOpenRecentFile(UINT nID);
    // The update of ID_FILE_MRU_FILE1: the entries in place of the placeholder, or the
    // placeholder grayed while the list is empty.
    void OnUpdateRecentFileMenu(CCmdUI* pCmdUI);

    // Fills info from m_commandLine (the arguments after the program name).
    void ParseCommandLine(CCommandLineInfo& info);
    // Carries out the command line: New, Open, print, unregister. False ends the program
    // (with m_nExitStatus).
    bool ProcessShellCommand(CCommandLineInfo& info);
    // Removes the application's settings; false when the settings file could not be removed.
    bool Unregister();

    QStringList m_commandLine;       // set by AfxWinMain (or a test) before InitInstance
    int m_nExitStatus = 1;           // exit status of a start that InitInstance ended
    bool m_bHideMainWindow = false;  // printing: the main window is never shown

    QString m_pszAppName;
    QString m_pszRegistryKey;
    QString m_pszProfileName;
    CFrameWnd* m_pMainWnd = nullptr;  // owned; destroyed by ExitInstance

protected:
    // Makes the document, the main frame (m_pMainWnd, hidden) and the template that ties them
    // together; the document template's part of the first New or Open. False, after the
    // message, when no main window could be made.
    virtual bool CreateDocumentAndFrame() { return false; }

    std::unique_ptr<CRecentFileList> m_pRecentFileList;
    // Kept after the unregister switch, so that the exit step knows not to write the list.
    std::unique_ptr<CCommandLineInfo> m_pCmdInfo;
    // The one document, owned by the application until a document template owns it.
    std::unique_ptr<CDocument> m_pDocument;
    // The New and Open flows of that document (DocTemplate.h), once the frame exists.
    std::unique_ptr<CSingleDocTemplate> m_pDocTemplate;
};

CWinApp* AfxGetApp();

// The translators of the interface language (Translation.h) and the substitution of the dialog
// font "ＭＳ Ｐゴシック" by an installed Japanese font. Called once the QApplication exists; the
// program passes SystemUiLanguage(), the test main a fixed language.
void AfxInitQtEnvironment(QApplication& app, const QString& language);

// The program: returns the process exit status.
int AfxWinMain(int argc, char** argv);
