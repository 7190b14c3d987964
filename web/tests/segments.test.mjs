// The page's segmented text: after any edit the joined hiragana is the conversion of the whole.

import assert from "node:assert/strict";
import { test } from "node:test";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { SegmentedText } from "../page/segments.js";
import { corpus, joined, packageDir, unconvertedOutput } from "./support.mjs";

const kotoami = await import(pathToFileURL(join(packageDir, "index.js")).href);

test("random edits keep the hiragana equal to the whole text's conversion", () => {
  const base = corpus(40 * 1024, 3);
  // Edits that move cut points: delimiters typed and removed, a CR before a kept segment,
  // letters that join two words, and large pastes and deletions.
  const inserts = [
    " ",
    ",",
    "\r",
    "\n",
    "\r\n",
    "k",
    "a",
    "n",
    "KA",
    "😀",
    "(sushi)",
    base.slice(0, 5000),
  ];
  let seed = 5;
  const next = () => (seed = (seed * 1103515245 + 12345) % 2147483648) / 2147483648;
  for (const wordCheck of [true, false]) {
    const segmented = new SegmentedText(kotoami, wordCheck);
    segmented.setText(base);
    let viewer = segmented.hiragana();
    let marks = segmented.unconverted();
    let text = base;
    for (let edit = 0; edit < 300; ++edit) {
      const at = Math.floor(next() * (text.length + 1));
      const removed = next() < 0.5 ? Math.floor(next() * (next() < 0.1 ? 6000 : 3)) : 0;
      const inserted = next() < 0.7 ? inserts[Math.floor(next() * inserts.length)] : "";
      const to = Math.min(text.length, at + removed);
      text = text.slice(0, at) + inserted + text.slice(to);
      // The editor's edits as ranges, and now and then the whole new text.
      const change = edit % 3 === 0 ? segmented.setText(text) : segmented.edit(at, to, inserted);
      if (change) {
        viewer = viewer.slice(0, change.start) + change.replacement + viewer.slice(change.end);
        // The marks before the change, the change's own, and those after it, moved.
        const moved = change.replacement.length - (change.end - change.start);
        marks = [
          ...marks.filter(([, end]) => end <= change.start),
          ...change.marks.map(([start, end]) => [change.start + start, change.start + end]),
          ...marks
            .filter(([start]) => start >= change.end)
            .map(([start, end]) => [start + moved, end + moved]),
        ];
      }
      if (edit % 10 === 0 || text.length < 100) {
        assert.ok(
          viewer === kotoami.toHiragana(text, { wordCheck }),
          `wordCheck ${wordCheck}, edit ${edit} at ${at}`,
        );
        assert.deepEqual(
          joined(marks),
          unconvertedOutput(kotoami, text, wordCheck),
          `marks, edit ${edit}`,
        );
      }
    }
    assert.ok(viewer === kotoami.toHiragana(text, { wordCheck }));
    assert.ok(segmented.text() === text);
    assert.deepEqual(joined(segmented.unconverted()), unconvertedOutput(kotoami, text, wordCheck));
    assert.ok(marks.length > 10, "the mail has words left as typed");
    assert.ok(segmented.sources.length > 5, "the text is kept in several segments");
    assert.equal(
      segmented.setWordCheck(!wordCheck),
      kotoami.toHiragana(text, { wordCheck: !wordCheck }),
    );
  }
});

test("an edit just before a kept segment joins it when the cut point goes", () => {
  const base = corpus(20 * 1024, 4);
  for (const wordCheck of [true, false]) {
    // The delimiter before a segment becomes a letter, or a CR comes before it.
    for (const edit of [
      (t, b) => `${t.slice(0, b - 1)}k${t.slice(b)}`,
      (t, b) => `${t.slice(0, b)}\r${t.slice(b)}`,
    ]) {
      const segmented = new SegmentedText(kotoami, wordCheck);
      segmented.setText(base);
      const boundary = segmented.sources[0].length + segmented.sources[1].length;
      const text = edit(base, boundary);
      const change = segmented.setText(text);
      const before = kotoami.toHiragana(base, { wordCheck });
      const viewer = before.slice(0, change.start) + change.replacement + before.slice(change.end);
      assert.ok(viewer === kotoami.toHiragana(text, { wordCheck }), `wordCheck ${wordCheck}`);
    }
  }
});

test("typing at the end converts the open word again", () => {
  const segmented = new SegmentedText(kotoami, true);
  let text = "";
  for (const key of "kyou ha ii tenki") {
    text += key;
    segmented.setText(text);
  }
  assert.equal(segmented.hiragana(), "きょう は いい てんき");
});
