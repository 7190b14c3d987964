/*
 * Runs modal dialogs from templates, in the manner of the Windows framework, on top of Qt. DoModal
 * makes a DialogWindow, CreateControls fills it with one widget per template item, OnInitDialog
 * loads the values, FitControlsToTexts widens what is too narrow, and the event loop runs until
 * EndDialog gives a result. Clicks, Esc and the close box go through Dispatch to OnCommand, which
 * looks for a handler in the message maps. m_controls runs parallel to the template's items and,
 * like m_pWnd, is filled only while DoModal runs, so code that reaches for controls must run
 * inside it.
 */
#include "CDialog.h"

#include <QApplication>
#include <QDialog>
#include <QFocusEvent>
#include <QFontInfo>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QShowEvent>
#include <QStyle>
#include <QTextDocument>
#include <algorithm>
#include <cstdlib>
#include <memory>

#include "CException.h"
#include "CFrameWnd.h"
#include "CWinApp.h"

using namespace dlgstyle;

namespace {

// Installed faces that stand in for the Windows dialog fonts, best first.
struct FontStandIn {
    const char16_t* face;
    QStringList standIns;
};

const std::vector<FontStandIn>& FontStandIns() {
    static const std::vector<FontStandIn> table = {
        {u"ＭＳ Ｐゴシック",
         {QStringLiteral("IPAPGothic"), QStringLiteral("IPA Pゴシック"),
          QStringLiteral("VL PGothic"), QStringLiteral("Noto Sans CJK JP")}},
        {u"ＭＳ ゴシック",
         {QStringLiteral("IPAGothic"), QStringLiteral("IPAゴシック"), QStringLiteral("VL Gothic"),
          QStringLiteral("Noto Sans Mono CJK JP")}},
        {u"MS Shell Dlg", {QStringLiteral("DejaVu Sans"), QStringLiteral("Noto Sans")}},
    };
    return table;
}

// A multi-line edit control of a dialog. Without ES_WANTRETURN, Enter is left to the dialog,
// which presses the default button; with it, the control keeps Enter (a read-only control then
// does nothing with it).
class DlgEdit : public QPlainTextEdit {
public:
    DlgEdit(QWidget* parent, bool wantReturn) : QPlainTextEdit(parent), m_wantReturn(wantReturn) {}

protected:
    // The dialog manager selects the whole text of an edit control that Tab moves to.
    void focusInEvent(QFocusEvent* e) override {
        QPlainTextEdit::focusInEvent(e);
        // The first focus of a dialog is given with the Tab reason too (showEvent), so it also
        // selects the text.
        if (e->reason() == Qt::TabFocusReason || e->reason() == Qt::BacktabFocusReason) selectAll();
    }

    void keyPressEvent(QKeyEvent* e) override {
        const bool enter = e->key() == Qt::Key_Return || e->key() == Qt::Key_Enter;
        if (enter && !m_wantReturn) {
            e->ignore();
            return;
        }
        if (enter && isReadOnly()) {
            e->accept();
            return;
        }
        QPlainTextEdit::keyPressEvent(e);
    }

private:
    bool m_wantReturn;
};

QString ToControlText(const QString& crlf) {
    QString text = crlf;
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    return text;
}

// Line ends become LF first and CR LF last, so that a separator gives exactly one: a, U+2029, b
// gives a LF b, then a CR LF b.
QString FromControlText(QString text) {
    text.replace(QChar::ParagraphSeparator, QLatin1Char('\n'));
    text.replace(QChar::LineSeparator, QLatin1Char('\n'));
    text.replace(QLatin1String("\n"), QLatin1String("\r\n"));
    return text;
}

// The owner of a dialog that names no parent: the application's main window, else the active
// window.
QWidget* ApplicationMainWindow() {
    if (CWinApp* app = AfxGetApp(); app && app->m_pMainWnd) return app->m_pMainWnd;
    QWidget* active = QApplication::activeWindow();
    if (active && !active->isHidden()) return active->window();
    // The last resort is a visible main window; with none, the dialog has no owner.
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (qobject_cast<QMainWindow*>(w) && w->isVisible()) return w;
    }
    return nullptr;
}

}  // namespace

