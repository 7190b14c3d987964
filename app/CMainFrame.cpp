/*
 * Builds the main window around the two panes and ties commands, status bar and settings to them.
 * OnCreateClient makes the panes first, then the find bar, the follower and the status bar, which
 * need them or the frame. After that, each refresh of the romaji editor calls back to move the
 * viewer along and count the marks, and each change of format calls back to update the indicators.
 * The two options are read from the profile in the constructor and written when toggled; the
 * window's geometry and split are written as it closes.
 */
#include "CMainFrame.h"

#include <QActionGroup>
#include <QApplication>
#include <QBoxLayout>
#include <QClipboard>
#include <QCloseEvent>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QPrinter>
#include <QScreen>
#include <QSessionManager>
#include <QSettings>
#include <QStatusBar>
#include <QToolButton>
#include <algorithm>
#include <utility>

#include "CDocument.h"
#include "CException.h"
#include "CFirstView.h"
#include "CKotoamiDoc.h"
#include "CKotoamiView.h"
#include "CWaitCursor.h"
#include "CWinApp.h"
#include "Converter.h"
#include "FindBar.h"
#include "PaneFollower.h"
#include "Print.h"
#include "Strings.h"
#include "UserPrompt.h"

namespace {

// The menus' texts: the encodings' and line ends' own names, which need no translation but for
// the byte-order mark's note.
struct EncodingChoice {
    const char* label;
    TextEncoding encoding;
    bool bom;
};
// The order counts: the menu's actions are added in this order, and UpdateFormatIndicators pairs
// action i with entry i. An action of another kind added to the menu ahead of these would break
// the pairing.
constexpr EncodingChoice kEncodings[] = {
    {"UTF-8", TextEncoding::Utf8, false},
    {QT_TRANSLATE_NOOP("StatusBar", "UTF-8 (BOM 付き)"), TextEncoding::Utf8, true},
    {"Shift-JIS", TextEncoding::ShiftJis, false},
};

struct LineEndChoice {
    const char* label;
    LineEnd lineEnd;
};
// Paired with the line-end menu's actions by index, as kEncodings is with its own.
constexpr LineEndChoice kLineEnds[] = {
    {"LF", LineEnd::Lf},
    {"CR LF", LineEnd::CrLf},
    {"CR", LineEnd::Cr},
};

// A flat status-bar button that opens its menu of exclusive, checkable choices.
QToolButton* MakeIndicator(QWidget* parent, const QString& name, const QString& toolTip) {
    auto* button = new QToolButton(parent);
    button->setObjectName(name);
    button->setToolTip(toolTip);
    button->setAutoRaise(true);
    button->setPopupMode(QToolButton::InstantPopup);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    auto* menu = new QMenu(button);
    // The group is a child of the menu, which is how AddChoice finds it again and why it needs no
    // pointer of its own. A QActionGroup is exclusive unless told otherwise, so one choice at most
    // is checked.
    new QActionGroup(menu);
    button->setMenu(menu);
    return button;
}

QAction* AddChoice(QToolButton* button, const char* label) {
    QMenu* menu = button->menu();
    // A label without a translation, such as "LF", comes back from translate unchanged.
    QAction* action = menu->addAction(QCoreApplication::translate("StatusBar", label));
    action->setCheckable(true);
    menu->findChild<QActionGroup*>()->addAction(action);
    return action;
}

}  // namespace

IMPLEMENT_DYNCREATE(CMainFrame)

int g_nWordChk = 1;

