// The page in a real browser: typing key by key, the option, files opened and saved, languages,
// the narrow layout; the viewer always holds kotoami-convert's result for the editor's text.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";

import { openBrowser } from "./browser.mjs";
import { corpus, joined, nativeConvert, packageDir, unconvertedOutput } from "./support.mjs";

const kotoami = await import(pathToFileURL(join(packageDir, "index.js")).href);

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
  // No page asked anything of another site or logged an error.
  assert.deepEqual(browser?.foreign, []);
});

// The texts of the editor and of the viewer (their whole documents: only the lines in sight are
// laid out).
const editorText = (page) => page.evaluate(() => kotoamiPage.editor.state.doc.toString());
const viewerText = (page) => page.evaluate(() => kotoamiPage.viewer.state.doc.toString());

// The viewer holds kotoami-convert's result for the editor's text, and marks what the package
// finds left as typed in it.
async function assertViewerIsNative(page, wordCheck) {
  const editor = await editorText(page);
  assert.ok(
    (await viewerText(page)) === nativeConvert(editor, { wordCheck }),
    `viewer for ${JSON.stringify(editor.slice(0, 80))}..., wordCheck ${wordCheck}`,
  );
  assert.deepEqual(
    joined(await page.evaluate(() => kotoamiPage.unconverted())),
    unconvertedOutput(kotoami, editor, wordCheck),
    "marks",
  );
}

async function saved(page, press) {
  const [download] = await Promise.all([page.waitForEvent("download"), press()]);
  return {
    name: download.suggestedFilename(),
    bytes: new Uint8Array(await readFile(await download.path())),
  };
}

test("romaji typed key by key shows as kotoami-convert's hiragana; the option is remembered", async () => {
  const page = await browser.newPage();
  const editor = page.locator("#editor");
  await editor.pressSequentially("konnichiha, kyou ha PDF no file wo okurimasu.");
  await page.keyboard.press("Enter");
  await editor.pressSequentially("(Tokyo) yoroshiku onegaishimasu nn");
  await assertViewerIsNative(page, true);
  assert.match(await viewerText(page), /^こんにちは, きょう は PDF の file を おくります\.\n/);
  // What stayed as typed is underlined on the screen.
  const underlined = await page.evaluate(() =>
    [...kotoamiPage.viewer.contentDOM.querySelectorAll(".cm-unconverted")].map(
      (mark) => mark.textContent,
    ),
  );
  assert.deepEqual(underlined.slice(0, 2), ["PDF", "file"]);
  for (let i = 0; i < 6; ++i) await page.keyboard.press("Backspace");
  await page.keyboard.press("Home");
  await editor.pressSequentially("ohayou ");
  await assertViewerIsNative(page, true);

  // The option by keyboard: Space on the checkbox.
  await page.focus("#word-check");
  await page.keyboard.press("Space");
  assert.equal(await page.locator("#word-check").isChecked(), false);
  await assertViewerIsNative(page, false);

  await page.reload();
  await page.waitForSelector("body[data-ready='1']");
  assert.equal(await page.locator("#word-check").isChecked(), false);
  await editor.pressSequentially("pdf wo Tokyo he");
  await assertViewerIsNative(page, false);

  // Copy puts the hiragana on the clipboard.
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.focus("#copy");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  assert.equal(await page.evaluate(() => navigator.clipboard.readText()), await viewerText(page));
  await page.context().close();
});

