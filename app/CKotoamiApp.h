#pragma once
// The application: opens the main window on a new, empty document and routes the Help
// commands to the information dialogs, File New to the framework.

#include "CWinApp.h"

class CKotoamiApp : public CWinApp {
public:
    CKotoamiApp();
    ~CKotoamiApp() override;

    bool InitInstance() override;

    void OnAppAbout();
    void OnProgramInfo();
    void OnDonation();
};