CMainFrame::CMainFrame() {
    // Read before the panes exist, so that the first conversion already runs under the stored
    // option. A profile without the entry gives 1, the option switched on.
    g_nWordChk = AfxGetApp()->GetProfileInt(QString::fromLatin1(kSettingsSection),
                                            QString::fromLatin1(kWordChkEntry), 1);
    m_bMarkUnconverted =
        AfxGetApp()->GetProfileInt(QString::fromLatin1(kSettingsSection),
                                   QString::fromLatin1(kMarkUnconvertedEntry), 1) != 0;

    // The session manager asks before logging out or shutting down.
    QObject::connect(qApp, &QGuiApplication::commitDataRequest, this,
                     [this](QSessionManager& manager) {
                         CDocument* doc = GetActiveDocument();
                         // With nothing to save the manager is left alone, and the session may
                         // end.
                         if (!doc || !doc->IsModified()) return;
                         // Unsaved changes are never dropped silently: without a chance to ask,
                         // stay.
                         if (!manager.allowsInteraction() || !OnQueryEndSession())
                             manager.cancel();
                         else
                             manager.release();
                     });

    // Message map
    MapCommand(ID_FILE_SAVE_HIRAGANA, &CMainFrame::OnFileSaveHiragana);
    MapCommand(ID_FILE_PRINT, &CMainFrame::OnFilePrint);
    MapCommand(ID_FILE_PRINT_HIRAGANA, &CMainFrame::OnFilePrintHiragana);
    MapCommand(ID_WORDCHK, &CMainFrame::OnWordChk);
    MapUpdate(ID_WORDCHK, &CMainFrame::OnUpdateWordChk);
    MapCommand(ID_MARK_UNCONVERTED, &CMainFrame::OnMarkUnconverted);
    MapUpdate(ID_MARK_UNCONVERTED, &CMainFrame::OnUpdateMarkUnconverted);
    MapCommand(ID_EDIT_NEXT_UNCONVERTED, &CMainFrame::OnEditNextUnconverted);
    MapCommand(ID_EDIT_PREV_UNCONVERTED, &CMainFrame::OnEditPrevUnconverted);
    // The two ids must stay neighbours in this order, with no other command between them, because
    // the handler is mapped for the whole range.
    MapUpdateRange(ID_EDIT_NEXT_UNCONVERTED, ID_EDIT_PREV_UNCONVERTED,
                   &CMainFrame::OnUpdateEditUnconverted);
    // A range of one id: a range handler is given the id, and OnEditFind needs it to tell Find
    // from Replace.
    MapCommandRange(ID_EDIT_FIND, ID_EDIT_FIND, &CMainFrame::OnEditFind);
    MapCommandRange(ID_EDIT_REPLACE, ID_EDIT_REPLACE, &CMainFrame::OnEditFind);
    // OnEditFindNext takes its direction from the id, forward for ID_EDIT_FIND_NEXT and backward
    // for the other.
    MapCommandRange(ID_EDIT_FIND_NEXT, ID_EDIT_FIND_PREV, &CMainFrame::OnEditFindNext);
    MapCommand(ID_EDIT_COPY_HIRAGANA, &CMainFrame::OnEditCopyHiragana);
    MapUpdate(ID_EDIT_COPY_HIRAGANA, &CMainFrame::OnUpdateEditCopyHiragana);
}

CMainFrame::~CMainFrame() {
    // The member is null before the delete starts, so a refresh that comes in meanwhile finds no
    // follower in FollowEditor.
    delete std::exchange(m_pFollower, nullptr);  // before the panes it watches
    // Both callbacks hold this frame's pointer, while the document and the editor can still be
    // alive after this destructor body; a call after it would reach a dead frame.
    if (CKotoamiDoc* doc = GetKotoamiDoc()) doc->SetFormatChangedFn({});
    if (g_pFirstView && g_pFirstView->GetParentFrame() == this) g_pFirstView->SetRefreshedFn({});
}

CKotoamiDoc* CMainFrame::GetKotoamiDoc() const {
    // Null in three cases: no editor exists, the editor belongs to another frame, or its document
    // is of another class. Callers test for it.
    return g_pFirstView && g_pFirstView->GetParentFrame() == this
               ? dynamic_cast<CKotoamiDoc*>(g_pFirstView->GetDocument())
               : nullptr;
}

