#include "Strings.h"

#include <QStringList>

namespace {

struct StringRow {
    UINT id;
    const char* text;  // UTF-8
};

// STRINGTABLE
// clang-format off
constexpr StringRow kStrings[] = {
    {IDR_MAINFRAME,                 "Kotoami\n\nKotoam\n\n\nKotoami.Document\nKotoam Document"},
    {AFX_IDS_APP_TITLE,             "Kotoami"},
    {AFX_IDS_OPENFILE,              "開く"},
    {AFX_IDS_SAVEFILE,              "名前を付けて保存"},
    {AFX_IDS_ALLFILTER,             "すべてのﾌｧｲﾙ (*.*)"},
    {AFX_IDS_UNTITLED,              "無題"},
    {AFX_IDS_UNNAMED_FILE,          "無題のﾌｧｲﾙ"},
    {AFX_IDS_MEMORY_EXCEPTION,      "ﾒﾓﾘが不足しています。"},
    {AFX_IDP_FAILED_TO_OPEN_DOC,    "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"},
    {AFX_IDP_FAILED_TO_SAVE_DOC,    "ﾄﾞｷｭﾒﾝﾄの保存に失敗しました。"},
    {AFX_IDP_ASK_TO_SAVE,           "%1 への変更を保存しますか?"},
    {AFX_IDP_FAILED_TO_CREATE_DOC,  "空のﾄﾞｷｭﾒﾝﾄの作成に失敗しました。"},
    {AFX_IDP_FILE_TOO_LARGE,        "ﾌｧｲﾙが大きすぎて開けません。"},
    {AFX_IDP_FAILED_TO_START_PRINT, "印刷ｼﾞｮﾌﾞを開始できませんでした。"},
    {AFX_IDP_UNREG_DONE,            "ｼｽﾃﾑ ﾚｼﾞｽﾄﾘ ｴﾝﾄﾘは削除されています。また、INI ﾌｧｲﾙがある場合は、INI ﾌｧｲﾙも削除されました。"},
    {AFX_IDP_FAILED_INVALID_FORMAT, "予期しないﾌｧｲﾙ形式です。"},
    {AFX_IDP_FILE_NONE + 0,         "ｴﾗｰはありませんでした。"},
    {AFX_IDP_FILE_NONE + 1,         "%1 へのｱｸｾｽ中に不明なｴﾗｰが発生しました。"},
    {AFX_IDP_FILE_NONE + 2,         "%1 が見つかりませんでした。"},
    {AFX_IDP_FILE_NONE + 3,         "%1 には無効なﾊﾟｽが含まれています。"},
    {AFX_IDP_FILE_NONE + 4,         "開いているﾌｧｲﾙが多すぎるため、%1 を開けませんでした。"},
    {AFX_IDP_FILE_NONE + 5,         "%1 へのｱｸｾｽは拒否されました。"},
    {AFX_IDP_FILE_NONE + 6,         "%1 へ無効なﾌｧｲﾙ ﾊﾝﾄﾞﾙが関連付けられていました。"},
    {AFX_IDP_FILE_NONE + 7,         "現在のﾃﾞｨﾚｸﾄﾘ %1 は削除できませんでした。"},
    {AFX_IDP_FILE_NONE + 8,         "%1 を作成できませんでした。そのﾃﾞｨﾚｸﾄﾘはいっぱいです。"},
    {AFX_IDP_FILE_NONE + 9,         "%1 のｼｰｸに失敗しました。"},
    {AFX_IDP_FILE_NONE + 10,        "%1 へのｱｸｾｽ中にﾊｰﾄﾞｳｪｱ I/O ｴﾗｰが報告されました。"},
    {AFX_IDP_FILE_NONE + 11,        "%1 へのｱｸｾｽ中に共有違反が発生しました。"},
    {AFX_IDP_FILE_NONE + 12,        "%1 へのｱｸｾｽ中にﾛｯｸ違反が発生しました。"},
    {AFX_IDP_FILE_NONE + 13,        "%1 へのｱｸｾｽ中にﾃﾞｨｽｸがいっぱいになりました。"},
    {AFX_IDP_FILE_NONE + 14,        "%1 の末尾以降にｱｸｾｽしようとしました。"},
};
// clang-format on

const StringRow* Find(UINT id) {
    for (const StringRow& row : kStrings)
        if (row.id == id) return &row;
    return nullptr;
}

}  // namespace

QString LoadString(UINT id) {
    const StringRow* row = Find(id);
    return row ? QString::fromUtf8(row->text) : QString();
}

bool HasString(UINT id) { return Find(id) != nullptr; }

QString DocTemplateField(int n) { return LoadString(IDR_MAINFRAME).split(u'\n').value(n); }
