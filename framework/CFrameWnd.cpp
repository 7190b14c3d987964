/*
 * Turns menu choices, accelerator keys, file drops and close requests into calls on the active
 * view, its document and the application. LoadFrame comes first: it fills the menu bar and
 * accelerator table and has the derived frame make its panes; InitialUpdateFrame then updates the
 * views and can show the window. Menu actions and keys meet in OnCommand, which checks the command
 * and then runs it, both through OnCmdMsg. The shared state is m_pViewActive, which decides where
 * that route begins and whose document the caption and the closing question concern.
 */
#include "CFrameWnd.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QFile>
#include <QIcon>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMimeData>
#include <QScreen>
#include <QUrl>

#include "CDocument.h"
#include "CException.h"
#include "CWinApp.h"
#include "Strings.h"

namespace {

// Separators and the bar's own popup entries lack this property, which is how UpdateMenu and
// FindCommandAction pass over them.
constexpr const char* kCommandProperty = "kotoamiCommand";

// The first local file of a drop, or an empty string.
QString DroppedFile(const QMimeData* mime) {
    if (!mime || !mime->hasUrls()) return {};
    const QList<QUrl> urls = mime->urls();
    for (const QUrl& url : urls)
        if (url.isLocalFile()) return url.toLocalFile();
    // A drop of web addresses alone ends here and so counts as no file.
    return {};
}

Qt::KeyboardModifiers AccelModifiers(unsigned flags) {
    Qt::KeyboardModifiers m;
    if (flags & FSHIFT) m |= Qt::ShiftModifier;
    if (flags & FCONTROL) m |= Qt::ControlModifier;
    if (flags & FALT) m |= Qt::AltModifier;
    return m;
}

}  // namespace

CFrameWnd::CFrameWnd() {
    m_strTitle = DocTemplateField(0);
    setAcceptDrops(true);
    m_focusConnection =
        connect(qApp, &QApplication::focusChanged, this, [this](QWidget*, QWidget* now) {
            // When the focus goes to nothing or to a widget outside this frame's views, the last
            // pane stays active, so a command chosen meanwhile still reaches it.
            CView* view = CView::FromWidget(now);
            if (view && view->GetParentFrame() == this) m_pViewActive = view;
        });
}

// Child widgets are destroyed only after this class's part of the object is gone, and losing them
// can move the focus. Without the disconnect, the lambda could then run on a half-destroyed frame.
CFrameWnd::~CFrameWnd() { disconnect(m_focusConnection); }

// A resource other than IDR_MAINFRAME gets a client area and caption but neither menu nor
// accelerators.
bool CFrameWnd::LoadFrame(UINT nIDResource, CCreateContext* pContext) {
    if (nIDResource == IDR_MAINFRAME) {
        BuildMenu(MainMenuRows());
        m_accelerators = MainAccelRows();
    }
    // The icon is a Qt resource named after the resource identifier, when one is compiled in.
    const QString icon = QStringLiteral(":/res/IDR_MAINFRAME.png");
    if (QFile::exists(icon)) setWindowIcon(QIcon(icon));
    if (!OnCreateClient(pContext)) return false;
    // The default size an overlapped window gets: three quarters of the screen's work area.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableGeometry().size() * 3 / 4);
    OnUpdateFrameTitle();
    return true;
}

bool CFrameWnd::OnCreateClient(CCreateContext*) { return true; }

// The rows are a flat list: an MF_POPUP row opens a popup on the bar, and the rows after it go in
// up to and including the one with MF_END. Popups don't nest, an MF_END on the popup row itself
// has no effect, and rows outside a popup are skipped.
void CFrameWnd::BuildMenu(std::span<const MenuRow> rows) {
    QMenuBar* bar = menuBar();
    QMenu* popup = nullptr;
    for (const MenuRow& row : rows) {
        if (row.flags & MF_POPUP) {
            popup = bar->addMenu(MenuRowText(row));
            QMenu* menu = popup;
            connect(menu, &QMenu::aboutToShow, this, [this, menu] { UpdateMenu(menu); });
            continue;
        }
        if (!popup) continue;
        if (row.flags & MF_SEPARATOR) {
            popup->addSeparator();
        } else {
            QAction* action = CreateCommandAction(row.id, MenuRowText(row), popup);
            action->setEnabled(!(row.flags & MF_GRAYED));
            if (row.flags & MF_CHECKED) {
                action->setCheckable(true);
                action->setChecked(true);
            }
            popup->addAction(action);
        }
        if (row.flags & MF_END) popup = nullptr;
    }
}

