#pragma once
// Modal dialogs built from classic dialog templates, in the manner of the Windows framework's
// CDialog: a template gives the frame and the controls in dialog units, which are converted to
// pixels with the base units of the dialog's font (as Windows does), and the controls follow the
// dialog manager's rules: Tab walks the tab stops in template order, Enter presses the focused
// push button or else the default one, Esc and the close box cancel, and a multi-line edit takes
// Enter for itself only when it has ES_WANTRETURN.
//
// A CDialog object only describes the dialog; DoModal creates the window, runs the modal loop and
// destroys the window again, so the object can be shown any number of times.

#include <QFont>
#include <QIcon>
#include <QString>
#include <cstdint>
#include <span>
#include <vector>

class QDialog;
class QWidget;

// Command and control identifiers of the dialog manager.
constexpr int IDOK = 1;
constexpr int IDCANCEL = 2;
constexpr int IDC_STATIC = -1;

// Window and control styles, with their Windows values, as far as templates use them.
namespace dlgstyle {
constexpr std::uint32_t WS_POPUP = 0x80000000;
constexpr std::uint32_t WS_CHILD = 0x40000000;
constexpr std::uint32_t WS_VISIBLE = 0x10000000;
constexpr std::uint32_t WS_CAPTION = 0x00C00000;
constexpr std::uint32_t WS_BORDER = 0x00800000;
constexpr std::uint32_t WS_VSCROLL = 0x00200000;
constexpr std::uint32_t WS_HSCROLL = 0x00100000;
constexpr std::uint32_t WS_SYSMENU = 0x00080000;
constexpr std::uint32_t WS_GROUP = 0x00020000;
constexpr std::uint32_t WS_TABSTOP = 0x00010000;
constexpr std::uint32_t DS_SETFONT = 0x00000040;
constexpr std::uint32_t DS_MODALFRAME = 0x00000080;
constexpr std::uint32_t DS_CENTER = 0x00000800;
constexpr std::uint32_t BS_DEFPUSHBUTTON = 0x00000001;
constexpr std::uint32_t SS_TYPEMASK = 0x0000001F;
constexpr std::uint32_t SS_ICON = 0x00000003;
constexpr std::uint32_t SS_NOPREFIX = 0x00000080;
constexpr std::uint32_t ES_MULTILINE = 0x00000004;
constexpr std::uint32_t ES_AUTOVSCROLL = 0x00000040;
constexpr std::uint32_t ES_AUTOHSCROLL = 0x00000080;
constexpr std::uint32_t ES_READONLY = 0x00000800;
constexpr std::uint32_t ES_WANTRETURN = 0x00001000;
}  // namespace dlgstyle

// The predefined window classes a classic template names by atom.
enum class DlgClass { Button = 0x0080, Edit = 0x0081, Static = 0x0082 };

struct DlgItemTemplate {
    DlgClass cls;
    int id;            // IDC_STATIC (-1) for controls the program never addresses
    const char* name;  // the identifier's name, e.g. "IDOK"; becomes the widget's objectName
    QString text;      // caption; empty for an SS_ICON static, which shows the dialog's icon
    int x, y, cx, cy;  // dialog units
    std::uint32_t style;
};

struct DlgTemplate {
    int id;
    const char* name;  // e.g. "IDD_ABOUTBOX"; becomes the dialog's objectName
    std::uint32_t style;
    int x, y, cx, cy;  // dialog units; cx, cy are the client area
    QString caption;
    QString fontName;  // DS_SETFONT: the face name asked for
    int pointSize;
    QIcon icon;  // what an SS_ICON static shows (the template names the application icon)
    std::vector<DlgItemTemplate> items;  // template order, which is also the tab order
};

// Dialog base units of a font, computed as Windows does: x from the average width of the 52 Latin
// letters, y from the font's height.
struct DialogBaseUnits {
    int x = 0;
    int y = 0;
};
DialogBaseUnits DialogBaseUnitsOf(const QFont& font);
// Windows' MulDiv: a * b / c rounded half away from zero.
int MulDiv(int a, int b, int c);

// The font a template asks for. A face name that no installed font carries (the Windows
// "ＭＳ Ｐゴシック") is substituted by an installed font of the same kind.
QFont DialogFont(const QString& faceName, int pointSize);

class CDialog;

class CDataExchange {
public:
    CDataExchange(CDialog* pDlgWnd, bool bSaveAndValidate)
        : m_pDlgWnd(pDlgWnd), m_bSaveAndValidate(bSaveAndValidate) {}
    CDialog* m_pDlgWnd;
    bool m_bSaveAndValidate;  // true: controls to members; false: members to controls
};

// Exchanges an edit control's text with a string whose lines end with CR LF, as the text of a
// multi-line edit control does.
void DDX_Text(CDataExchange* pDX, int nIDC, QString& value);

// The handlers of a dialog's message map: a button click of a control, bound to a member.
using DialogHandler = void (CDialog::*)();
struct DialogMessageEntry {
    int nID;
    DialogHandler pfn;
};
struct DialogMessageMap {
    const DialogMessageMap* pBaseMap;
    std::span<const DialogMessageEntry> entries;
};

class CDialog {
public:
    // pTemplate may be null (a template that does not exist): DoModal then returns -1.
    explicit CDialog(const DlgTemplate* pTemplate, QWidget* pParentWnd = nullptr);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    // Shows the dialog modally, owned by the parent or else the application's main window, centred
    // over it, and returns the value given to EndDialog: IDOK, IDCANCEL, or -1 when there is no
    // template. A handler that throws is reported like a failed command; the dialog stays open.
    virtual int DoModal();
    void EndDialog(int nResult);

    // The dialog's window while DoModal runs; null otherwise.
    QDialog* GetSafeHwnd() const { return m_pWnd; }
    QWidget* GetDlgItem(int nID) const;
    const DlgTemplate* GetTemplate() const { return m_pTemplate; }
    bool UpdateData(bool bSaveAndValidate = true);

    // The CDialog behind a dialog window created by DoModal, or null.
    static CDialog* FromHandle(const QWidget* pWnd);

protected:
    virtual bool OnInitDialog();  // fills the controls; true: focus to the first tab stop
    virtual void OnOK();          // reads the controls back and ends with IDOK
    virtual void OnCancel();      // ends with IDCANCEL
    virtual void DoDataExchange(CDataExchange* pDX);
    virtual const DialogMessageMap* GetMessageMap() const;
    static const DialogMessageMap* GetThisMessageMap();

private:
    friend class DialogWindow;
    void OnCommand(int nID);
    bool CreateControls();
    // A one-line static or a button whose text needs more room than its template gives (a
    // translation longer than the text the template was drawn for, a wider stand-in font) grows
    // to the right; the controls to its right on the same rows move along, and the dialog grows
    // so that everything stays inside it. A text that fits keeps the template's geometry.
    void FitControlsToTexts();

    const DlgTemplate* m_pTemplate;
    QWidget* m_pParentWnd;
    QDialog* m_pWnd = nullptr;
    std::vector<QWidget*> m_controls;  // template order
};
