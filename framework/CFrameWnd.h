#pragma once
// The main frame window: menu bar and accelerators built from the resource tables, the client
// area that a derived frame builds in OnCreateClient, the caption "<document title> - <frame
// title>", the active view, and the command route.
//
// Route of a command: the active view (the pane that has or last had the focus), its document,
// the frame, the application. Before a command from the menu or from an accelerator runs, its
// update handler is asked; a disabled command is dropped without a message. When a popup is
// about to show, every item's update handler sets its enabled state, check mark and text.
// Failures in handlers are reported at this boundary (CException.h) and the program goes on.

#include <QMainWindow>
#include <QMetaObject>
#include <span>

#include "CCmdTarget.h"
#include "CView.h"
#include "Menu.h"

class CDocument;
class QDragEnterEvent;
class QDropEvent;
class QKeyEvent;
class QMenu;

class CFrameWnd : public QMainWindow, public CCmdTarget {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // Builds the menu, the accelerators and the window icon of the resource, then the client
    // area (OnCreateClient) and the caption. False when the client area could not be made.
    bool LoadFrame(UINT nIDResource, CCreateContext* pContext);

    // The framework's initial update: every view of the document gets OnInitialUpdate, the
    // first pane becomes the active view, the caption is set and the frame shown if asked.
    void InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible);

    CView* GetActiveView() const { return m_pViewActive; }
    // Makes the view active and gives it the keyboard focus.
    void SetActiveView(CView* pView, bool bNotify = true);
    CDocument* GetActiveDocument() const;

    const QString& GetTitle() const { return m_strTitle; }
    void SetTitle(const QString& title) { m_strTitle = title; }
    // Caption: the active document's title, " - ", the frame title (the title alone without one);
    // "*" after the document's title while it has unsaved changes (Qt's [*] placeholder).
    virtual void OnUpdateFrameTitle();

    // Carries out a command as a menu choice or accelerator does: update check, then the route.
    // Returns true when the command was enabled and routed.
    bool OnCommand(UINT nID);
    // The enabled state the route gives the command (update handler, else "has a handler").
    bool IsCommandEnabled(UINT nID);
    // Runs the update handlers of one popup's items.
    void UpdateMenu(QMenu* pMenu);

    // The accelerator that matches a key press, or nullptr.
    const AccelRow* FindAccelerator(const QKeyEvent* e) const;
    // Handles the key when it is an accelerator (the command runs or is dropped when disabled).
    bool TranslateAccelerator(const QKeyEvent* e);

    // A menu action bound to the command: objectName is the command's identifier name, and
    // choosing it goes through OnCommand. For items added at run time (recent files).
    QAction* CreateCommandAction(UINT nID, const QString& text, QObject* parent);
    // The menu bar's action for a command (the first one), or nullptr.
    QAction* FindCommandAction(UINT nID) const;

    bool OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI) override;

    // Closing: the document may refuse (save-changes question).
    virtual bool CanCloseFrame();

    // Called by a view that goes away, so that the frame forgets it.
    void OnViewDetached(CView* pView);

protected:
    virtual bool OnCreateClient(CCreateContext* pContext);
    void BuildMenu(std::span<const MenuRow> rows);

    void closeEvent(QCloseEvent* e) override;
    void keyPressEvent(QKeyEvent* e) override;
    // Files dropped on the window: the first one opens as File Open opens it (the save-changes
    // question first). Other drops (text) are refused, as the panes refuse them.
    void dragEnterEvent(QDragEnterEvent* e) override;
    void dropEvent(QDropEvent* e) override;

    CView* m_pViewActive = nullptr;
    QString m_strTitle;
    std::span<const AccelRow> m_accelerators;

private:
    QMetaObject::Connection m_focusConnection;
};
