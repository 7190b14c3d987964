/*
 * Holds the main menu and the key table as constant rows and composes the display text of a menu
 * item. The two tables meet only in the command id: a shortcut in a menu row is merely text to
 * show, while the key itself is a row of the second table, so changing one such as Ctrl+N takes an
 * edit in both. Labels are only marked for translation where they stand; MenuRowText looks up the
 * translation each time it is called.
 */
#include "Menu.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <Qt>

namespace {

// IDR_MAINFRAME MENU
// clang-format off
constexpr MenuRow kMainMenu[] = {
    // flags               command                 label                                             shortcut
    {MF_POPUP,              0,                      QT_TRANSLATE_NOOP("Menu", "ファイル(&F)"),                    nullptr},
    {0,                     ID_FILE_NEW,            QT_TRANSLATE_NOOP("Menu", "新規作成(&N)"),                    "Ctrl+N"},
    {0,                     ID_FILE_OPEN,           QT_TRANSLATE_NOOP("Menu", "開く(&O)..."),                     "Ctrl+O"},
    {0,                     ID_FILE_SAVE,           QT_TRANSLATE_NOOP("Menu", "上書き保存(&S)"),                  "Ctrl+S"},
    {0,                     ID_FILE_SAVE_AS,        QT_TRANSLATE_NOOP("Menu", "名前を付けて保存(&A)..."),         "Ctrl+Shift+S"},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {0,                     ID_FILE_SAVE_HIRAGANA,  QT_TRANSLATE_NOOP("Menu", "ひらがな変換して保存(&H)..."),     nullptr},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {0,                     ID_FILE_PRINT,          QT_TRANSLATE_NOOP("Menu", "印刷(&P)..."),                     "Ctrl+P"},
    {0,                     ID_FILE_PRINT_HIRAGANA, QT_TRANSLATE_NOOP("Menu", "ひらがなを印刷(&R)..."),           nullptr},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {MF_GRAYED,             ID_FILE_MRU_FILE1,      QT_TRANSLATE_NOOP("Menu", "最近使ったファイル"),              nullptr},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {MF_END,                ID_APP_EXIT,            QT_TRANSLATE_NOOP("Menu", "終了(&X)"),                        "Ctrl+Q"},

    {MF_POPUP,              0,                      QT_TRANSLATE_NOOP("Menu", "編集(&E)"),                        nullptr},
    {0,                     ID_EDIT_UNDO,           QT_TRANSLATE_NOOP("Menu", "元に戻す(&U)"),                    "Ctrl+Z"},
    {0,                     ID_EDIT_REDO,           QT_TRANSLATE_NOOP("Menu", "やり直し(&R)"),                    nullptr, QKeySequence::Redo},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {0,                     ID_EDIT_CUT,            QT_TRANSLATE_NOOP("Menu", "切り取り(&T)"),                    "Ctrl+X"},
    {0,                     ID_EDIT_COPY,           QT_TRANSLATE_NOOP("Menu", "コピー(&C)"),                      "Ctrl+C"},
    {0,                     ID_EDIT_PASTE,          QT_TRANSLATE_NOOP("Menu", "貼り付け(&P)"),                    "Ctrl+V"},
    {0,                     ID_EDIT_SELECT_ALL,     QT_TRANSLATE_NOOP("Menu", "すべて選択(&A)"),                  nullptr, QKeySequence::SelectAll},
    {0,                     ID_EDIT_COPY_HIRAGANA,  QT_TRANSLATE_NOOP("Menu", "ひらがなをコピー(&H)"),            "Ctrl+Shift+C"},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {0,                     ID_EDIT_FIND,           QT_TRANSLATE_NOOP("Menu", "検索(&F)..."),                     nullptr, QKeySequence::Find},
    {0,                     ID_EDIT_FIND_NEXT,      QT_TRANSLATE_NOOP("Menu", "次を検索(&X)"),                    "F3"},
    {0,                     ID_EDIT_FIND_PREV,      QT_TRANSLATE_NOOP("Menu", "前を検索(&S)"),                    "Shift+F3"},
    {0,                     ID_EDIT_REPLACE,        QT_TRANSLATE_NOOP("Menu", "置換(&E)..."),                     nullptr, QKeySequence::Replace},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {0,                     ID_EDIT_NEXT_UNCONVERTED, QT_TRANSLATE_NOOP("Menu", "次の未変換の単語(&N)"),          "F8"},
    {MF_END,                ID_EDIT_PREV_UNCONVERTED, QT_TRANSLATE_NOOP("Menu", "前の未変換の単語(&B)"),          "Shift+F8"},

    {MF_POPUP,              0,                      QT_TRANSLATE_NOOP("Menu", "設定(&S)"),                        nullptr},
    {MF_CHECKED,            ID_WORDCHK,             QT_TRANSLATE_NOOP("Menu", "完全に変換できない単語は変換しない(&W)"), nullptr},
    {MF_CHECKED | MF_END,   ID_MARK_UNCONVERTED,    QT_TRANSLATE_NOOP("Menu", "未変換の単語に印を付ける(&M)"),    nullptr},

    {MF_POPUP | MF_END,     0,                      QT_TRANSLATE_NOOP("Menu", "ヘルプ(&H)"),                      nullptr},
    {0,                     ID_PROGRAM_INFO,        QT_TRANSLATE_NOOP("Menu", "Kotoami について(&A)..."),         "F1"},
    {0,                     ID_APP_ABOUT,           QT_TRANSLATE_NOOP("Menu", "バージョン情報(&V)..."),           nullptr},
    {MF_SEPARATOR,          0,                      nullptr,                                                      nullptr},
    {MF_END,                ID_DONATION,            QT_TRANSLATE_NOOP("Menu", "募金のお願い(&P)..."),             nullptr},
};

// IDR_MAINFRAME ACCELERATORS
constexpr AccelRow kMainAccel[] = {
    // key              flags                         command
    {Qt::Key_N,         FVIRTKEY | FCONTROL,          ID_FILE_NEW},
    {Qt::Key_O,         FVIRTKEY | FCONTROL,          ID_FILE_OPEN},
    {Qt::Key_S,         FVIRTKEY | FCONTROL,          ID_FILE_SAVE},
    {Qt::Key_P,         FVIRTKEY | FCONTROL,          ID_FILE_PRINT},
    {Qt::Key_Z,         FVIRTKEY | FCONTROL,          ID_EDIT_UNDO},
    {Qt::Key_X,         FVIRTKEY | FCONTROL,          ID_EDIT_CUT},
    {Qt::Key_C,         FVIRTKEY | FCONTROL,          ID_EDIT_COPY},
    {Qt::Key_V,         FVIRTKEY | FCONTROL,          ID_EDIT_PASTE},
    {Qt::Key_Backspace, FVIRTKEY | FALT,              ID_EDIT_UNDO},
    {Qt::Key_Delete,    FVIRTKEY | FSHIFT,            ID_EDIT_CUT},
    {Qt::Key_Insert,    FVIRTKEY | FCONTROL,          ID_EDIT_COPY},
    {Qt::Key_Insert,    FVIRTKEY | FSHIFT,            ID_EDIT_PASTE},
    {Qt::Key_F6,        FVIRTKEY,                     ID_NEXT_PANE},
    {Qt::Key_F6,        FVIRTKEY | FSHIFT,            ID_PREV_PANE},
    {Qt::Key_F8,        FVIRTKEY,                     ID_EDIT_NEXT_UNCONVERTED},
    {Qt::Key_F8,        FVIRTKEY | FSHIFT,            ID_EDIT_PREV_UNCONVERTED},
    // The platform's keys, and those the menu names where the platform may bind others
    {Qt::Key_C,         FVIRTKEY | FCONTROL | FSHIFT, ID_EDIT_COPY_HIRAGANA},
    {Qt::Key_F3,        FVIRTKEY,                     ID_EDIT_FIND_NEXT},
    {Qt::Key_F3,        FVIRTKEY | FSHIFT,            ID_EDIT_FIND_PREV},
    {Qt::Key_S,         FVIRTKEY | FCONTROL | FSHIFT, ID_FILE_SAVE_AS},
    {Qt::Key_Q,         FVIRTKEY | FCONTROL,          ID_APP_EXIT},
    {Qt::Key_F1,        FVIRTKEY,                     ID_PROGRAM_INFO},
    {0,                 0,                            ID_EDIT_REDO,            QKeySequence::Redo},
    {0,                 0,                            ID_EDIT_SELECT_ALL,      QKeySequence::SelectAll},
    {0,                 0,                            ID_EDIT_FIND,            QKeySequence::Find},
    {0,                 0,                            ID_EDIT_FIND_NEXT,       QKeySequence::FindNext},
    {0,                 0,                            ID_EDIT_FIND_PREV,       QKeySequence::FindPrevious},
    {0,                 0,                            ID_EDIT_REPLACE,         QKeySequence::Replace},
    {0,                 0,                            ID_FILE_SAVE_AS,         QKeySequence::SaveAs},
    {0,                 0,                            ID_APP_EXIT,             QKeySequence::Quit},
    {0,                 0,                            ID_PROGRAM_INFO,         QKeySequence::HelpContents},
};
// clang-format on

}  // namespace

