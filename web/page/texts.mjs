// The page's texts in Japanese, the program's own. Each is marked for the interface catalogues
// (res/translations/kotoami_<language>.ts, context "Page"), from which the build takes the
// translations (web/tools/catalogues.mjs); a text without an entry there fails the build.

const QT_TRANSLATE_NOOP = (context, text) => text;

export const TEXTS = {
  open: QT_TRANSLATE_NOOP("Page", "開く"),
  saveRomaji: QT_TRANSLATE_NOOP("Page", "上書き保存"),
  saveHiragana: QT_TRANSLATE_NOOP("Page", "ひらがな変換して保存"),
  copy: QT_TRANSLATE_NOOP("Page", "コピー"),
  wordCheck: QT_TRANSLATE_NOOP("Page", "完全に変換できない単語は変換しない"),
  editor: QT_TRANSLATE_NOOP("Page", "ローマ字"),
  viewer: QT_TRANSLATE_NOOP("Page", "ひらがな"),
  untitled: QT_TRANSLATE_NOOP("Page", "無題"),
  copied: QT_TRANSLATE_NOOP("Page", "ひらがなをコピーしました。"),
  copyFailed: QT_TRANSLATE_NOOP("Page", "コピーできませんでした。"),
  openFailed: QT_TRANSLATE_NOOP("Page", "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。"),
  // The long texts on one line each: lupdate skips a call whose arguments end in a comma, as
  // Prettier would write them.
  // prettier-ignore
  notShiftJis: QT_TRANSLATE_NOOP("Page", "%1 には Shift-JIS で保存できない文字が含まれています。\nUTF-8 で保存しますか?"),
  // prettier-ignore
  notUtf8: QT_TRANSLATE_NOOP("Page", "%1 には UTF-8 で保存できないバイトが %2 個含まれています。\n置換文字 (U+FFFD) にして保存しますか?"),
  newText: QT_TRANSLATE_NOOP("Page", "新規作成"),
  nextUnconverted: QT_TRANSLATE_NOOP("Page", "次の未変換の単語"),
  previousUnconverted: QT_TRANSLATE_NOOP("Page", "前の未変換の単語"),
  markUnconverted: QT_TRANSLATE_NOOP("Page", "未変換の単語に印を付ける"),
  unconvertedCount: QT_TRANSLATE_NOOP("Page", "未変換の単語: %1"),
  nextUnconvertedTip: QT_TRANSLATE_NOOP("Page", "F8 で次の未変換の単語に移動します"),
  encoding: QT_TRANSLATE_NOOP("Page", "文字コード"),
  lineEnd: QT_TRANSLATE_NOOP("Page", "改行コード"),
  utf8Bom: QT_TRANSLATE_NOOP("Page", "UTF-8 (BOM 付き)"),
  // CodeMirror's search panel, by its English phrases (searchPhrases in page.js).
  searchFind: QT_TRANSLATE_NOOP("Page", "検索"),
  searchReplace: QT_TRANSLATE_NOOP("Page", "置換"),
  searchNext: QT_TRANSLATE_NOOP("Page", "次へ"),
  searchPrevious: QT_TRANSLATE_NOOP("Page", "前へ"),
  searchAll: QT_TRANSLATE_NOOP("Page", "すべて"),
  searchMatchCase: QT_TRANSLATE_NOOP("Page", "大文字と小文字を区別"),
  searchRegexp: QT_TRANSLATE_NOOP("Page", "正規表現"),
  searchByWord: QT_TRANSLATE_NOOP("Page", "単語単位"),
  searchReplaceOne: QT_TRANSLATE_NOOP("Page", "置換する"),
  searchReplaceAll: QT_TRANSLATE_NOOP("Page", "すべて置換"),
  searchClose: QT_TRANSLATE_NOOP("Page", "閉じる"),
  searchCurrentMatch: QT_TRANSLATE_NOOP("Page", "現在の一致"),
  searchReplacedNMatches: QT_TRANSLATE_NOOP("Page", "$ 個置換しました"),
  searchReplacedMatchOnLineN: QT_TRANSLATE_NOOP("Page", "$ 行目を置換しました"),
  searchOnLine: QT_TRANSLATE_NOOP("Page", "行目"),
  searchGoToLine: QT_TRANSLATE_NOOP("Page", "指定行へ移動"),
  searchGo: QT_TRANSLATE_NOOP("Page", "移動"),
};

// The product's name, the same in every language.
export const TITLE = "Kotoami";