// The window of a dialog while DoModal runs. Buttons report to the CDialog's message map; Esc
// and the close box reach OnCancel.
class DialogWindow : public QDialog {
public:
    DialogWindow(CDialog* owner, QWidget* parent, Qt::WindowFlags flags)
        : QDialog(parent, flags), m_owner(owner) {}

    CDialog* Owner() const { return m_owner; }
    // Set by DoModal before the window shows; the first showEvent uses it up, so showing the
    // window again leaves the focus alone.
    QWidget* m_firstFocus = nullptr;

    // A handler that fails is reported at its boundary, as a command handler is, and the dialog
    // stays open (Qt lets no exception leave a slot).
    void Dispatch(int nID) {
        AfxCallGuarded([this, nID] { m_owner->OnCommand(nID); });
    }

    // Qt calls reject for Esc and the close box. It closes nothing itself: an OnCancel that does
    // not call EndDialog keeps the dialog open, and done does not come back here.
    void reject() override { Dispatch(IDCANCEL); }

protected:
    void showEvent(QShowEvent* e) override {
        QDialog::showEvent(e);
        if (m_firstFocus) {
            m_firstFocus->setFocus(Qt::TabFocusReason);
            m_firstFocus = nullptr;
        }
    }

private:
    CDialog* m_owner;
};

// Multiplies in 64 bits and rounds halves away from zero: 7 * 6 / 4 = 10.5 gives (42 + 2) / 4 =
// 11, and -7 in place of 7 gives -11. A zero divisor gives -1.
int MulDiv(int a, int b, int c) {
    if (c == 0) return -1;
    const long long product = static_cast<long long>(a) * b;
    long long quotient = (std::llabs(product) + std::llabs(c) / 2) / std::llabs(c);
    if ((product < 0) != (c < 0)) quotient = -quotient;
    return static_cast<int>(quotient);
}

// The width is the average of the 52 letters, rounded to the nearest pixel: 338 pixels give 338 /
// 26 = 13, then (13 + 1) / 2 = 7.
DialogBaseUnits DialogBaseUnitsOf(const QFont& font) {
    const QFontMetrics metrics(font);
    const int width = metrics.horizontalAdvance(
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"));
    return {(width / 26 + 1) / 2, metrics.height()};
}

QFont DialogFont(const QString& faceName, int pointSize) {
    for (const FontStandIn& row : FontStandIns()) {
        const QString face = QString::fromUtf16(row.face);
        if (face == faceName && QFont::substitutes(face).isEmpty()) {
            QFont::insertSubstitutions(face, row.standIns);
        }
    }
    QFont font(faceName, pointSize);
    return font;
}

// Copies from the control to value when m_bSaveAndValidate is set, otherwise the other way. An id
// that matches no control leaves value as it was, since each cast of a null pointer gives null.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value) {
    QWidget* control = pDX->m_pDlgWnd->GetDlgItem(nIDC);
    if (auto* edit = qobject_cast<QPlainTextEdit*>(control)) {
        if (pDX->m_bSaveAndValidate) {
            // toPlainText would turn no-break spaces into plain ones; the raw text keeps them,
            // with Unicode separators as line ends.
            value = FromControlText(edit->document()->toRawText());
        } else {
            edit->setPlainText(ToControlText(value));
        }
    } else if (auto* line = qobject_cast<QLineEdit*>(control)) {
        if (pDX->m_bSaveAndValidate) {
            value = line->text();
        } else {
            line->setText(value);
        }
    } else if (auto* label = qobject_cast<QLabel*>(control)) {
        if (pDX->m_bSaveAndValidate) {
            value = label->text();
        } else {
            label->setText(value);
        }
    } else if (auto* button = qobject_cast<QPushButton*>(control)) {
        if (pDX->m_bSaveAndValidate) {
            value = button->text();
        } else {
            button->setText(value);
        }
    }
}

