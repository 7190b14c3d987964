#pragma once
// The application: the start-up (profile, recent files, command line, printing, unregister),
// the Help commands to the information dialogs, File New and File Open to the framework.

#include "CWinApp.h"

class CKotoamiApp : public CWinApp {
public:
    CKotoamiApp();
    ~CKotoamiApp() override;

    // The start-up: profile, recent-file list, command line; the main window shown.
    bool InitInstance() override;

    void OnAppAbout();
    void OnProgramInfo();
    void OnDonation();

protected:
    bool CreateDocumentAndFrame() override;
};
