// The npm package: the same results as kotoami-convert, the string edges, the file encodings,
// and the packed package installed into an empty folder.

import assert from "node:assert/strict";
import { execFileSync } from "node:child_process";
import { mkdtempSync, readdirSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { test } from "node:test";
import { pathToFileURL } from "node:url";

import { corpus, nativeConvert, nativeUnconverted, packageDir, sourceDir } from "./support.mjs";

const typescript = join(sourceDir, "web", "node_modules", "typescript", "bin", "tsc");

const kotoami = await import(pathToFileURL(join(packageDir, "index.js")).href);
const { toHiragana, convertShiftJis, decodeText, encodeText, findUnconverted, lastCutPoint } =
  kotoami;

// A small deterministic generator (mulberry32), so that a failure can be replayed.
function random(seed) {
  let a = seed >>> 0;
  return () => {
    a = (a + 0x6d2b79f5) >>> 0;
    let t = Math.imul(a ^ (a >>> 15), 1 | a);
    t = (t + Math.imul(t ^ (t >>> 7), 61 | t)) ^ t;
    return ((t ^ (t >>> 14)) >>> 0) / 4294967296;
  };
}

// Pieces that stress the edges: line ends of every kind, the 0 byte, characters Shift-JIS
// lacks (stand-ins), a byte-order mark, kana, kanji, half-width katakana, capitals, N runs.
const SPICE = [
  "\n",
  "\r",
  "\r\n",
  "\0",
  "😀",
  "\u00e9",
  "\uFEFF",
  "ひら",
  "漢字",
  "ｶﾀｶﾅ",
  "Ｋａ",
  "KA",
  "Nn",
  "nnn",
  "tt",
  "xtu",
  "(",
  ")",
  ",",
  " ",
  "\t",
  "\u2028",
];

function spiced(text, seed, spice = SPICE) {
  const next = random(seed);
  const parts = [];
  let at = 0;
  while (at < text.length) {
    const step = 1 + Math.floor(next() * 40);
    parts.push(text.slice(at, at + step), spice[Math.floor(next() * spice.length)]);
    at += step;
  }
  return parts.join("");
}

const MAIL = corpus(256 * 1024, 7);
const MIXED = spiced(corpus(64 * 1024, 8), 9);
// ASCII only, the text that goes straight from the converter to UTF-16: line ends, 0 bytes,
// capitals, signs.
const ASCII = spiced(
  corpus(64 * 1024, 13),
  14,
  // eslint-disable-next-line no-control-regex -- the 0 byte is one of the ASCII spices
  SPICE.filter((s) => /^[\x00-\x7f]+$/.test(s)),
);
const TEXTS = [
  ["mail", MAIL],
  ["mixed", MIXED],
  ["ascii", ASCII],
];

test("toHiragana equals kotoami-convert in both modes", () => {
  for (const [name, text] of TEXTS) {
    for (const wordCheck of [true, false]) {
      const expected = nativeConvert(text, { wordCheck });
      const actual = toHiragana(text, { wordCheck });
      assert.ok(actual === expected, `${name}, wordCheck ${wordCheck}: results differ`);
    }
  }
  assert.equal(toHiragana("konnichiha Tokyo PDF"), "こんにちは ときょ PDF");
  assert.equal(toHiragana("pdf desu", {}), toHiragana("pdf desu", { wordCheck: true }));
});

test("the module's portable walk and its SIMD walk both equal kotoami-convert", async () => {
  // A module of its own, so that choosing a walk leaves the package's alone.
  const { default: createKotoamiEngine } = await import(
    pathToFileURL(join(packageDir, "kotoami-engine.mjs")).href
  );
  const engine = await createKotoamiEngine();
  const encoder = new TextEncoder();
  const decoder = new TextDecoder("utf-16le", { ignoreBOM: true });
  const convert = (text, wordCheck) => {
    const at = engine._kotoami_input(text.length * 3);
    const { written } = encoder.encodeInto(text, engine.HEAPU8.subarray(at, at + text.length * 3));
    const units = engine._kotoami_convert_utf8(
      written,
      wordCheck ? 1 : 0,
      written === text.length ? 1 : 0,
    );
    const out = engine._kotoami_output();
    return decoder.decode(engine.HEAPU8.subarray(out, out + 2 * units));
  };
  const simdBuilt = process.env.KOTOAMI_WASM_SIMD === "1";
  assert.equal(engine._kotoami_select_path(1), simdBuilt ? 1 : 0, "the SIMD walk is in the module");
  for (const simd of simdBuilt ? [0, 1] : [0]) {
    assert.equal(engine._kotoami_select_path(simd), 1);
    for (const [name, text] of TEXTS) {
      for (const wordCheck of [true, false]) {
        const expected = nativeConvert(text, { wordCheck });
        assert.ok(
          convert(text, wordCheck) === expected,
          `simd ${simd}, ${name}, wordCheck ${wordCheck}`,
        );
      }
    }
  }
});

// The words of a text as word check takes them, [start, end) in UTF-16 indexes: ended by a
// space, ',', '(', ')', LF, CR or 0; the character after a CR belongs to no word.
function words(text) {
  const result = [];
  let start = 0;
  for (let i = 0; i < text.length;) {
    const c = text[i++];
    if (!" ,()\n\r\0".includes(c)) continue;
    if (i - 1 > start) result.push([start, i - 1]);
    if (c === "\r" && i < text.length) i += text.codePointAt(i) > 0xffff ? 2 : 1;
    start = i;
  }
  if (start < text.length) result.push([start, text.length]);
  return result;
}

const LETTER = /[A-Za-z]/;

// Where each of the ranges starts as a line and a column, counted from 1 in characters, lines
// ended by LF, CR LF or CR; with the text of the range.
function linesAndColumns(text, ranges) {
  const result = [];
  let line = 1;
  let column = 1;
  let i = 0;
  for (const { inputStart, inputEnd } of ranges) {
    for (; i < inputStart; ++i) {
      const c = text[i];
      if (c === "\n" || (c === "\r" && text[i + 1] !== "\n")) {
        ++line;
        column = 1;
      } else if (c !== "\r" && !(c >= "\uDC00" && c <= "\uDFFF")) {
        ++column; // the low half of a surrogate pair is no character of its own
      }
    }
    result.push({ line, column, word: text.slice(inputStart, inputEnd) });
  }
  return result;
}

test("findUnconverted gives the stretches that kotoami-convert left as typed", () => {
  for (const [name, text] of TEXTS) {
    for (const wordCheck of [true, false]) {
      const context = `${name}, wordCheck ${wordCheck}`;
      const converted = nativeConvert(text, { wordCheck });
      const ranges = findUnconverted(text, { wordCheck });
      // In the text: what kotoami-convert --list-unconverted lists.
      assert.deepEqual(
        linesAndColumns(text, ranges),
        nativeUnconverted(text, { wordCheck }),
        context,
      );
      // In the result:
      const outputs = ranges.map((r) => [r.outputStart, r.outputEnd]);
      if (wordCheck) {
        // The words of the result that hold a letter are the words kept as typed, the same
        // words as in the text.
        const inWords = words(text);
        const outWords = words(converted);
        assert.equal(inWords.length, outWords.length, context);
        const kept = outWords.flatMap((word, k) =>
          LETTER.test(converted.slice(...word)) ? [[k, word]] : [],
        );
        assert.deepEqual(
          outputs,
          kept.map(([, word]) => word),
          context,
        );
        assert.deepEqual(
          ranges.map((r) => [r.inputStart, r.inputEnd]),
          kept.map(([k]) => inWords[k]),
          context,
        );
      } else {
        // The letters of the result are the letters no syllable took, upper-cased.
        const runs = [...converted.matchAll(/[A-Za-z]+/g)].map((m) => [
          m.index,
          m.index + m[0].length,
        ]);
        assert.deepEqual(outputs, runs, context);
        let end = 0;
        for (const r of ranges) {
          assert.ok(end <= r.inputStart && r.inputStart < r.inputEnd, context);
          assert.equal(
            text.slice(r.inputStart, r.inputEnd).toUpperCase(),
            converted.slice(r.outputStart, r.outputEnd),
            context,
          );
          end = r.inputEnd;
        }
      }
      for (const r of ranges) {
        assert.equal(
          text.slice(r.inputStart, r.inputEnd).toUpperCase(),
          converted.slice(r.outputStart, r.outputEnd).toUpperCase(),
          context,
        );
      }
      assert.ok(ranges.length > 10, `${context}: ranges found`);
    }
  }
  assert.deepEqual(findUnconverted("mail wo okurimasu"), [
    { inputStart: 0, inputEnd: 4, outputStart: 0, outputEnd: 4 },
  ]);
  assert.deepEqual(findUnconverted("ka\u{1F600}mail ki\0PDF", { wordCheck: false }), [
    { inputStart: 7, inputEnd: 8, outputStart: 5, outputEnd: 6 }, // か😀まいL
    { inputStart: 12, inputEnd: 15, outputStart: 9, outputEnd: 12 }, // PDF after the 0
  ]);
  assert.deepEqual(findUnconverted("sushi wo tabeta"), []);
});

test("convertShiftJis equals kotoami-convert -e shift_jis in both modes", () => {
  // Shift-JIS text with bytes that are no character: stray trail bytes, lead bytes alone,
  // a lead byte at the very end.
  const text = spiced(
    corpus(64 * 1024, 10),
    11,
    SPICE.filter((s) => !/[😀\u00e9\uFEFF\u2028]/u.test(s)),
  );
  const sjis = encodeText(text, { encoding: "shift_jis" }).bytes;
  assert.equal(encodeText(text, { encoding: "shift_jis" }).unrepresentable, 0);
  const next = random(12);
  const raw = [];
  for (const byte of sjis) {
    raw.push(byte);
    if (next() < 0.01) raw.push([0x80, 0xa0, 0x82, 0xfd, 0xff, 0x00][Math.floor(next() * 6)]);
  }
  raw.push(0x82);
  const bytes = Uint8Array.from(raw);
  for (const wordCheck of [true, false]) {
    const expected = nativeConvert(bytes, { wordCheck, shiftJis: true });
    assert.deepEqual(convertShiftJis(bytes, { wordCheck }), expected, `wordCheck ${wordCheck}`);
  }
});

test("string edges: a lone surrogate becomes U+FFFD, a leading U+FEFF stays", () => {
  assert.equal(toHiragana("ka\uD800ki \uDC00"), "か\uFFFDき \uFFFD");
  assert.equal(toHiragana("ka😀ki"), "か😀き");
  assert.equal(toHiragana("\uFEFFka"), "\uFEFFか");
  assert.equal(decodeText(Uint8Array.from([0xef, 0xbb, 0xbf, 0xef, 0xbb, 0xbf])).text, "\uFEFF");
});

test("an empty text is the first a fresh package converts", () => {
  // A process of its own: the package's module there has had no text before.
  const script = `
    const kotoami = await import(${JSON.stringify(pathToFileURL(join(packageDir, "index.js")).href)});
    console.log(JSON.stringify([kotoami.toHiragana(""), kotoami.findUnconverted(""), kotoami.lastCutPoint("")]));
  `;
  const output = execFileSync(process.execPath, ["--input-type=module", "-e", script], {
    encoding: "utf8",
  });
  assert.deepEqual(JSON.parse(output), ["", [], 0]);
});

test("wrong arguments are a TypeError that names the function", () => {
  for (const value of [undefined, null, 42, ["ka"], { text: "ka" }, new String("ka")]) {
    assert.throws(() => toHiragana(value), {
      name: "TypeError",
      message: /^toHiragana: text must be a string/,
    });
    assert.throws(() => findUnconverted(value), {
      name: "TypeError",
      message: /^findUnconverted: text must be a string/,
    });
  }
  assert.throws(() => convertShiftJis("ka"), { name: "TypeError", message: /Uint8Array/ });
  assert.throws(() => toHiragana("ka", true), { name: "TypeError", message: /options/ });
  assert.throws(() => encodeText("ka", { encoding: "latin1" }), RangeError);
});

test("decodeText chooses the encoding as the desktop program and encodeText writes it back", () => {
  const cases = [
    // bytes, encoding, byte-order mark, text
    [[0x6b, 0x61], "utf-8", false, "ka"], // ASCII only: UTF-8, as the window opens it
    [[0x82, 0xa0, 0x82], "shift_jis", false, "あ\uF782"],
    [[0xe3, 0x81, 0x82, 0x0d, 0x0a], "utf-8", false, "あ\r\n"],
    [[0xef, 0xbb, 0xbf, 0xe3, 0x81, 0x82], "utf-8", true, "あ"],
    [[0x6b, 0xe3], "shift_jis", false, "k\uF7E3"], // no valid UTF-8: Shift-JIS
  ];
  for (const [bytes, encoding, bom, text] of cases) {
    const decoded = decodeText(Uint8Array.from(bytes));
    assert.deepEqual(decoded, { text, encoding, bom }, `bytes ${bytes}`);
    assert.deepEqual([...encodeText(decoded.text, decoded).bytes], bytes, `bytes ${bytes}`);
  }
  const lost = encodeText("ka😀", { encoding: "shift_jis" });
  assert.deepEqual([...lost.bytes], [0x6b, 0x61]);
  assert.equal(lost.unrepresentable, 1);
});

test("text cut at lastCutPoint converts to the whole text's result", () => {
  for (const wordCheck of [true, false]) {
    let rest = MIXED;
    const pieces = [];
    while (rest.length > 0) {
      const cut = lastCutPoint(rest.slice(0, 300), { wordCheck });
      const at = cut > 0 && rest.length > 300 ? cut : rest.length;
      pieces.push(rest.slice(0, at));
      rest = rest.slice(at);
    }
    assert.ok(pieces.length > 100, "the text was cut");
    const joined = pieces.map((piece) => toHiragana(piece, { wordCheck })).join("");
    assert.ok(joined === toHiragana(MIXED, { wordCheck }), `wordCheck ${wordCheck}`);
  }
  assert.equal(lastCutPoint("kana ka\r"), 5); // never right after a CR in word-check mode
  assert.equal(lastCutPoint("kanaka"), 0);
});

// Texts longer than the engine's window: runs that no delimiter cuts (kana, a word of romaji,
// a run of N, a word kept as typed) of more than a window, among mail; CR before a long word.
function longTexts() {
  const next = random(31);
  const kana = [..."ひらがなカタカナ漢字ｶﾀｶﾅ😀é"];
  let run = "";
  while (run.length < 1_300_000) run += kana[Math.floor(next() * kana.length)];
  const mail = corpus(300_000, 32);
  return [
    ["mail and spice", spiced(corpus(1_200_000, 33), 34)],
    ["kana without a delimiter", `${mail}${run}ka${run} ${mail}`],
    ["a word of romaji", `ka ${"kakinnkyo".repeat(160_000)} ki\r${"tsu".repeat(400_000)}`],
    ["a word kept as typed", `${mail}${"kakix".repeat(300_000)}\r\n${mail}`],
    ["a run of N", `${"n".repeat(2_200_001)}a ${"N".repeat(1_200_000)}ka`],
  ];
}

// Inputs of any length came to the engine at once: 100 Mi kana ended in "Aborted()" with the
// module unusable, and its memory was never given back.
test("long texts convert in windows to kotoami-convert's result", () => {
  for (const [name, text] of longTexts()) {
    for (const wordCheck of [true, false]) {
      const context = `${name}, wordCheck ${wordCheck}`;
      const actual = toHiragana(text, { wordCheck });
      assert.ok(actual === nativeConvert(text, { wordCheck }), `${context}: results differ`);
      const ranges = findUnconverted(text, { wordCheck });
      assert.deepEqual(
        linesAndColumns(text, ranges),
        nativeUnconverted(text, { wordCheck }),
        context,
      );
      for (const r of ranges) {
        assert.equal(
          text.slice(r.inputStart, r.inputEnd).toUpperCase(),
          actual.slice(r.outputStart, r.outputEnd).toUpperCase(),
          context,
        );
      }
      const sjis = encodeText(text, { encoding: "shift_jis" }).bytes;
      assert.deepEqual(
        convertShiftJis(sjis, { wordCheck }),
        nativeConvert(sjis, { wordCheck, shiftJis: true }),
        context,
      );
    }
    // A word kept as typed comes out as the engine saw it: a lone surrogate as U+FFFD.
    const lone = `\uDC00${text}\uD800`;
    assert.ok(toHiragana(lone) === nativeConvert(lone), `${name}: lone surrogates`);
  }
  // The last cut lies windows before the end.
  assert.equal(lastCutPoint(`ka ${"N".repeat(3 << 20)}`), 3);
  assert.equal(lastCutPoint("N".repeat(3 << 20)), 0);
  // Shift-JIS with bytes that are no character, and the file encodings, a window at a time.
  const next = random(35);
  const raw = [];
  for (const byte of encodeText(corpus(3_000_000, 36), { encoding: "shift_jis" }).bytes) {
    raw.push(byte);
    if (next() < 0.01) raw.push([0x80, 0xa0, 0x82, 0xfd, 0xff, 0x00][Math.floor(next() * 6)]);
  }
  const bytes = Uint8Array.from(raw);
  for (const wordCheck of [true, false]) {
    assert.deepEqual(
      convertShiftJis(bytes, { wordCheck }),
      nativeConvert(bytes, { wordCheck, shiftJis: true }),
    );
  }
  const decoded = decodeText(bytes);
  assert.equal(decoded.encoding, "shift_jis");
  assert.deepEqual(encodeText(decoded.text, decoded).bytes, bytes);
  const utf8 = new Uint8Array([0xef, 0xbb, 0xbf, ...Buffer.from(longTexts()[1][1], "utf8")]);
  const back = decodeText(utf8);
  assert.deepEqual([back.encoding, back.bom], ["utf-8", true]);
  assert.equal(back.text, longTexts()[1][1].replaceAll("\0", "\uF700"));
  assert.deepEqual(encodeText(back.text, back).bytes, utf8);
});

test("huge inputs stay within the module's memory and refusals leave the package usable", async () => {
  // The module's memory cannot grow past its bound (README: 128 MiB)...
  const { default: createKotoamiEngine } = await import(
    pathToFileURL(join(packageDir, "kotoami-engine.mjs")).href
  );
  const probe = await createKotoamiEngine({ printErr: () => {} });
  assert.throws(() => probe._kotoami_input(160 << 20));
  // ...and 48 Mi characters, which at once would take more, convert within it.
  const text = "ka ".repeat(16 << 20);
  assert.equal(toHiragana(text), "か ".repeat(16 << 20));
  assert.equal(encodeText(text).bytes.length, text.length);
  assert.equal(decodeText(encodeText(text).bytes).text.length, text.length);
  // Shift-JIS without a point the converter may cut at (pairs that are no character, one after
  // another) is refused past the largest window, and the package goes on working.
  const stuck = new Uint8Array(9 << 20).fill(0x40);
  for (let i = 0; i < stuck.length; i += 2) stuck[i] = 0x85;
  assert.throws(() => convertShiftJis(stuck), RangeError);
  assert.equal(toHiragana("ka"), "か");
  assert.deepEqual([...convertShiftJis(Uint8Array.of(0x6b, 0x61))], [0x82, 0xa9]);
});

// A Uint8Array whose length was shadowed made the binding read and write past its buffer.
test("typed arrays are measured by their own byteLength, whatever their properties say", () => {
  const bytes = Uint8Array.of(0x6b, 0x61);
  Object.defineProperty(bytes, "length", { value: 100_000 });
  Object.defineProperty(bytes, "byteLength", { value: 100_000 });
  assert.deepEqual([...convertShiftJis(bytes)], [0x82, 0xa9]);
  assert.deepEqual(decodeText(bytes), { text: "ka", encoding: "utf-8", bom: false });
  const shrunk = Uint8Array.of(0x6b, 0x61, 0x6b, 0x69);
  Object.defineProperty(shrunk, "length", { value: 0 });
  assert.deepEqual([...convertShiftJis(shrunk)], [0x82, 0xa9, 0x82, 0xab]);
  const fake = Object.create(Uint8Array.prototype);
  assert.throws(() => convertShiftJis(fake), TypeError);
  assert.throws(() => decodeText(fake), TypeError);
  assert.equal(toHiragana("kaki"), "かき");
});

// encodeText wrote the raw bytes of a Shift-JIS text and lone surrogates as invalid UTF-8, and
// said nothing was lost.
test("encodeText in UTF-8 writes U+FFFD for what UTF-8 cannot hold and counts it", () => {
  const sjis = decodeText(Uint8Array.of(0x82, 0xa0, 0x82, 0x20, 0x0d, 0x85));
  assert.equal(sjis.encoding, "shift_jis");
  const utf8 = encodeText(`${sjis.text}\uD800x\uDC00😀`, { encoding: "utf-8" });
  assert.equal(utf8.unrepresentable, 4);
  const back = decodeText(utf8.bytes);
  assert.equal(back.encoding, "utf-8");
  assert.equal(back.text, "あ\uFFFD \r\uFFFD\uFFFDx\uFFFD😀");
  // The one exception to bytes coming back as they were: IBM extension codes of code page 932
  // are written as their NEC-selected codes (README).
  const ibm = decodeText(Uint8Array.of(0xfa, 0x5c));
  assert.deepEqual([...encodeText(ibm.text, ibm).bytes], [0xed, 0x40]);
});

test("npm pack gives a package that installs into an empty folder and runs", () => {
  const work = mkdtempSync(join(tmpdir(), "kotoami-pack-"));
  try {
    const npm = (args, cwd) =>
      execFileSync("npm", [...args, "--no-audit", "--no-fund", "--loglevel=error"], {
        cwd,
        encoding: "utf8",
      });
    npm(["pack", "--pack-destination", work], packageDir);
    const [tarball] = readdirSync(work).filter((name) => name.endsWith(".tgz"));
    assert.match(tarball, /^kotoami-\d+\.\d+\.\d+\.tgz$/);
    const app = join(work, "app");
    execFileSync("mkdir", [app]);
    writeFileSync(
      join(app, "package.json"),
      '{"name": "app", "private": true, "type": "module"}\n',
    );
    npm(["install", "--offline", join(work, tarball)], app);
    const files = readdirSync(join(app, "node_modules", "kotoami")).sort();
    assert.deepEqual(files, [
      "LICENSE",
      "README.md",
      "index.d.ts",
      "index.js",
      "kotoami-engine.mjs",
      "package.json",
    ]);
    // The declarations describe the API as a TypeScript user calls it, wrong calls rejected.
    writeFileSync(
      join(app, "use.ts"),
      [
        'import { toHiragana, convertShiftJis, decodeText, encodeText, findUnconverted, lastCutPoint } from "kotoami";',
        'const kana: string = toHiragana("ka", { wordCheck: false });',
        "const bytes: Uint8Array = convertShiftJis(new Uint8Array([0x6b, 0x61]), { wordCheck: true });",
        "const decoded = decodeText(bytes);",
        "const back: Uint8Array = encodeText(decoded.text, decoded).bytes;",
        "const cut: number = lastCutPoint(kana);",
        'const [first] = findUnconverted("mail", { wordCheck: true });',
        "const end: number = first.inputEnd + first.outputEnd;",
        "// @ts-expect-error a number is no text",
        "toHiragana(42);",
        "// @ts-expect-error no such encoding",
        'encodeText("ka", { encoding: "latin1" });',
        "export { back, cut, end };",
        "",
      ].join("\n"),
    );
    execFileSync(
      process.execPath,
      [
        typescript,
        "--noEmit",
        "--strict",
        "--module",
        "nodenext",
        "--moduleResolution",
        "nodenext",
        "--target",
        "es2022",
        "use.ts",
      ],
      { cwd: app, encoding: "utf8" },
    );
    writeFileSync(
      join(app, "main.js"),
      'import { toHiragana } from "kotoami";\nconsole.log(toHiragana("sushi wo tabeta"));\n',
    );
    assert.equal(
      execFileSync("node", ["main.js"], { cwd: app, encoding: "utf8" }),
      "すし を たべた\n",
    );
  } finally {
    rmSync(work, { recursive: true, force: true });
  }
});