CDialog::CDialog(const DlgTemplate* pTemplate, QWidget* pParentWnd)
    : m_pTemplate(pTemplate), m_pParentWnd(pParentWnd) {}

CDialog::~CDialog() = default;

const DialogMessageMap* CDialog::GetThisMessageMap() {
    static const DialogMessageMap map{nullptr, {}};
    return &map;
}

const DialogMessageMap* CDialog::GetMessageMap() const { return GetThisMessageMap(); }

CDialog* CDialog::FromHandle(const QWidget* pWnd) {
    const auto* window = dynamic_cast<const DialogWindow*>(pWnd);
    return window ? window->Owner() : nullptr;
}

QWidget* CDialog::GetDlgItem(int nID) const {
    if (!m_pTemplate) return nullptr;
    // One index serves both lists because CreateControls adds one control per item, in order.
    // Outside DoModal m_controls is empty and the answer is null; of two items with the same id
    // the first is found.
    for (size_t i = 0; i < m_controls.size(); ++i) {
        if (m_pTemplate->items[i].id == nID) return m_controls[i];
    }
    return nullptr;
}

bool CDialog::UpdateData(bool bSaveAndValidate) {
    if (!m_pWnd) return false;
    CDataExchange dx(this, bSaveAndValidate);
    DoDataExchange(&dx);
    return true;
}

void CDialog::DoDataExchange(CDataExchange*) {}

// Returning true asks DoModal to focus the first usable tab stop; returning false leaves the focus
// to the override.
bool CDialog::OnInitDialog() {
    UpdateData(false);
    return true;
}

void CDialog::OnOK() {
    if (!UpdateData(true)) return;
    EndDialog(IDOK);
}

void CDialog::OnCancel() { EndDialog(IDCANCEL); }

void CDialog::EndDialog(int nResult) {
    if (m_pWnd) m_pWnd->done(nResult);
}

// Searches the map that GetMessageMap gives and then its bases, and the first entry with the id
// wins. When the whole chain has none, OK and Cancel get their default handlers and other ids are
// dropped.
void CDialog::OnCommand(int nID) {
    for (const DialogMessageMap* map = GetMessageMap(); map; map = map->pBaseMap) {
        for (const DialogMessageEntry& entry : map->entries) {
            if (entry.nID == nID) {
                (this->*entry.pfn)();
                return;
            }
        }
    }
    if (nID == IDOK) {
        OnOK();
    } else if (nID == IDCANCEL) {
        OnCancel();
    }
}

