#include "DialogTemplates.h"

#include <QCoreApplication>
#include <QString>

#include "AppIcon.h"
#include "KotoamiBuildInfo.h"

using namespace dlgstyle;

namespace {

// Frame of every dialog: WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT.
constexpr std::uint32_t kDialogStyle = 0x80C800C0;
static_assert(kDialogStyle == (WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME | DS_SETFONT));

// The Windows dialog font, asked for by name (CDialog substitutes an installed font).
const QString kFontName = QStringLiteral("ＭＳ Ｐゴシック");
constexpr int kFontPoints = 9;

QString U8(const char* text) { return QString::fromUtf8(text); }

// A caption in the interface language; the templates are built when the first dialog opens, once
// the translators are installed.
QString Tr(const char* text) { return QCoreApplication::translate("DialogTemplates", text); }

// The home-page address as a button caption: '&' would mark a mnemonic.
QString ButtonCaption(QString text) { return text.replace(QLatin1Char('&'), QLatin1String("&&")); }

QString VersionLine() {
    return QStringLiteral("Kotoami Version %1.%2")
        .arg(kotoami::build::kVersionMajor)
        .arg(kotoami::build::kVersionMinor, 2, 10, QLatin1Char('0'));
}

// One row per template, then one row per control in template order:
// {class, id, name, text, x, y, cx, cy, style}, in dialog units.
// clang-format off
std::vector<DlgTemplate> BuildTemplates() {
    std::vector<DlgTemplate> t;
    t.push_back(DlgTemplate{
        IDD_ABOUTBOX, "IDD_ABOUTBOX", kDialogStyle, 0, 0, 235, 63,
        Tr(QT_TRANSLATE_NOOP("DialogTemplates", "■Kotoamiのバージョン情報")), kFontName, kFontPoints, KotoamiIcon(),
        {
            {DlgClass::Static, IDC_STATIC, "IDC_STATIC_ICON", {}, 11, 17, 20, 20, 0x50000003},
            {DlgClass::Static, IDC_STATIC, "IDC_STATIC_VERSION", VersionLine(), 41, 10, 119, 8,
             0x50020080},
            {DlgClass::Static, IDC_STATIC, "IDC_STATIC_COPYRIGHT",
             U8(kotoami::build::kLegalCopyright), 41, 26, 119, 8, 0x50020000},
            {DlgClass::Button, IDOK, "IDOK", QStringLiteral("OK"), 178, 7, 50, 14, 0x50030001},
            {DlgClass::Static, IDC_STATIC, "IDC_STATIC_CONTACT",
             QStringLiteral("E-mail:") + U8(kotoami::build::kContactEmail), 41, 42, 124, 13,
             0x50020000},
        }});
    t.push_back(DlgTemplate{
        IDD_DONATION, "IDD_DONATION", kDialogStyle, 0, 0, 247, 201,
        Tr(QT_TRANSLATE_NOOP("DialogTemplates", "■募金のお願い - ORVEK")), kFontName, kFontPoints, {},
        {
            {DlgClass::Button, IDOK, "IDOK", QStringLiteral("OK"), 190, 180, 50, 14, 0x50010001},
            {DlgClass::Edit, IDC_DONATION_TEXT, "IDC_DONATION_TEXT", {}, 7, 7, 233, 169,
             0x50A11844},
            {DlgClass::Button, IDC_HOMEPAGE, "IDC_HOMEPAGE",
             ButtonCaption(U8(kotoami::build::kHomePageUrl)), 7, 180, 169, 14, 0x50010000},
        }});
    t.push_back(DlgTemplate{
        IDD_PROGRAM_INFO, "IDD_PROGRAM_INFO", kDialogStyle, 0, 0, 245, 213,
        Tr(QT_TRANSLATE_NOOP("DialogTemplates", "■Kotoamiについて")), kFontName, kFontPoints, {},
        {
            {DlgClass::Button, IDOK, "IDOK", QStringLiteral("OK"), 97, 192, 50, 14, 0x50010001},
            {DlgClass::Edit, IDC_PROGRAM_INFO_TEXT, "IDC_PROGRAM_INFO_TEXT", {}, 7, 7, 231, 183,
             0x50A10844},
        }});
    return t;
}
// clang-format on

}  // namespace

const DlgTemplate* FindDialogTemplate(int nIDTemplate) {
    static const std::vector<DlgTemplate> templates = BuildTemplates();
    for (const DlgTemplate& t : templates) {
        if (t.id == nIDTemplate) return &t;
    }
    return nullptr;
}