void CMainFrame::CreateStatusBar() {
    // Indicators only: the command prompts of the string table are shown nowhere. Room stays on
    // the left for further permanent widgets.
    QStatusBar* bar = statusBar();
    bar->setSizeGripEnabled(true);
    m_pUnconvertedCount = new QLabel(bar);
    m_pUnconvertedCount->setObjectName(QStringLiteral("UnconvertedCount"));
    m_pUnconvertedCount->setToolTip(
        QCoreApplication::translate("StatusBar", "F8 で次の未変換の単語に移動します"));
    bar->addWidget(m_pUnconvertedCount);
    m_pEncodingButton = MakeIndicator(bar, QStringLiteral("EncodingIndicator"),
                                      QCoreApplication::translate("StatusBar", "文字コード"));
    for (const EncodingChoice& choice : kEncodings) {
        QAction* action = AddChoice(m_pEncodingButton, choice.label);
        // The outer function copies choice, since it runs long after the loop has ended. The inner
        // one may refer to it, because ChooseFormat calls it before returning.
        connect(action, &QAction::triggered, this, [this, choice] {
            ChooseFormat([&](CKotoamiDoc& doc) {
                // The document's own line ends are passed back in, so that choosing an encoding
                // leaves them alone.
                doc.ChangeFormat(choice.encoding, choice.bom, doc.GetLineEnd());
            });
        });
    }
    m_pLineEndButton = MakeIndicator(bar, QStringLiteral("LineEndIndicator"),
                                     QCoreApplication::translate("StatusBar", "改行コード"));
    for (const LineEndChoice& choice : kLineEnds) {
        QAction* action = AddChoice(m_pLineEndButton, choice.label);
        connect(action, &QAction::triggered, this, [this, choice] {
            ChooseFormat([&](CKotoamiDoc& doc) { doc.ChangeLineEnd(choice.lineEnd); });
        });
    }
    bar->addPermanentWidget(m_pEncodingButton);
    bar->addPermanentWidget(m_pLineEndButton);
}

// Qt has already moved the check to the clicked action when this runs, so the indicators are set
// again from the document whether it took the change or not.
void CMainFrame::ChooseFormat(const std::function<void(CKotoamiDoc&)>& change) {
    if (CKotoamiDoc* doc = GetKotoamiDoc()) AfxCallGuarded([&] { change(*doc); });
    UpdateFormatIndicators();  // a refused change leaves the menu's check where it was
}

void CMainFrame::UpdateFormatIndicators() {
    const CKotoamiDoc* doc = GetKotoamiDoc();
    // CreateStatusBar makes both buttons, so the test of one stands for both.
    if (!doc || !m_pEncodingButton) return;
    const QList<QAction*> encodings = m_pEncodingButton->menu()->actions();
    for (std::size_t i = 0; i < std::size(kEncodings); ++i) {
        // The mark is compared too, since two entries share UTF-8: a document with a byte-order
        // mark matches the second entry and not the first.
        const bool current =
            kEncodings[i].encoding == doc->GetEncoding() && kEncodings[i].bom == doc->HasUtf8Bom();
        encodings[static_cast<qsizetype>(i)]->setChecked(current);
        if (current) m_pEncodingButton->setText(encodings[static_cast<qsizetype>(i)]->text());
    }
    const QList<QAction*> lineEnds = m_pLineEndButton->menu()->actions();
    for (std::size_t i = 0; i < std::size(kLineEnds); ++i) {
        const bool current = kLineEnds[i].lineEnd == doc->GetLineEnd();
        lineEnds[static_cast<qsizetype>(i)]->setChecked(current);
        if (current) m_pLineEndButton->setText(lineEnds[static_cast<qsizetype>(i)]->text());
    }
}

