/*
 * Maps numeric string identifiers to the texts shown to the user, translating a text each time it
 * is asked for. Find scans a constant table of untranslated source texts, and both LoadString and
 * HasString rest on it. DocTemplateField takes one piece of a composite row that it gets through
 * LoadString. No result is cached, so a translator affects only the calls made after it is
 * installed.
 */
#include "Strings.h"

#include <QCoreApplication>
#include <QStringList>

namespace {

struct StringRow {
    UINT id;
    // Doubles as the lookup key in the catalogues: after an edit here, a catalogue entry made for
    // the old wording no longer matches and the source text is shown.
    const char* text;  // UTF-8, the source text of the translation
};

// STRINGTABLE
// clang-format off
constexpr StringRow kStrings[] = {
    {IDR_MAINFRAME,                 "Kotoami\n\nKotoam\n\n\nKotoami.Document\nKotoam Document"},
    {AFX_IDS_APP_TITLE,             "Kotoami"},
    {AFX_IDS_OPENFILE,              QT_TRANSLATE_NOOP("Strings", "開く")},
    {AFX_IDS_SAVEFILE,              QT_TRANSLATE_NOOP("Strings", "名前を付けて保存")},
    {AFX_IDS_ALLFILTER,             QT_TRANSLATE_NOOP("Strings", "すべてのﾌｧｲﾙ (*.*)")},
    {AFX_IDS_UNTITLED,              QT_TRANSLATE_NOOP("Strings", "無題")},
    {AFX_IDS_UNNAMED_FILE,          QT_TRANSLATE_NOOP("Strings", "無題のﾌｧｲﾙ")},
    {AFX_IDS_MEMORY_EXCEPTION,      QT_TRANSLATE_NOOP("Strings", "ﾒﾓﾘが不足しています。")},
    {AFX_IDP_FAILED_TO_OPEN_DOC,    QT_TRANSLATE_NOOP("Strings", "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。")},
    {AFX_IDP_FAILED_TO_SAVE_DOC,    QT_TRANSLATE_NOOP("Strings", "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。")},
    {AFX_IDP_ASK_TO_SAVE,           QT_TRANSLATE_NOOP("Strings", "%1 への変更を保存しますか?")},
    {AFX_IDP_FAILED_TO_CREATE_DOC,  QT_TRANSLATE_NOOP("Strings", "空のﾄﾞｷｭﾒﾝﾄの作成に失敗しました。")},
    {AFX_IDP_FILE_TOO_LARGE,        QT_TRANSLATE_NOOP("Strings", "ﾌｧｲﾙが大きすぎて開けません。")},
    {AFX_IDP_FAILED_TO_START_PRINT, QT_TRANSLATE_NOOP("Strings", "印刷ｼﾞｮﾌﾞを開始できませんでした。")},
    {AFX_IDP_UNREG_DONE,            QT_TRANSLATE_NOOP("Strings", "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI ﾌｧｲﾙも削除されました。")},
    {AFX_IDP_FAILED_INVALID_FORMAT, QT_TRANSLATE_NOOP("Strings", "予期しないﾌｧｲﾙ形式です。")},
    {AFX_IDP_FILE_NONE + 0,         QT_TRANSLATE_NOOP("Strings", "ｴﾗｰはありませんでした。")},
    {AFX_IDP_FILE_NONE + 1,         QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。")},
    {AFX_IDP_FILE_NONE + 2,         QT_TRANSLATE_NOOP("Strings", "%1 が見つかりませんでした。")},
    {AFX_IDP_FILE_NONE + 3,         QT_TRANSLATE_NOOP("Strings", "%1 には無効なﾊﾟｽが含まれています。")},
    {AFX_IDP_FILE_NONE + 4,         QT_TRANSLATE_NOOP("Strings", "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。")},
    {AFX_IDP_FILE_NONE + 5,         QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽは拒否されました。")},
    {AFX_IDP_FILE_NONE + 6,         QT_TRANSLATE_NOOP("Strings", "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。")},
    {AFX_IDP_FILE_NONE + 7,         QT_TRANSLATE_NOOP("Strings", "現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。")},
    {AFX_IDP_FILE_NONE + 8,         QT_TRANSLATE_NOOP("Strings", "%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。")},
    {AFX_IDP_FILE_NONE + 9,         QT_TRANSLATE_NOOP("Strings", "%1 のｼｰｸに失敗しました。")},
    {AFX_IDP_FILE_NONE + 10,        QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。")},
    {AFX_IDP_FILE_NONE + 11,        QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽ中に共有違反が発生しました。")},
    {AFX_IDP_FILE_NONE + 12,        QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。")},
    {AFX_IDP_FILE_NONE + 13,        QT_TRANSLATE_NOOP("Strings", "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。")},
    {AFX_IDP_FILE_NONE + 14,        QT_TRANSLATE_NOOP("Strings", "%1 の末尾以降にｱｸｾｽしようとしました。")},
};
// clang-format on

const StringRow* Find(UINT id) {
    // The first row with the identifier wins, so a second row with the same one would never be
    // reached. Row order is otherwise free.
    for (const StringRow& row : kStrings)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

QString LoadString(UINT id) {
    // The context "Strings" must equal the one in the table's QT_TRANSLATE_NOOP marks, or no
    // translation is found. A %1 stays in the result for the caller to fill in.
    const StringRow* row = Find(id);
    return row ? QCoreApplication::translate("Strings", row->text) : QString();
}

bool HasString(UINT id) { return Find(id) != nullptr; }

// Empty fields are kept, so positions stay fixed: field 0 is "Kotoami", 1 is empty, 2 is "Kotoam"
// and 6 is "Kotoam Document". An n outside the list gives an empty string.
QString DocTemplateField(int n) { return LoadString(IDR_MAINFRAME).split(u'\n').value(n); }