test("files: a new text saves as UTF-8, a Shift-JIS file saves back in Shift-JIS", async () => {
  const page = await browser.newPage();
  await page.locator("#editor").pressSequentially("atarashii bunshou ");
  await page.keyboard.insertText("ひらがな");
  const fresh = await saved(page, () => page.keyboard.press("Control+s"));
  assert.equal(fresh.name, "Untitled.txt");
  assert.equal(Buffer.from(fresh.bytes).toString("utf8"), "atarashii bunshou ひらがな");

  // Shift-JIS with CR LF line ends, kana (82 A0 is "あ"), a lead byte with no trail byte (82) and
  // a CR alone at the end, which a text area cannot hold.
  const bytes = Uint8Array.from([
    ...Buffer.from("kyou ha "),
    0x82,
    0xa0,
    ...Buffer.from(" ame\r\nTokyo "),
    0x82,
    ...Buffer.from(" desu\r"),
  ]);
  const [chooser] = await Promise.all([
    page.waitForEvent("filechooser"),
    page.keyboard.press("Control+o"),
  ]);
  await chooser.setFiles({ name: "memo.txt", mimeType: "text/plain", buffer: Buffer.from(bytes) });
  await page.waitForFunction(() => kotoamiPage.editor.state.doc.toString().startsWith("kyou"));
  assert.equal(await editorText(page), "kyou ha あ ame\nTokyo \uF782 desu\uF70D");
  // The bytes that are no character are marked in both panes, as the desktop program marks them.
  assert.deepEqual(
    await page.evaluate(() =>
      [kotoamiPage.editor, kotoamiPage.viewer].map((view) =>
        [...view.contentDOM.querySelectorAll(".cm-raw-byte")].map((mark) => mark.textContent),
      ),
    ),
    [
      ["\uF782", "\uF70D"],
      ["\uF782", "\uF70D"],
    ],
  );
  const expected = nativeConvert(bytes, { shiftJis: true });
  assert.equal(
    await viewerText(page),
    kotoami.decodeText(expected).text.replace("\r\n", "\n").replace(/\r$/, "\uF70D"),
  );

  const romaji = await saved(page, () => page.keyboard.press("Control+s"));
  assert.deepEqual(romaji, { name: "memo.txt", bytes });
  const hiragana = await saved(page, () => page.click("#save-hiragana"));
  assert.deepEqual(hiragana.bytes, expected);

  // A character Shift-JIS lacks: saved in UTF-8 when the user agrees, as the desktop asks, and
  // the lead byte without a trail byte as U+FFFD when the user agrees to that too.
  await page.locator("#editor").press("End");
  await page.keyboard.insertText("😀");
  const questions = [];
  const answer = (dialog) => {
    questions.push(dialog.message());
    dialog.accept();
  };
  page.on("dialog", answer);
  const utf8 = await saved(page, () => page.keyboard.press("Control+s"));
  page.off("dialog", answer);
  assert.deepEqual(questions.slice(1), [
    "memo.txt contains 1 bytes that cannot be saved in UTF-8.\n" +
      "Save them as the replacement character (U+FFFD)?",
  ]);
  assert.equal(Buffer.from(utf8.bytes).toString("utf8"), "kyou ha あ ame😀\r\nTokyo \uFFFD desu\r");
  await page.context().close();
});

test("an edit in the middle of a long text converts as the whole", async () => {
  const page = await browser.newPage();
  const text = corpus(512 * 1024, 2);
  // Pasted at once, as a paste arrives; the caret then in the middle.
  await page.evaluate((pasted) => {
    const { editor } = kotoamiPage;
    editor.dispatch({ changes: { from: 0, insert: pasted }, userEvent: "input.paste" });
    editor.dispatch({ selection: { anchor: editor.state.doc.length >> 1 }, scrollIntoView: true });
  }, text);
  // Only the lines in sight are laid out, in the editor and in the viewer.
  const laidOut = await page.evaluate(() =>
    [kotoamiPage.editor, kotoamiPage.viewer].map(
      (view) => view.contentDOM.querySelectorAll(".cm-line").length,
    ),
  );
  assert.ok(
    laidOut.every((lines) => lines > 0 && lines < 200),
    `lines laid out: ${laidOut}`,
  );
  await page.keyboard.type("ka(shi)");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Enter");
  await assertViewerIsNative(page, true);
  // Lines joined, removed and pasted: the viewer's lines follow.
  await page.keyboard.press("Home");
  await page.keyboard.press("Backspace");
  await page.keyboard.press("Backspace");
  await page.keyboard.down("Shift");
  for (let i = 0; i < 3; ++i) await page.keyboard.press("ArrowDown");
  await page.keyboard.up("Shift");
  await page.keyboard.press("Delete");
  await page.keyboard.insertText("nihon\n\ngo de\nkaku ");
  await page.keyboard.press("Control+End");
  await page.keyboard.press("Enter");
  await page.keyboard.type("owari");
  await assertViewerIsNative(page, true);
  // The viewer scrolled to the line typed at the end, which it shows.
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );
  const shown = await page.evaluate(() => {
    const { viewer } = kotoamiPage;
    const view = viewer.scrollDOM.getBoundingClientRect();
    const end = viewer.coordsAtPos(viewer.state.doc.length);
    const lines = [...viewer.contentDOM.querySelectorAll(".cm-line")];
    return {
      inView: end !== null && end.top >= view.top && end.bottom <= view.bottom + 1,
      last: lines.at(-1)?.textContent,
    };
  });
  assert.ok(shown.inView, "the last line is in view");
  assert.equal(shown.last, "おわり");
  await page.context().close();
});

