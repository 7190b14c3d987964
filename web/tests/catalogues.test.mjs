// The page's translations from the interface catalogues: every page text of every catalogue,
// and a build that fails when a catalogue lacks one or leaves it unfinished.

import assert from "node:assert/strict";
import { test } from "node:test";
import { copyFileSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { fileURLToPath } from "node:url";

import { pageCatalogues, readContext } from "../tools/catalogues.mjs";
import { TEXTS } from "../page/texts.mjs";

const translations = fileURLToPath(new URL("../../res/translations", import.meta.url));

test("every catalogue translates every page text", async () => {
  const catalogues = await pageCatalogues(translations);
  assert.ok("en" in catalogues);
  for (const [language, texts] of Object.entries(catalogues))
    assert.deepEqual(Object.keys(texts).sort(), Object.keys(TEXTS).sort(), language);
  assert.equal(catalogues.en.open, "Open...");
  assert.equal(
    catalogues.en.notShiftJis,
    "%1 contains characters that cannot be saved in Shift-JIS.\nSave it in UTF-8?",
  );
});

test("a page text missing or unfinished in a catalogue fails", async () => {
  const folder = mkdtempSync(join(tmpdir(), "kotoami-catalogues-"));
  try {
    const ts = readFileSync(join(translations, "kotoami_en.ts"), "utf8");
    const cases = [
      [
        "unfinished",
        ts.replace(
          "<translation>Copy</translation>",
          '<translation type="unfinished">Copy</translation>',
        ),
      ],
      ["missing", ts.replace(/<message>\s*<source>コピー<\/source>[\s\S]*?<\/message>/, "")],
    ];
    for (const [name, broken] of cases) {
      assert.notEqual(broken, ts, name);
      writeFileSync(join(folder, "kotoami_en.ts"), broken);
      await assert.rejects(pageCatalogues(folder), /kotoami_en\.ts: "コピー" \(copy\)/, name);
    }
    // A text of the same source in another context is no entry of the page's.
    assert.equal(readContext(ts, "Page").get("コピー"), "Copy");
    assert.equal(readContext(ts, "Nowhere").size, 0);
    copyFileSync(join(translations, "kotoami_en.ts"), join(folder, "kotoami_en.ts"));
    await pageCatalogues(folder);
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
});