bool CDialog::CreateControls() {
    const DlgTemplate& t = *m_pTemplate;
    const QFont font = DialogFont(t.fontName, t.pointSize);
    m_pWnd->setFont(font);
    const DialogBaseUnits bu = DialogBaseUnitsOf(font);
    // Horizontal dialog units are quarters of the base width, vertical ones eighths of the base
    // height: with base units 7 by 16, the point (10, 20) gives MulDiv(10, 7, 4) = 18 and
    // MulDiv(20, 16, 8) = 40.
    auto toPixels = [&](int x, int y, int cx, int cy) {
        return QRect(MulDiv(x, bu.x, 4), MulDiv(y, bu.y, 8), MulDiv(cx, bu.x, 4),
                     MulDiv(cy, bu.y, 8));
    };

    m_pWnd->setObjectName(QString::fromLatin1(t.name));
    m_pWnd->setWindowTitle(t.caption);
    m_pWnd->setFixedSize(toPixels(0, 0, t.cx, t.cy).size());

    QWidget* previousTabStop = nullptr;
    for (const DlgItemTemplate& item : t.items) {
        QWidget* control = nullptr;
        const bool tabStop = (item.style & WS_TABSTOP) != 0;
        switch (item.cls) {
            case DlgClass::Button: {
                auto* button = new QPushButton(item.text, m_pWnd);
                button->setAutoDefault(true);
                // The button kind is a number in the low four bits, not a flag, so it is masked
                // out and compared as a whole.
                button->setDefault((item.style & 0x0F) == BS_DEFPUSHBUTTON);
                button->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
                const int id = item.id;
                auto* window = static_cast<DialogWindow*>(m_pWnd);
                QObject::connect(button, &QPushButton::clicked, window,
                                 [window, id] { window->Dispatch(id); });
                control = button;
                break;
            }
            case DlgClass::Edit: {
                if (item.style & ES_MULTILINE) {
                    auto* edit = new DlgEdit(m_pWnd, (item.style & ES_WANTRETURN) != 0);
                    edit->setReadOnly((item.style & ES_READONLY) != 0);
                    // Qt's read-only state allows selection with the mouse alone; this adds the
                    // keyboard and still leaves the text uneditable.
                    if (edit->isReadOnly()) {
                        edit->setTextInteractionFlags(Qt::TextSelectableByMouse |
                                                      Qt::TextSelectableByKeyboard);
                    }
                    edit->setTabChangesFocus(true);
                    const bool wrap = (item.style & (ES_AUTOHSCROLL | WS_HSCROLL)) == 0;
                    edit->setLineWrapMode(wrap ? QPlainTextEdit::WidgetWidth
                                               : QPlainTextEdit::NoWrap);
                    edit->setVerticalScrollBarPolicy(
                        (item.style & WS_VSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                    edit->setHorizontalScrollBarPolicy(
                        (item.style & WS_HSCROLL) ? Qt::ScrollBarAlwaysOn : Qt::ScrollBarAlwaysOff);
                    if (!(item.style & WS_BORDER)) edit->setFrameShape(QFrame::NoFrame);
                    edit->setPlainText(ToControlText(item.text));
                    control = edit;
                } else {
                    auto* line = new QLineEdit(item.text, m_pWnd);
                    line->setReadOnly((item.style & ES_READONLY) != 0);
                    line->setFrame((item.style & WS_BORDER) != 0);
                    control = line;
                }
                control->setFocusPolicy(tabStop ? Qt::StrongFocus : Qt::ClickFocus);
                break;
            }
            case DlgClass::Static: {
                auto* label = new QLabel(m_pWnd);
                label->setFocusPolicy(Qt::NoFocus);
                if ((item.style & SS_TYPEMASK) == SS_ICON) {
                    label->setPixmap(t.icon.pixmap(32, 32));
                } else {
                    // QLabel guesses at rich text by default; a text with tags in it is to be
                    // shown as it stands.
                    label->setTextFormat(Qt::PlainText);
                    label->setWordWrap(true);
                    label->setAlignment(Qt::AlignLeft | Qt::AlignTop);
                    label->setText(item.text);
                }
                control = label;
                break;
            }
        }
        control->setObjectName(QString::fromLatin1(item.name));
        QRect rect = toPixels(item.x, item.y, item.cx, item.cy);
        if (item.cls == DlgClass::Static && (item.style & SS_TYPEMASK) == SS_ICON) {
            rect.setSize(QSize(32, 32));  // an icon static takes the icon's own size
        }
        control->setGeometry(rect);
        control->setVisible((item.style & WS_VISIBLE) != 0);
        if (tabStop) {
            // Links each tab stop to the one before, so Tab follows the template's order and
            // passes over the other controls.
            if (previousTabStop) QWidget::setTabOrder(previousTabStop, control);
            previousTabStop = control;
        }
        // Hidden controls and those without a tab stop are added too, to keep the indexes equal to
        // the template's.
        m_controls.push_back(control);
    }
    return true;
}

// Widens buttons and one-line labels whose text needs more room than the template gave, pushes
// their right-hand neighbours along and then widens the window to keep its right margin. Nothing
// is made narrower, and heights stay.
void CDialog::FitControlsToTexts() {
    const int width = m_pWnd->width();
    int right = 0;
    for (const QWidget* control : m_controls) right = std::max(right, control->geometry().right());
    // right() is the last pixel inside a control: in a window 300 wide with the rightmost pixel at
    // 289, the margin is 300 - 1 - 289 = 10.
    const int rightMargin = std::max(0, width - 1 - right);
    for (QWidget* control : m_controls) {
        int needed = 0;
        if (auto* button = qobject_cast<QPushButton*>(control)) {
            // The caption and the style's margins, without the style's minimum button width.
            QString caption = button->text();
            // Each && is set aside as U+0001 so that removing the mnemonic marks does not take it:
            // A&&B &C becomes A&B C.
            caption.replace(QLatin1String("&&"), QStringLiteral("\x01")).remove(u'&');
            caption.replace(u'\x01', u'&');
            const QStyle* style = button->style();
            needed = QFontMetrics(button->font()).horizontalAdvance(caption) +
                     2 * style->pixelMetric(QStyle::PM_ButtonMargin, nullptr, button) +
                     2 * style->pixelMetric(QStyle::PM_DefaultFrameWidth, nullptr, button);
        } else if (auto* label = qobject_cast<QLabel*>(control)) {
            const QFontMetrics metrics(label->font());
            const bool oneLine =
                !label->text().contains(u'\n') && label->height() < 2 * metrics.lineSpacing();
            if (label->pixmap().isNull() && oneLine)
                needed = metrics.horizontalAdvance(label->text()) + 2 * label->margin();
        }
        const int grow = needed - control->width();
        if (grow <= 0) continue;
        const QRect before = control->geometry();
        for (QWidget* other : m_controls) {
            const QRect r = other->geometry();
            // Controls wholly to the right that share a pixel row move by the growth, so the gaps
            // in the row stay as they were.
            if (other != control && r.left() > before.right() && r.top() <= before.bottom() &&
                r.bottom() >= before.top())
                other->move(r.x() + grow, r.y());
        }
        control->resize(needed, control->height());
    }
    for (const QWidget* control : m_controls) right = std::max(right, control->geometry().right());
    // If the rightmost pixel goes from 289 to 304 in a window 300 wide with a margin of 10, the
    // new width is 304 + 1 + 10 = 315.
    if (right + 1 + rightMargin > width)
        m_pWnd->setFixedSize(right + 1 + rightMargin, m_pWnd->height());
}

int CDialog::DoModal() {
    if (!m_pTemplate) return -1;
    QWidget* owner = m_pParentWnd ? m_pParentWnd->window() : ApplicationMainWindow();
    const Qt::WindowFlags flags = Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                  Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint |
                                  Qt::MSWindowsFixedSizeDialogHint;
    auto window = std::make_unique<DialogWindow>(this, owner, flags);
    window->setModal(true);
    window->setWindowModality(Qt::ApplicationModal);
    m_pWnd = window.get();
    // Declared after window, so it is destroyed first: m_pWnd and m_controls are emptied before
    // the widgets go, on each way out, exceptions included.
    struct Reset {
        CDialog* self;
        ~Reset() {
            self->m_pWnd = nullptr;
            self->m_controls.clear();
        }
    } reset{this};

    if (!CreateControls()) return -1;
    if (m_pTemplate->x != 0 || m_pTemplate->y != 0) {
        // A template that gives its own position is not centred over the owner.
        const QPoint origin = owner ? owner->geometry().topLeft() : QPoint();
        const DialogBaseUnits bu = DialogBaseUnitsOf(m_pWnd->font());
        window->move(origin +
                     QPoint(MulDiv(m_pTemplate->x, bu.x, 4), MulDiv(m_pTemplate->y, bu.y, 8)));
    }
    // Runs before the fitting, which measures the texts it sets, and before the search for the
    // focus, which skips controls it disabled.
    const bool focusFirst = OnInitDialog();
    FitControlsToTexts();
    if (focusFirst) {
        for (size_t i = 0; i < m_controls.size(); ++i) {
            const std::uint32_t style = m_pTemplate->items[i].style;
            if ((style & WS_TABSTOP) && (style & WS_VISIBLE) && m_controls[i]->isEnabled()) {
                window->m_firstFocus = m_controls[i];
                break;
            }
        }
    }
    const int result = window->exec();
    // The owner gets the activation back before the dialog window goes, as on Windows; left to
    // the window manager, it could go to any other window.
    if (owner && owner->isVisible()) owner->activateWindow();
    return result;
}