test("the editor's keys: select all and copy, undo and redo, IME composition; the viewer copies all and keeps its place", async () => {
  const page = await browser.newPage();
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  const text = corpus(200 * 1024, 6);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles({ name: "mail.txt", mimeType: "text/plain", buffer: Buffer.from(text) });
  await page.waitForFunction(() => kotoamiPage.editor.state.doc.length > 0);
  const opened = await editorText(page);

  // Typing undone and done again; the opened text itself is no step to undo.
  await page.keyboard.press("Control+End");
  await page.keyboard.type(" sushi");
  await page.keyboard.press("Control+z");
  assert.ok((await editorText(page)) === opened, "the typing is undone");
  await assertViewerIsNative(page, true);
  await page.keyboard.press("Control+z");
  assert.ok((await editorText(page)) === opened, "the opened text stays");
  await page.keyboard.press("Control+Shift+z");
  assert.ok((await editorText(page)) === `${opened} sushi`, "the typing is done again");
  await assertViewerIsNative(page, true);

  // A word composed with an input method: the viewer follows the composition and its end.
  const ime = await page.context().newCDPSession(page);
  await page.keyboard.type(" ");
  for (const composed of ["す", "すし"]) {
    await ime.send("Input.imeSetComposition", {
      text: composed,
      selectionStart: composed.length,
      selectionEnd: composed.length,
    });
  }
  await ime.send("Input.insertText", { text: "寿司" });
  await page.keyboard.type(" wo taberu");
  assert.ok((await editorText(page)).endsWith(" sushi 寿司 wo taberu"));
  await assertViewerIsNative(page, true);

  // The whole text is selected and copied, also the lines not laid out.
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+c");
  assert.ok(
    (await page.evaluate(() => navigator.clipboard.readText())) === (await editorText(page)),
    "the editor copies its whole text",
  );
  await page.focus("#viewer");
  await page.keyboard.press("Control+a");
  await page.keyboard.press("Control+c");
  assert.ok(
    (await page.evaluate(() => navigator.clipboard.readText())) === (await viewerText(page)),
    "the viewer copies its whole text",
  );
  // The viewer takes no typing.
  await page.keyboard.type("ka");
  await page.keyboard.press("Backspace");
  await assertViewerIsNative(page, true);

  // The option changed: the viewer converts all again and keeps its place.
  const topLine = () =>
    page.evaluate(() => {
      const { viewer } = kotoamiPage;
      const top = viewer.lineBlockAtHeight(viewer.scrollDOM.scrollTop - viewer.documentPadding.top);
      return viewer.state.doc.lineAt(top.from).number;
    });
  await page.evaluate(() => {
    kotoamiPage.viewer.scrollDOM.scrollTop = 20000;
  });
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );
  const before = await topLine();
  assert.ok(before > 100, `the viewer scrolled to line ${before}`);
  await page.click("#word-check");
  await assertViewerIsNative(page, false);
  const after = await topLine();
  assert.ok(Math.abs(after - before) <= 1, `line ${before} at the top before, ${after} after`);
  await page.context().close();
});

