// The page's segmented text (the package's SegmentedText): after any edit the hiragana, spliced
// from the changes, is the conversion of the whole.

import assert from "node:assert/strict";
import { test } from "node:test";
import { join } from "node:path";
import { pathToFileURL } from "node:url";

import { corpus, joined, packageDir, unconvertedOutput } from "./support.mjs";

const kotoami = await import(pathToFileURL(join(packageDir, "index.js")).href);
const { SegmentedText } = kotoami;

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
    const segmented = new SegmentedText({ wordCheck });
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
        // The marks before the change's stretch, its own, and those after it, moved.
        const moved = change.replacement.length - (change.end - change.start);
        const { from, to } = change.marks;
        marks = [
          ...marks.filter(([, end]) => end <= from),
          ...change.marks.marks.map(([start, end]) => [from + start, from + end]),
          ...marks
            .filter(([start]) => start >= to - moved)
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
    assert.ok(segmented.segmentLengths().length > 5, "the text is kept in several segments");
    assert.equal(
      segmented.setWordCheck(!wordCheck).replacement,
      kotoami.toHiragana(text, { wordCheck: !wordCheck }),
    );
    segmented.dispose();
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
      const segmented = new SegmentedText({ wordCheck });
      segmented.setText(base);
      const [first, second] = segmented.segmentLengths();
      const boundary = first + second;
      const text = edit(base, boundary);
      const change = segmented.setText(text);
      const before = kotoami.toHiragana(base, { wordCheck });
      const viewer = before.slice(0, change.start) + change.replacement + before.slice(change.end);
      assert.ok(viewer === kotoami.toHiragana(text, { wordCheck }), `wordCheck ${wordCheck}`);
    }
  }
});

test("typing at the end converts the open word again", () => {
  const segmented = new SegmentedText({ wordCheck: true });
  let text = "";
  for (const key of "kyou ha ii tenki") {
    text += key;
    segmented.setText(text);
  }
  assert.equal(segmented.hiragana(), "きょう は いい てんき");
});

test("an edit outside the text or of no string is refused and changes nothing", () => {
  const segmented = new SegmentedText({ wordCheck: true });
  segmented.setText("kyou ha");
  assert.throws(() => segmented.edit(3, 20, "x"), RangeError);
  assert.throws(() => segmented.edit(5, 2, "x"), RangeError);
  assert.throws(() => segmented.edit(0, 0, 5), TypeError);
  assert.equal(segmented.text(), "kyou ha");
  assert.equal(segmented.hiragana(), "きょう は");
  segmented.dispose();
});
