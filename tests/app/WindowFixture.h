#pragma once
// The real program for each test: the application started afresh as on a first start (no stored
// settings unless keepSettings is set before SetUp), its main window shown at 640x480 and the
// editor focused; ExitInstance at the end.

#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <memory>

#include "CFirstView.h"
#include "CKotoamiApp.h"
#include "CKotoamiView.h"
#include "CMainFrame.h"
#include "FakePrompt.h"
#include "GuiTest.h"

class WindowFixture : public ::testing::Test {
protected:
    void SetUp() override {
        QApplication::clipboard()->clear();
        if (!keepSettings) ResetTestSettings();
        app = std::make_unique<CKotoamiApp>();
        ASSERT_TRUE(app->InitInstance());
        frame = dynamic_cast<CMainFrame*>(app->m_pMainWnd);
        ASSERT_NE(frame, nullptr);
        frame->resize(640, 480);
        frame->show();
        editor = g_pFirstView;
        viewer = g_pKotoamiView;
        QApplication::setActiveWindow(frame);
        editor->setFocus();
    }
    void TearDown() override {
        if (app) app->ExitInstance();
        app.reset();
    }

    bool keepSettings = false;
    FakePrompt prompt;
    std::unique_ptr<CKotoamiApp> app;
    CMainFrame* frame = nullptr;
    CFirstView* editor = nullptr;
    CKotoamiView* viewer = nullptr;
};