void CMainFrame::UpdateUnconvertedCount() {
    if (!m_pUnconvertedCount) return;
    // The count is hidden together with the marks it counts, and also while the editor belongs to
    // another frame.
    const bool shown = m_bMarkUnconverted && g_pFirstView && g_pFirstView->GetParentFrame() == this;
    m_pUnconvertedCount->setVisible(shown);
    if (shown)
        m_pUnconvertedCount->setText(QCoreApplication::translate("StatusBar", "未変換の単語: %L1")
                                         .arg(g_pFirstView->Marks().size()));
}

void CMainFrame::ApplyMarkUnconverted() {
    if (g_pFirstView) g_pFirstView->ShowMarks(m_bMarkUnconverted);
    if (g_pKotoamiView) g_pKotoamiView->ShowMarks(m_bMarkUnconverted);
    UpdateUnconvertedCount();
}

void CMainFrame::RestoreWindowState() {
    auto profile = AfxGetApp()->OpenProfile();
    profile->beginGroup(QString::fromLatin1(kWindowSection));
    // The geometry is restored before the split is looked at, because the split is checked against
    // the height() that results.
    const QByteArray geometry = profile->value(QString::fromLatin1(kGeometryEntry)).toByteArray();
    // The stored place may lie on a screen that is gone or has become smaller, hence the fitting.
    if (!geometry.isEmpty() && restoreGeometry(geometry)) FitOnScreen();
    // A missing entry or one that is no number leaves ok false, which keeps a 0 from such an entry
    // apart from a stored 0.
    bool ok = false;
    const int split = profile->value(QString::fromLatin1(kSplitEntry)).toInt(&ok);
    // A split lower than the window leaves both panes a part of it; another keeps the default.
    if (ok && split >= 0 && split < height()) m_wndSplitter.SetInitialRowHeight(0, split);
}

void CMainFrame::FitOnScreen() {
    if (isMaximized() || isFullScreen()) return;
    // No screen is found when the window's centre lies outside them all; the screen Qt assigns to
    // the window is taken then.
    QScreen* screen = QGuiApplication::screenAt(geometry().center());
    if (!screen) screen = this->screen();
    if (!screen) return;
    const QRect area = screen->availableGeometry();
    if (area.isEmpty()) return;
    // The frame (title bar, borders) around the client area, as far as it is known yet.
    const QSize frameExtra = frameGeometry().size() - geometry().size();
    // On an area of 1920 by 1040 with a frame of 2 by 30, the client area may take 1918 by 1010.
    // It is never asked to be smaller than the layout's minimum, even if the window then exceeds
    // the screen.
    const QSize room = (area.size() - frameExtra).expandedTo(minimumSizeHint());
    if (width() > room.width() || height() > room.height()) resize(size().boundedTo(room));
    const QRect outer = frameGeometry();
    // QRect::right() is left + width - 1, hence the + 1: on an area from 0 to 1919 a window 800
    // wide may start at 1120 at most. For a window wider than the area the inner max keeps the
    // upper bound from falling below the lower one, as std::clamp requires, and the left edge
    // stays in view.
    const int x =
        std::clamp(outer.x(), area.left(), std::max(area.left(), area.right() - outer.width() + 1));
    // The same for the height; a window too tall keeps its top, and with it the title bar, on the
    // screen.
    const int y =
        std::clamp(outer.y(), area.top(), std::max(area.top(), area.bottom() - outer.height() + 1));
    if (x != outer.x() || y != outer.y()) move(x, y);
}

void CMainFrame::closeEvent(QCloseEvent* e) {
    CFrameWnd::closeEvent(e);
    // The base class decides first. A close that the user cancelled stores nothing, nor does one
    // of a window that is not visible.
    if (!e->isAccepted() || !isVisible()) return;
    // Stored as the window closes; a failed write is of no consequence.
    auto profile = AfxGetApp()->OpenProfile();
    profile->beginGroup(QString::fromLatin1(kWindowSection));
    profile->setValue(QString::fromLatin1(kGeometryEntry), saveGeometry());
    const QList<int> sizes = m_wndSplitter.sizes();
    // The upper pane's height alone is stored; RestoreWindowState gives it back to row 0 and the
    // lower pane takes the rest.
    if (!sizes.isEmpty()) profile->setValue(QString::fromLatin1(kSplitEntry), sizes.front());
    profile->endGroup();
    profile->sync();
}