// The action belongs to parent but isn't in any menu yet; the caller must add it. The command
// number is read from the property when the action is triggered, not fixed at connection time.
QAction* CFrameWnd::CreateCommandAction(UINT nID, const QString& text, QObject* parent) {
    auto* action = new QAction(text, parent);
    action->setObjectName(QString::fromLatin1(CommandName(nID)));
    action->setProperty(kCommandProperty, nID);
    connect(action, &QAction::triggered, this,
            [this, action] { OnCommand(action->property(kCommandProperty).toUInt()); });
    return action;
}

QAction* CFrameWnd::FindCommandAction(UINT nID) const {
    // The search is recursive, since the actions are children of the popups and not of the bar
    // itself.
    const QList<QAction*> actions = menuBar()->findChildren<QAction*>();
    for (QAction* action : actions)
        if (action->property(kCommandProperty).isValid() &&
            action->property(kCommandProperty).toUInt() == nID)
            return action;
    return nullptr;
}

void CFrameWnd::UpdateMenu(QMenu* pMenu) {
    // A snapshot: an update handler (the recent-file list) may add or remove items.
    const QList<QAction*> actions = pMenu->actions();
    for (QAction* action : actions) {
        const QVariant id = action->property(kCommandProperty);
        if (!id.isValid() || !pMenu->actions().contains(action)) continue;
        CCmdUI ui(id.toUInt());
        ui.m_pMenu = pMenu;
        ui.m_pAction = action;
        bool handled = false;
        // If the handler throws, handled stays false and the probe below decides the enabled
        // state.
        AfxCallGuarded([&] { handled = OnCmdMsg(ui.m_nID, CN_UPDATE_COMMAND_UI, &ui); });
        if (!handled) ui.m_bEnabled = OnCmdMsg(ui.m_nID, CN_COMMAND_PROBE, nullptr);
        // The handler may have taken this very item out of the menu; nothing is written to it
        // then.
        if (!pMenu->actions().contains(action)) continue;
        action->setEnabled(ui.m_bEnabled);
        // A negative m_nCheck leaves the mark as it is, 1 sets it and 0 clears it.
        if (ui.m_nCheck >= 0) {
            action->setCheckable(true);
            action->setChecked(ui.m_nCheck == 1);
        }
        if (ui.m_bTextSet) action->setText(ui.m_strText);
    }
}

bool CFrameWnd::IsCommandEnabled(UINT nID) {
    CCmdUI ui(nID);
    bool handled = false;
    // Here a throwing handler means disabled, whereas UpdateMenu falls back to the probe.
    if (!AfxCallGuarded([&] { handled = OnCmdMsg(nID, CN_UPDATE_COMMAND_UI, &ui); })) return false;
    return handled ? ui.m_bEnabled : OnCmdMsg(nID, CN_COMMAND_PROBE, nullptr);
}

bool CFrameWnd::OnCommand(UINT nID) {
    // Asked anew each time, because an accelerator can arrive without its popup ever having been
    // opened, when the action's own enabled state may be out of date.
    if (!IsCommandEnabled(nID)) return false;  // disabled: dropped without a message
    // The guard's result is not used, so a handler that throws still gives true.
    AfxCallGuarded([&] { OnCmdMsg(nID, CN_COMMAND, nullptr); });
    return true;
}

bool CFrameWnd::OnCmdMsg(UINT nID, CmdCode nCode, CCmdUI* pCmdUI) {
    // The view passes the command on to its document itself, so without an active view the
    // document is skipped too.
    if (m_pViewActive && m_pViewActive->OnCmdMsg(nID, nCode, pCmdUI)) return true;
    if (CCmdTarget::OnCmdMsg(nID, nCode, pCmdUI)) return true;
    CWinApp* app = AfxGetApp();
    return app && app->OnCmdMsg(nID, nCode, pCmdUI);
}