// The span views the static table without copying it, so it stays valid for the whole run. The
// order of the rows carries the nesting: the first popup is row 0, its items run to ID_APP_EXIT
// with MF_END in row 13, and row 14 opens the next popup. An item appended to a popup must
// therefore take over MF_END from the one before it, and the same holds for a popup added after
// the last one.
std::span<const MenuRow> MainMenuRows() { return kMainMenu; }
// One command may have several rows: ID_EDIT_COPY has Ctrl+C and Ctrl+Insert, and
// ID_EDIT_FIND_NEXT has F3 besides whatever the platform binds to FindNext. Since the platform's
// list can itself contain F3, code that reads these rows has to expect the same key twice for one
// command. The pane commands have keys here but no menu row.
std::span<const AccelRow> MainAccelRows() { return kMainAccel; }

// The text is built afresh on each call from the translators installed at that moment, so a copy
// kept across a change of language goes stale. With no translation installed, the ID_FILE_NEW row
// gives its Japanese label, a TAB and "Ctrl+N".
QString MenuRowText(const MenuRow& row) {
    // Separators leave here, before their null label could reach the translation; a shortcut in
    // such a row would be ignored as well.
    if (!row.label) return {};
    // The context has to match the one in the QT_TRANSLATE_NOOP marks of the table. Under another
    // name the lookup would find nothing and return the source text. The "&" of the mnemonic stays
    // in the result.
    QString text = QCoreApplication::translate("Menu", row.label);
    // A literal shortcut takes precedence, so standardKey counts only in rows whose shortcut is
    // nullptr, such as the one for ID_EDIT_REDO.
    if (row.shortcut) {
        // Latin-1 is enough because the shortcut literals in the table are plain ASCII, unlike the
        // labels. They are not passed through the translation, so "Ctrl+S" reads the same in every
        // language.
        text += u'\t' + QString::fromLatin1(row.shortcut);
    } else if (row.standardKey != QKeySequence::UnknownKey &&
               qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        // The platform's keys come from its theme, which only a GUI application has.
        const QList<QKeySequence> keys = QKeySequence::keyBindings(row.standardKey);
        // A platform may bind nothing to a standard key; the check keeps front() off an empty list
        // and avoids a trailing TAB. Qt puts the primary binding first, and only that one is
        // shown: if Redo had Ctrl+Shift+Z and then Ctrl+Y, the menu would name Ctrl+Shift+Z.
        // PortableText writes the key in the same untranslated style as the literals of the table.
        if (!keys.isEmpty()) text += u'\t' + keys.front().toString(QKeySequence::PortableText);
    }
    // A row with neither kind of shortcut, such as ID_DONATION, arrives here as the bare label
    // without a TAB, and so does a standard-key row when there is no GUI application.
    return text;
}