test("the site carries the licences of the editor views bundled into its script", async () => {
  const licences = await (await fetch(new URL("licenses.txt", browser.url))).text();
  for (const name of ["@codemirror/state", "@codemirror/view", "@codemirror/commands"]) {
    assert.match(licences, new RegExp(`^${name} [0-9.]+ \\(MIT\\)\n\nMIT License`, "m"), name);
  }
});

test("Japanese, or English where preferred; fits 360 pixels; every control reached by Tab", async () => {
  for (const [locale, open, lang] of [
    ["ja-JP", "開く", "ja"],
    ["en-US", "Open...", "en"],
    ["fr-FR", "開く", "ja"],
  ]) {
    const page = await browser.newPage({ locale, width: 360, height: 640 });
    assert.equal(await page.locator("#open").textContent(), open, locale);
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
    await page.locator("#editor").pressSequentially("sakura ga saita ");
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in a ${widths[1]} px window`);
    // Every control is reached with Tab.
    const reached = new Set();
    for (let i = 0; i < 16; ++i) {
      await page.keyboard.press("Tab");
      // The focused element, also inside the shadow tree of a pane.
      reached.add(
        await page.evaluate(() => {
          let focused = document.activeElement;
          while (focused.shadowRoot?.activeElement) focused = focused.shadowRoot.activeElement;
          return focused.id;
        }),
      );
    }
    for (const id of [
      "new",
      "next-unconverted",
      "previous-unconverted",
      "mark-unconverted",
      "encoding",
      "line-end",
      "open",
      "save-romaji",
      "save-hiragana",
      "copy",
      "word-check",
      "editor",
      "viewer",
    ]) {
      assert.ok(reached.has(id), `${id} is reached by Tab`);
    }
    await page.context().close();
  }
});

// What is marked in a view, as the texts of its marks on the screen; and whether they show.
const markedTexts = (page, view) =>
  page.evaluate(
    (name) =>
      [...kotoamiPage[name].contentDOM.querySelectorAll(".cm-unconverted")].map((mark) => [
        mark.textContent,
        getComputedStyle(mark).textDecorationLine,
      ]),
    view,
  );
const selected = (page, view) =>
  page.evaluate((name) => {
    const { state } = kotoamiPage[name];
    return state.sliceDoc(state.selection.main.from, state.selection.main.to);
  }, view);

test("what stayed romaji is marked in both panes and counted; F8 and Shift+F8 go round it", async () => {
  const page = await browser.newPage({ locale: "ja-JP" });
  await page
    .locator("#editor")
    .pressSequentially("kyou ha mail wo okurimasu.\nyoroshiku onegaishimsu");
  const typed = [
    ["mail", "underline"],
    ["onegaishimsu", "underline"],
  ];
  assert.deepEqual(await markedTexts(page, "editor"), typed);
  assert.deepEqual(await markedTexts(page, "viewer"), typed);
  assert.equal(await page.locator("#unconverted-count").textContent(), "未変換の単語: 2");

  // F8 from the end wraps round to the first; each word is selected in the editor and in the
  // viewer.
  const visits = [];
  for (const key of ["F8", "F8", "F8", "Shift+F8", "Shift+F8"]) {
    await page.keyboard.press(key);
    visits.push([await selected(page, "editor"), await selected(page, "viewer")]);
  }
  assert.deepEqual(visits, [
    ["mail", "mail"],
    ["onegaishimsu", "onegaishimsu"],
    ["mail", "mail"],
    ["onegaishimsu", "onegaishimsu"],
    ["mail", "mail"],
  ]);
  // The buttons do the same, and the editor keeps the focus for the correction.
  await page.click("#next-unconverted");
  assert.equal(await selected(page, "editor"), "onegaishimsu");
  await page.keyboard.insertText("onegaishimasu");
  await page.click("#previous-unconverted");
  assert.equal(await selected(page, "editor"), "mail");
  assert.equal(await page.locator("#unconverted-count").textContent(), "未変換の単語: 1");

  // Pasted: the marks and the count follow.
  await page.keyboard.press("Control+End");
  await page.evaluate(() =>
    kotoamiPage.editor.dispatch(kotoamiPage.editor.state.replaceSelection(" Smith PDF de")),
  );
  assert.deepEqual(
    (await markedTexts(page, "editor")).map(([word]) => word),
    ["mail", "Smith", "PDF"],
  );
  assert.equal(await page.locator("#unconverted-count").textContent(), "未変換の単語: 3");

  // Opened: the file's words.
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles({
    name: "a.txt",
    mimeType: "text/plain",
    buffer: Buffer.from("Smith de PDF wo\r\nokuru xyz"),
  });
  await page.waitForFunction(() => kotoamiPage.editor.state.doc.toString().startsWith("Smith"));
  for (const view of ["editor", "viewer"]) {
    assert.deepEqual(
      (await markedTexts(page, view)).map(([word]) => word),
      ["Smith", "PDF", "xyz"],
      view,
    );
  }
  assert.equal(await page.locator("#unconverted-count").textContent(), "未変換の単語: 3");

  // The toggle hides the marks in both panes and the count, and is remembered.
  await page.click("#mark-unconverted");
  for (const view of ["editor", "viewer"]) {
    assert.ok(
      (await markedTexts(page, view)).every(([, line]) => line === "none"),
      `${view}: marks hidden`,
    );
  }
  assert.equal(await page.locator("#unconverted-count").isVisible(), false);
  await page.reload();
  await page.waitForSelector("body[data-ready='1']");
  assert.equal(await page.locator("#mark-unconverted").isChecked(), false);
  await page.locator("#editor").pressSequentially("mail ");
  assert.deepEqual(await markedTexts(page, "viewer"), [["mail", "none"]]);
  await page.click("#mark-unconverted");
  assert.deepEqual(await markedTexts(page, "editor"), [["mail", "underline"]]);
  assert.equal(await page.locator("#unconverted-count").textContent(), "未変換の単語: 1");
  await page.context().close();
});

// Whether offset of a view lies in its visible area.
const inSight = (page, view, offset) =>
  page.evaluate(
    ([name, at]) => {
      const target = kotoamiPage[name];
      const box = target.scrollDOM.getBoundingClientRect();
      const coords = target.coordsAtPos(at);
      return coords !== null && coords.top >= box.top - 1 && coords.bottom <= box.bottom + 1;
    },
    [view, offset],
  );
const settled = (page) =>
  page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );

test("the viewer follows the editor's caret and F8; a click in it puts the caret at the syllable's romaji", async () => {
  const page = await browser.newPage();
  const text = corpus(100 * 1024, 7);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles({ name: "mail.txt", mimeType: "text/plain", buffer: Buffer.from(text) });
  await page.waitForFunction(() => kotoamiPage.editor.state.doc.length > 0);
  const lineStart = (view, line) =>
    page.evaluate(([name, n]) => kotoamiPage[name].state.doc.line(n).from, [view, line]);

  // The caret moved far by keys: its line is in sight in both panes.
  for (const key of ["Control+End", "Control+Home", "PageDown", "PageDown"]) {
    await page.keyboard.press(key);
    await settled(page);
    const line = await page.evaluate(() => {
      const { state } = kotoamiPage.editor;
      return state.doc.lineAt(state.selection.main.head).number;
    });
    assert.ok(await inSight(page, "editor", await lineStart("editor", line)), `${key}: editor`);
    assert.ok(await inSight(page, "viewer", await lineStart("viewer", line)), `${key}: viewer`);
  }
  // F8 from the middle: the word selected in both, in sight in both.
  await page.evaluate(() => {
    const { editor } = kotoamiPage;
    editor.dispatch({ selection: { anchor: editor.state.doc.length >> 1 } });
  });
  await page.keyboard.press("F8");
  await settled(page);
  const word = await selected(page, "editor");
  assert.match(word, /[A-Za-z]/);
  assert.equal(await selected(page, "viewer"), word);
  for (const view of ["editor", "viewer"]) {
    const from = await page.evaluate((name) => kotoamiPage[name].state.selection.main.from, view);
    assert.ok(await inSight(page, view, from), `the word in sight in the ${view}`);
  }

  // A click on a syllable of the viewer: the caret goes before its romaji, and the editor takes
  // the focus.
  await page.click("#new");
  await page.locator("#editor").pressSequentially("kyou ha ame desu ne, PDF");
  const viewer = await viewerText(page);
  for (const [kana, caret] of [
    ["あ", 8],
    ["で", 12],
    ["す", 14],
    ["ね", 17],
    ["ょ", 0],
    ["う", 3],
  ]) {
    const at = viewer.indexOf(kana);
    const box = await page.evaluate((offset) => {
      const coords = kotoamiPage.viewer.coordsAtPos(offset, 1);
      return { x: (coords.left + coords.right) / 2, y: (coords.top + coords.bottom) / 2 };
    }, at);
    // coordsAtPos gives a zero-width box at the offset's side: click just into the character.
    await page.mouse.click(box.x + 2, box.y);
    assert.equal(
      await page.evaluate(() => kotoamiPage.editor.state.selection.main.head),
      caret,
      kana,
    );
  }
  await page.mouse.click(
    ...(await page.evaluate(() => {
      const coords = kotoamiPage.viewer.coordsAtPos(kotoamiPage.viewer.state.doc.length - 2, 1);
      return [coords.left + 2, (coords.top + coords.bottom) / 2];
    })),
  );
  // In a word kept as typed, the letter clicked.
  assert.equal(await page.evaluate(() => kotoamiPage.editor.state.selection.main.head), 22);
  await page.keyboard.type("X");
  assert.equal(await editorText(page), "kyou ha ame desu ne, PXDF");
  await page.context().close();
});

test("find and replace in the romaji, in the page's language; Ctrl+Shift+C copies the hiragana; New", async () => {
  const page = await browser.newPage({ locale: "ja-JP" });
  await page.context().grantPermissions(["clipboard-read", "clipboard-write"]);
  await page.locator("#editor").pressSequentially("sushi wo taberu. sushi ga suki.");
  await page.keyboard.press("Control+f");
  const panel = page.locator("#editor-pane .cm-search");
  await panel.waitFor();
  assert.equal(await panel.locator("input[name=search]").getAttribute("placeholder"), "検索");
  assert.equal(await panel.locator("button[name=replaceAll]").textContent(), "すべて置換");
  await page.keyboard.type("sushi");
  await panel.locator("input[name=replace]").pressSequentially("sakana");
  await panel.locator("button[name=replaceAll]").click();
  assert.equal(await editorText(page), "sakana wo taberu. sakana ga suki.");
  await assertViewerIsNative(page, true);
  await page.keyboard.press("Escape");
  assert.equal(await panel.count(), 0);

  await page.locator("#editor").press("Control+Shift+c");
  await page.waitForFunction(() => document.getElementById("status").textContent !== "");
  assert.equal(
    await page.evaluate(() => navigator.clipboard.readText()),
    "さかな を たべる. さかな が すき.",
  );

  // New: an empty untitled text in UTF-8 with LF, the old text one undo away.
  await page.selectOption("#encoding", "shift_jis");
  await page.click("#new");
  assert.equal(await editorText(page), "");
  assert.equal(await viewerText(page), "");
  assert.equal(await page.locator("#encoding").inputValue(), "utf-8");
  assert.equal(await page.locator("#file-name").textContent(), "無題");
  await page.keyboard.press("Control+z");
  assert.equal(await editorText(page), "sakana wo taberu. sakana ga suki.");
  await page.context().close();
});

test("the encoding and the line ends chosen in the status line make the next save's bytes", async () => {
  const page = await browser.newPage();
  await page.locator("#editor").pressSequentially("kana");
  await page.keyboard.press("Enter");
  await page.keyboard.insertText("あ");
  assert.deepEqual(
    [await page.locator("#encoding").inputValue(), await page.locator("#line-end").inputValue()],
    ["utf-8", "lf"],
  );
  const cases = [
    ["utf-8", "lf", Buffer.from("kana\nあ")],
    ["utf-8-bom", "crlf", Buffer.from("\uFEFFkana\r\nあ")],
    ["shift_jis", "cr", Buffer.from([0x6b, 0x61, 0x6e, 0x61, 0x0d, 0x82, 0xa0])],
  ];
  for (const [encoding, lineEnd, bytes] of cases) {
    await page.selectOption("#encoding", encoding);
    await page.selectOption("#line-end", lineEnd);
    assert.deepEqual(
      (await saved(page, () => page.click("#save-romaji"))).bytes,
      new Uint8Array(bytes),
      `${encoding} ${lineEnd}`,
    );
  }
  // The export too: the hiragana in Shift-JIS with CR.
  assert.deepEqual(
    (await saved(page, () => page.click("#save-hiragana"))).bytes,
    new Uint8Array([0x82, 0xa9, 0x82, 0xc8, 0x0d, 0x82, 0xa0]),
  );
  // Shift-JIS that cannot hold a character: the question; declined, nothing is saved.
  await page.locator("#editor").press("Control+End");
  await page.keyboard.insertText("😀");
  const questions = [];
  page.once("dialog", (dialog) => {
    questions.push(dialog.message());
    dialog.dismiss();
  });
  let downloads = 0;
  page.on("download", () => ++downloads);
  await page.click("#save-romaji");
  await page.waitForFunction(() => true);
  assert.deepEqual(questions, [
    "Untitled.txt contains characters that cannot be saved in Shift-JIS.\nSave it in UTF-8?",
  ]);
  assert.equal(downloads, 0);

  // A file's own lone CR becomes a line break once a line-end style is chosen.
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
  await chooser.setFiles({
    name: "mixed.txt",
    mimeType: "text/plain",
    buffer: Buffer.from("a\r\nb\rc"),
  });
  await page.waitForFunction(() => kotoamiPage.editor.state.doc.toString().startsWith("a"));
  assert.equal(await page.locator("#line-end").inputValue(), "crlf");
  assert.equal(await editorText(page), "a\nb\uF70Dc");
  await page.selectOption("#line-end", "lf");
  assert.equal(await editorText(page), "a\nb\nc");
  assert.equal(
    Buffer.from((await saved(page, () => page.keyboard.press("Control+s"))).bytes).toString(),
    "a\nb\nc",
  );
  await page.context().close();
});

test("printing gives the viewer's whole text", async () => {
  const page = await browser.newPage();
  const text = corpus(50 * 1024, 8);
  await page.evaluate(
    (pasted) => {
      kotoamiPage.editor.dispatch({ changes: { from: 0, insert: pasted } });
    },
    text.replaceAll("\r\n", "\n"),
  );
  await page.emulateMedia({ media: "print" });
  await page.waitForFunction(() => document.getElementById("print-text").textContent !== "");
  const printed = await page.evaluate(() => {
    const shown = (id) => document.getElementById(id).checkVisibility();
    return {
      text: document.getElementById("print-text").textContent,
      shown: ["print-text", "editor-pane", "viewer-pane"].map(shown),
      toolbar: getComputedStyle(document.querySelector(".toolbar")).display,
    };
  });
  assert.ok(printed.text === (await viewerText(page)), "the whole hiragana is printed");
  assert.deepEqual(printed.shown, [true, false, false]);
  assert.equal(printed.toolbar, "none");
  const pdf = await page.pdf();
  assert.ok(pdf.length > 10000, `a PDF of ${pdf.length} bytes`);
  await page.context().close();
});