void CMainFrame::OnFilePrint() { PrintPane(*g_pFirstView); }

void CMainFrame::OnFilePrintHiragana() { PrintPane(*g_pKotoamiView); }

void CMainFrame::PrintPane(const CEditView& pane) {
    // Both panes print under the title of the editor's document; without a document the window's
    // title serves.
    CDocument* doc = g_pFirstView->GetDocument();
    const QString title = doc ? doc->GetTitle() : GetTitle();
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(title);
    // A false result ends the command without a message, before the wait cursor appears.
    if (!UserPrompt().SetUpPrinter(this, printer)) return;
    CWaitCursor wait;
    if (PrintText(pane.GetText(), pane.font(), printer, title) != PrintResult::Printed)
        AfxMessageBox(LoadString(AFX_IDP_FAILED_TO_START_PRINT));
}

bool CMainFrame::OnQueryEndSession() {
    // If CanCloseFrame throws, ok is still false, so an attempt to save that fails counts as a
    // refusal and the session manager is told to cancel.
    bool ok = false;
    AfxCallGuarded([&] { ok = CanCloseFrame(); });
    return ok;
}

bool CMainFrame::OnCreateClient(CCreateContext* pContext) {
    if (!m_wndSplitter.CreateStatic(this, 2, 1)) return false;
    // The editor must be made before the viewer, because the document takes the head of its view
    // list for the editor. The constructors of the panes also set g_pFirstView and g_pKotoamiView,
    // which the code below dereferences.
    if (!m_wndSplitter.CreateView(0, 0, RUNTIME_CLASS(CFirstView), QSize(100, 100), pContext) ||
        !m_wndSplitter.CreateView(1, 0, RUNTIME_CLASS(CKotoamiView), QSize(100, 100), pContext)) {
        // Any pane already made goes with the splitter's children.
        const auto panes =
            m_wndSplitter.findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly);
        for (QWidget* pane : panes) delete pane;
        return false;
    }
    // The find bar under the panes.
    auto* client = new QWidget(this);
    auto* layout = new QVBoxLayout(client);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    // QMainWindow deletes its old central widget when it is given a new one. The splitter is a
    // member of this frame and must not be deleted that way, so the central widget is taken out
    // before client replaces it.
    takeCentralWidget();
    layout->addWidget(&m_wndSplitter, 1);
    m_pFindBar = new CFindBar(*this, *g_pFirstView, *g_pKotoamiView, client);
    layout->addWidget(m_pFindBar);
    setCentralWidget(client);
    m_pFollower = new CPaneFollower(*g_pFirstView, *g_pKotoamiView);
    connect(m_pFindBar, &CFindBar::Found, this, [this](CEditView* view) {
        // Only a match found in the viewer is handled here, by letting the follower go by the
        // viewer's top.
        if (view == g_pKotoamiView && m_pFollower) m_pFollower->FollowViewerTop();
    });
    if (QAction* copy = FindCommandAction(ID_EDIT_COPY_HIRAGANA))
        copy->setStatusTip(QCoreApplication::translate(
            "StatusBar", "選択した単語を下の欄の表示どおりにコピーします (選択がなければ全体)"));
    CreateStatusBar();
    // Set once the follower and the count label exist, so that the first refresh to call back
    // finds both.
    g_pFirstView->SetRefreshedFn([this] {
        FollowEditor();
        UpdateUnconvertedCount();
    });
    // The option was read before there were panes to apply it to.
    ApplyMarkUnconverted();
    if (auto* doc = dynamic_cast<CKotoamiDoc*>(pContext ? pContext->m_pCurrentDoc : nullptr))
        doc->SetFormatChangedFn([this] { UpdateFormatIndicators(); });
    // The callback reports later changes only, so the format in force now is shown by hand.
    UpdateFormatIndicators();
    return true;
}

