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
};

// The product's name, the same in every language.
export const TITLE = "Kotoami";
