// The page in a real browser: typing key by key, the option, files opened and saved, languages,
// the narrow layout; the viewer always holds kotoami-convert's result for the editor's text.

import assert from "node:assert/strict";
import { readFile } from "node:fs/promises";
import { join } from "node:path";
import { after, before, test } from "node:test";
import { pathToFileURL } from "node:url";

import { openBrowser } from "./browser.mjs";
import { corpus, nativeConvert, packageDir } from "./support.mjs";

const kotoami = await import(pathToFileURL(join(packageDir, "index.js")).href);

let browser;
before(async () => {
  browser = await openBrowser();
});
after(async () => {
  await browser?.close();
});

const value = (page, selector) => page.locator(selector).inputValue();
// The viewer's text: its lines, one block each.
const viewerText = (page) =>
  page.evaluate(() => [...document.getElementById("viewer").children].map((line) => line.textContent).join("\n"));

async function assertViewerIsNative(page, wordCheck) {
  const editor = await value(page, "#editor");
  assert.ok((await viewerText(page)) === nativeConvert(editor, { wordCheck }),
            `viewer for ${JSON.stringify(editor.slice(0, 80))}..., wordCheck ${wordCheck}`);
}

async function saved(page, press) {
  const [download] = await Promise.all([page.waitForEvent("download"), press()]);
  return { name: download.suggestedFilename(), bytes: new Uint8Array(await readFile(await download.path())) };
}

test("romaji typed key by key shows as kotoami-convert's hiragana; the option is remembered", async () => {
  const page = await browser.newPage();
  const editor = page.locator("#editor");
  await editor.pressSequentially("konnichiha, kyou ha PDF no file wo okurimasu.");
  await page.keyboard.press("Enter");
  await editor.pressSequentially("(Tokyo) yoroshiku onegaishimasu nn");
  await assertViewerIsNative(page, true);
  assert.match(await viewerText(page), /^こんにちは, きょう は PDF の file を おくります\.\n/);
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
  const bytes = Uint8Array.from([...Buffer.from("kyou ha "), 0x82, 0xa0, ...Buffer.from(" ame\r\nTokyo "),
                                 0x82, ...Buffer.from(" desu\r")]);
  const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.keyboard.press("Control+o")]);
  await chooser.setFiles({ name: "memo.txt", mimeType: "text/plain", buffer: Buffer.from(bytes) });
  await page.waitForFunction(() => document.getElementById("editor").value.startsWith("kyou"));
  assert.equal(await value(page, "#editor"), "kyou ha あ ame\nTokyo \uF782 desu\uF70D");
  const expected = nativeConvert(bytes, { shiftJis: true });
  assert.equal(await viewerText(page),
               kotoami.decodeText(expected).text.replace("\r\n", "\n").replace(/\r$/, "\uF70D"));

  const romaji = await saved(page, () => page.keyboard.press("Control+s"));
  assert.deepEqual(romaji, { name: "memo.txt", bytes });
  const hiragana = await saved(page, () => page.click("#save-hiragana"));
  assert.deepEqual(hiragana.bytes, expected);

  // A character Shift-JIS lacks: saved in UTF-8 when the user agrees, as the desktop asks.
  await page.locator("#editor").press("End");
  await page.keyboard.insertText("😀");
  page.once("dialog", (dialog) => dialog.accept());
  const utf8 = await saved(page, () => page.keyboard.press("Control+s"));
  const shown = await value(page, "#editor");
  assert.deepEqual(utf8.bytes, kotoami.encodeText(shown.replaceAll("\n", "\r\n"), { encoding: "utf-8" }).bytes);
  assert.ok(Buffer.from(utf8.bytes).toString("utf8").startsWith("kyou ha あ ame😀\r\nTokyo "));
  await page.context().close();
});

test("an edit in the middle of a long text converts as the whole", async () => {
  const page = await browser.newPage();
  const text = corpus(512 * 1024, 2);
  // Pasted at once, as a paste arrives.
  await page.evaluate((pasted) => {
    const editor = document.getElementById("editor");
    editor.value = pasted;
    editor.dispatchEvent(new Event("input"));
  }, text);
  await page.evaluate(() => {
    const editor = document.getElementById("editor");
    editor.setSelectionRange(editor.value.length >> 1, editor.value.length >> 1);
  });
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
  // The viewer scrolled to the line typed at the end.
  const shown = await page.evaluate(() => {
    const viewer = document.getElementById("viewer");
    const view = viewer.getBoundingClientRect();
    const line = viewer.lastElementChild.getBoundingClientRect();
    return line.top >= view.top && line.bottom <= view.bottom + 1;
  });
  assert.ok(shown, "the last line is in view");
  await page.context().close();
});

test("Japanese, or English where preferred; fits 360 pixels; asks nothing of other sites", async () => {
  for (const [locale, open, lang] of [["ja-JP", "開く", "ja"], ["en-US", "Open...", "en"], ["fr-FR", "開く", "ja"]]) {
    const page = await browser.newPage({ locale, width: 360, height: 640 });
    assert.equal(await page.locator("#open").textContent(), open, locale);
    assert.equal(await page.evaluate(() => document.documentElement.lang), lang);
    await page.locator("#editor").pressSequentially("sakura ga saita ");
    const widths = await page.evaluate(() => [document.documentElement.scrollWidth, innerWidth]);
    assert.ok(widths[0] <= widths[1], `page ${widths[0]} px wide in a ${widths[1]} px window`);
    // Every control is reached with Tab.
    const reached = new Set();
    for (let i = 0; i < 8; ++i) {
      await page.keyboard.press("Tab");
      reached.add(await page.evaluate(() => document.activeElement.id));
    }
    for (const id of ["open", "save-romaji", "save-hiragana", "copy", "word-check", "viewer"]) {
      assert.ok(reached.has(id), `${id} is reached by Tab`);
    }
    await page.context().close();
  }
  assert.deepEqual(browser.foreign, []);
});