const AccelRow* CFrameWnd::FindAccelerator(const QKeyEvent* e) const {
    // Qt sends ShortcutOverride ahead of the key press, so a widget can ask at that point whether
    // the key is an accelerator.
    if (e->type() != QEvent::KeyPress && e->type() != QEvent::ShortcutOverride) return nullptr;
    // The keypad flag is masked out, so Control with a keypad key compares as plain Control. Meta
    // is kept, and as AccelModifiers never yields it, a press with Meta fails the comparison
    // below.
    const Qt::KeyboardModifiers mods = e->modifiers() & (Qt::ShiftModifier | Qt::ControlModifier |
                                                         Qt::AltModifier | Qt::MetaModifier);
    for (const AccelRow& row : m_accelerators) {
        if (row.standardKey != QKeySequence::UnknownKey) {
            // Such a row leaves the match to the platform's key bindings; its key and flags are
            // not looked at.
            if (e->matches(row.standardKey)) return &row;
        } else if (row.key == e->key() && AccelModifiers(row.flags) == mods) {
            return &row;
        }
    }
    return nullptr;
}

bool CFrameWnd::TranslateAccelerator(const QKeyEvent* e) {
    const AccelRow* row = FindAccelerator(e);
    if (!row) return false;
    // A disabled command still uses up the key, so it is not passed on as ordinary input.
    OnCommand(row->command);
    return true;
}

void CFrameWnd::keyPressEvent(QKeyEvent* e) {
    if (TranslateAccelerator(e)) {
        e->accept();
        return;
    }
    QMainWindow::keyPressEvent(e);
}

void CFrameWnd::SetActiveView(CView* pView, bool) {
    // Set directly as well as through the focus signal, because setFocus changes no focus while
    // the window is inactive. A null view clears the active view and leaves the focus alone.
    m_pViewActive = pView;
    if (pView && pView->GetWidget()) pView->GetWidget()->setFocus(Qt::OtherFocusReason);
}

CDocument* CFrameWnd::GetActiveDocument() const {
    return m_pViewActive ? m_pViewActive->GetDocument() : nullptr;
}

void CFrameWnd::OnUpdateFrameTitle() {
    CDocument* doc = GetActiveDocument();
    if (!doc) {
        setWindowTitle(m_strTitle);
        setWindowModified(false);
        return;
    }
    // Qt shows "[*]" as "*" while the window is modified and drops it otherwise; a "[*]" of the
    // file's own name is doubled, which Qt shows as the name has it.
    QString title = doc->GetTitle();
    title.replace(QLatin1String("[*]"), QLatin1String("[*][*]"));
    setWindowTitle(title + QStringLiteral("[*] - ") + m_strTitle);
    // Comes after the title, since the flag shows only through a [*] in it.
    setWindowModified(doc->IsModified());
}

void CFrameWnd::InitialUpdateFrame(CDocument* pDoc, bool bMakeVisible) {
    if (pDoc) {
        // A copy, so the loop holds even if an update changes the document's list of views.
        const std::vector<CView*> views = pDoc->GetViews();
        for (CView* view : views) view->OnInitialUpdate();
        // A pane that is already active keeps its place. This must precede the caption, which is
        // taken from the active view's document.
        if (!m_pViewActive && !views.empty()) m_pViewActive = views.front();
    }
    OnUpdateFrameTitle();
    if (bMakeVisible) {
        // A start that prints keeps its main window hidden.
        const CWinApp* app = AfxGetApp();
        if (!app || app->m_pMainWnd != this || !app->m_bHideMainWindow) show();
        if (m_pViewActive) SetActiveView(m_pViewActive);
    }
}

bool CFrameWnd::CanCloseFrame() {
    CDocument* doc = GetActiveDocument();
    return !doc || doc->CanCloseFrame(this);
}

void CFrameWnd::closeEvent(QCloseEvent* e) {
    // Starts as false, so an exception while saving keeps the window open.
    bool ok = false;
    AfxCallGuarded([&] { ok = CanCloseFrame(); });
    if (ok)
        e->accept();
    else
        e->ignore();
}

void CFrameWnd::dragEnterEvent(QDragEnterEvent* e) {
    // Qt delivers no drop unless the drag was accepted on entry.
    if (!DroppedFile(e->mimeData()).isEmpty())
        e->acceptProposedAction();
    else
        e->ignore();
}

void CFrameWnd::dropEvent(QDropEvent* e) {
    const QString path = DroppedFile(e->mimeData());
    if (path.isEmpty()) {
        e->ignore();
        return;
    }
    e->acceptProposedAction();
    if (CWinApp* app = AfxGetApp()) AfxCallGuarded([&] { app->OpenDocumentFile(path); });
}

void CFrameWnd::OnViewDetached(CView* pView) {
    // Without this the next command would be routed into a destroyed view. Losing a pane that
    // isn't active changes nothing.
    if (m_pViewActive == pView) m_pViewActive = nullptr;
}
