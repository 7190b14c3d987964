// Command routing: the route's order, update handlers before menus and accelerators, disabled
// commands dropped, failures reported at the boundary.

#include <gtest/gtest.h>

#include <QMenu>
#include <QMenuBar>
#include <QTest>
#include <new>
#include <string>

#include "CDocument.h"
#include "CEditView.h"
#include "CFrameWnd.h"
#include "CSplitterWnd.h"
#include "CWinApp.h"
#include "FakePrompt.h"

namespace {

std::string g_log;  // which handler ran

// Ctrl+S and an action in the frame's menus both lead to this command, so the tests can reach it
// by key, by menu and by a direct call.
constexpr UINT kProbe = ID_FILE_SAVE;  // handled by view, document, frame and app
constexpr UINT kAppOnly = ID_APP_ABOUT;

class TestView : public CEditView {
    DECLARE_DYNCREATE(TestView)
public:
    TestView() {
        MapCommand(kProbe, &TestView::OnProbe);
        MapUpdate(kProbe, &TestView::OnUpdateProbe);
    }
    void OnProbe() { g_log += "view "; }
    // Reads the flag afresh at each update, so a test can flip it between two updates of the same
    // view.
    void OnUpdateProbe(CCmdUI* ui) { ui->Enable(handles); }
    bool handles = true;
};
// Goes with DECLARE_DYNCREATE and lets the splitter create the panes from RUNTIME_CLASS(TestView).
IMPLEMENT_DYNCREATE(TestView)

class TestDoc : public CDocument {
public:
    TestDoc() { MapCommand(kProbe, &TestDoc::OnProbe); }
    void OnProbe() { g_log += "doc "; }
};

class TestFrame : public CFrameWnd {
public:
    TestFrame() {
        MapCommand(kProbe, &TestFrame::OnProbe);
        MapCommand(ID_WORDCHK, &TestFrame::OnThrow);
    }
    bool OnCreateClient(CCreateContext* context) override {
        // Two rows in one column, both holding a TestView; the && chain stops at the first failure
        // and returns false.
        return m_wndSplitter.CreateStatic(this, 2, 1) &&
               m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(TestView), QSize(100, 100), context) &&
               m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(TestView), QSize(100, 100), context);
    }
    void OnProbe() { g_log += "frame "; }
    // Neither TestView nor TestDoc maps ID_WORDCHK, so the command gets as far as the frame and
    // throws from inside the routing.
    void OnThrow() { throw std::bad_alloc(); }
    CSplitterWnd m_wndSplitter;
};

class TestApp : public CWinApp {
public:
    TestApp() {
        MapCommand(kProbe, &TestApp::OnProbe);
        MapCommand(kAppOnly, &TestApp::OnAppOnly);
    }
    void OnProbe() { g_log += "app "; }
    void OnAppOnly() { g_log += "app-only "; }
};

class CommandRouting : public ::testing::Test {
protected:
    void SetUp() override {
        // The log is a global shared by all tests, so whatever an earlier test left must go first.
        g_log.clear();
        CCreateContext context;
        context.m_pCurrentDoc = &doc;
        ASSERT_TRUE(frame.LoadFrame(IDR_MAINFRAME, &context));
        frame.InitialUpdateFrame(&doc, true);
        // The cast holds because OnCreateClient puts a TestView in row 0, column 0; the frame has
        // to be loaded before the pane exists.
        top = static_cast<TestView*>(frame.m_wndSplitter.GetPane(0, 0));
    }
    // Members are destroyed in reverse order, so the frame goes while the document and application
    // it was used with still exist.
    TestApp app;
    TestDoc doc;
    TestFrame frame;
    TestView* top = nullptr;
    FakePrompt prompt;
};

}  // namespace

TEST_F(CommandRouting, FirstTargetOnTheRouteHandlesTheCommand) {
    EXPECT_TRUE(frame.OnCommand(kProbe));
    EXPECT_EQ(g_log, "view ");
    g_log.clear();
    frame.OnCommand(kAppOnly);  // nothing on the way: the application's entry
    EXPECT_EQ(g_log, "app-only ");
    g_log.clear();
    // TestDoc maps kProbe too, yet only "frame " is expected: without an active view the document
    // is not asked either.
    frame.SetActiveView(nullptr);  // no active view: the frame is next
    frame.OnCommand(kProbe);
    EXPECT_EQ(g_log, "frame ");
}

TEST_F(CommandRouting, AcceleratorOnDisabledCommandIsDropped) {
    top->handles = false;
    QTest::keyClick(top, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(g_log, "");
    EXPECT_EQ(top->GetText(), QString());  // and the key did not reach the control as text
    top->handles = true;
    QTest::keyClick(top, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(g_log, "view ");
}

TEST_F(CommandRouting, MenuItemsTakeTheirStateFromTheRoute) {
    QMenu* file = frame.menuBar()->actions().value(0)->menu();
    QMenu* help = frame.menuBar()->actions().value(3)->menu();
    ASSERT_TRUE(file && help);
    QAction* save = frame.FindCommandAction(kProbe);
    QAction* donation = frame.FindCommandAction(ID_DONATION);  // nobody handles it here
    ASSERT_TRUE(save && donation);
    top->handles = false;
    // Emitted by hand, this runs the updates without opening a menu.
    emit file->aboutToShow();
    emit help->aboutToShow();
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(donation->isEnabled());
    top->handles = true;
    // Changing the flag alone leaves the action disabled; it takes another update to enable it,
    // and trigger() does nothing on a disabled action.
    emit file->aboutToShow();
    EXPECT_TRUE(save->isEnabled());
    save->trigger();
    EXPECT_EQ(g_log, "view ");
}

TEST_F(CommandRouting, MemoryFailureIsReportedAndTheProgramGoesOn) {
    // The command counts as handled although its handler threw.
    EXPECT_TRUE(frame.OnCommand(ID_WORDCHK));
    // Stops the test here if there is no message, since the next lines index the first one.
    ASSERT_EQ(prompt.messages.size(), 1u);
    EXPECT_EQ(prompt.messages[0].text, QStringLiteral("ﾒﾓﾘが不足しています。"));
    EXPECT_EQ(prompt.messages[0].caption, QStringLiteral("Kotoami"));
    EXPECT_EQ(prompt.messages[0].icon, MsgIcon::Exclamation);
    frame.OnCommand(kProbe);
    EXPECT_EQ(g_log, "view ");
}