void CMainFrame::OnFileSaveHiragana() { g_pFirstView->SaveHiragana(); }

void CMainFrame::OnWordChk() {
    // Any value but 1 counts as off: a stored 2 shows no check mark and becomes 1 at the first
    // toggle.
    g_nWordChk = g_nWordChk == 1 ? 0 : 1;
    // A failed write leaves the stored value as it was; the option changes all the same.
    AfxGetApp()->WriteProfileInt(QString::fromLatin1(kSettingsSection),
                                 QString::fromLatin1(kWordChkEntry), g_nWordChk);
    // The text has not changed, but the option has, so this refresh converts the whole text.
    g_pFirstView->RefreshHiragana();
}

void CMainFrame::OnUpdateWordChk(CCmdUI* pCmdUI) { pCmdUI->SetCheck(g_nWordChk == 1 ? 1 : 0); }

void CMainFrame::OnMarkUnconverted() {
    m_bMarkUnconverted = !m_bMarkUnconverted;
    // A failed write leaves the stored value as it was; the option changes all the same.
    AfxGetApp()->WriteProfileInt(QString::fromLatin1(kSettingsSection),
                                 QString::fromLatin1(kMarkUnconvertedEntry),
                                 m_bMarkUnconverted ? 1 : 0);
    // Only the display of the marks changes; nothing is converted again.
    ApplyMarkUnconverted();
}

void CMainFrame::OnUpdateMarkUnconverted(CCmdUI* pCmdUI) {
    pCmdUI->SetCheck(m_bMarkUnconverted ? 1 : 0);
}

void CMainFrame::GoToMark(bool forward) {
    // Does nothing while the marks are hidden, although the editor may hold some: a refresh
    // replaces them whether they are shown or not.
    if (!m_bMarkUnconverted || !g_pFirstView || g_pFirstView->Marks().empty()) return;
    SetActiveView(g_pFirstView);
    g_pFirstView->SelectMark(forward);
    // Comes after SelectMark, since the viewer's selection is to match the one just made in the
    // editor.
    if (m_pFollower) m_pFollower->SelectInViewer();
}

void CMainFrame::FollowEditor() {
    if (m_pFollower) m_pFollower->Follow();
}

void CMainFrame::OnEditFind(UINT id) { m_pFindBar->Open(id == ID_EDIT_REPLACE); }

void CMainFrame::OnEditFindNext(UINT id) { m_pFindBar->FindNext(id == ID_EDIT_FIND_NEXT); }

void CMainFrame::OnEditCopyHiragana() {
    // The range is in the viewer's positions, whichever pane is active; the argument says whether
    // that pane is the viewer.
    const auto [from, to] = m_pFollower->HiraganaToCopy(GetActiveView() == g_pKotoamiView);
    QString text = g_pKotoamiView->GetTextRange(from, to);
    // The control's own line-break character is turned into a plain newline, which other programs
    // expect on the clipboard.
    text.replace(QChar(kLineBreak), u'\n');
    QApplication::clipboard()->setText(text);
}

void CMainFrame::OnUpdateEditCopyHiragana(CCmdUI* pCmdUI) {
    pCmdUI->Enable(g_pKotoamiView && g_pKotoamiView->TextLength() > 0);
}

void CMainFrame::OnEditNextUnconverted() { GoToMark(true); }
void CMainFrame::OnEditPrevUnconverted() { GoToMark(false); }

void CMainFrame::OnUpdateEditUnconverted(CCmdUI* pCmdUI) {
    // The same conditions as in GoToMark, so the commands are enabled just when they would move
    // somewhere.
    pCmdUI->Enable(m_bMarkUnconverted && g_pFirstView && !g_pFirstView->Marks().empty());
}
