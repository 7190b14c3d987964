// The page's texts: Japanese, the program's own, and English where the browser prefers it.

const JA = {
  title: "Kotoami",
  open: "開く",
  saveRomaji: "上書き保存",
  saveHiragana: "ひらがな変換して保存",
  copy: "コピー",
  wordCheck: "完全に変換できない単語は変換しない",
  editor: "ローマ字",
  viewer: "ひらがな",
  untitled: "無題",
  copied: "ひらがなをコピーしました。",
  copyFailed: "コピーできませんでした。",
  openFailed: "ﾄﾞｷｭﾒﾝﾄを開くことに失敗しました。",
  notShiftJis: "%1 には Shift-JIS で保存できない文字が含まれています。\nUTF-8 で保存しますか?",
  notUtf8:
    "%1 には UTF-8 で保存できないバイトが %2 個含まれています。\n置換文字 (U+FFFD) にして保存しますか?",
};

const EN = {
  title: "Kotoami",
  open: "Open...",
  saveRomaji: "Save",
  saveHiragana: "Save as Hiragana...",
  copy: "Copy",
  wordCheck: "Don't convert words that cannot be fully converted",
  editor: "Romaji",
  viewer: "Hiragana",
  untitled: "Untitled",
  copied: "The hiragana has been copied.",
  copyFailed: "The hiragana could not be copied.",
  openFailed: "Failed to open document.",
  notShiftJis: "%1 contains characters that cannot be saved in Shift-JIS.\nSave it in UTF-8?",
  notUtf8:
    "%1 contains %2 bytes that cannot be saved in UTF-8.\nSave them as the replacement character (U+FFFD)?",
};

// Japanese unless the first of the browser's languages that is Japanese or English is English.
export function pickStrings(languages) {
  for (const language of languages ?? []) {
    const tag = String(language).toLowerCase();
    if (tag === "ja" || tag.startsWith("ja-")) return { lang: "ja", text: JA };
    if (tag === "en" || tag.startsWith("en-")) return { lang: "en", text: EN };
  }
  return { lang: "ja", text: JA };
}
