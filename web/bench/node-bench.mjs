// toHiragana against the npm peers wanakana and hepburn on one text, in one run.
//
//   node web/bench/node-bench.mjs FILE [SECONDS]   (FILE: romaji, UTF-8; npm ci in web/ first)
//
// Prints MB/s of each (input bytes per second, median of runs that last SECONDS in all) and
// Kotoami's ratio to each peer. wanakana overflows its stack on a whole text of some thousands of
// characters, so it gets the text line by line; the others get it whole.

import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import hepburn from "hepburn";
import * as wanakana from "wanakana";

const [file, seconds = "3"] = process.argv.slice(2);
if (!file) {
  console.error("usage: node node-bench.mjs FILE [SECONDS]");
  process.exit(2);
}
const packageDir = process.env.KOTOAMI_PACKAGE_DIR ??
  join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "wasm", "web", "package");
const { toHiragana } = await import(pathToFileURL(join(packageDir, "index.js")).href);

const text = readFileSync(file, "utf8");
const lines = text.split("\n");
const megabytes = Buffer.byteLength(text) / 1e6;

let sink = 0; // keeps the results alive
function measure(name, convert) {
  convert(); // warm-up
  const times = [];
  const end = performance.now() + Number(seconds) * 1000;
  while (times.length < 3 || (performance.now() < end && times.length < 200)) {
    const start = performance.now();
    sink += convert().length;
    times.push(performance.now() - start);
  }
  times.sort((a, b) => a - b);
  const rate = megabytes / (times[times.length >> 1] / 1000);
  console.log(`${name.padEnd(36)} ${rate.toFixed(1).padStart(8)} MB/s  (${times.length} runs)`);
  return rate;
}

console.log(`${file}: ${megabytes.toFixed(2)} MB, ${lines.length} lines; Node ${process.version}`);
const kotoami = measure("kotoami toHiragana (word check)", () => toHiragana(text));
const whole = measure("kotoami toHiragana (whole text)", () => toHiragana(text, { wordCheck: false }));
const hep = measure("hepburn.toHiragana", () => hepburn.toHiragana(text));
const wana = measure("wanakana.toHiragana, line by line", () => lines.map((line) => wanakana.toHiragana(line)).join("\n"));
console.log(`kotoami (word check) / wanakana: ${(kotoami / wana).toFixed(0)}x, / hepburn: ${(kotoami / hep).toFixed(1)}x`);
console.log(`kotoami (whole text) / wanakana: ${(whole / wana).toFixed(0)}x, / hepburn: ${(whole / hep).toFixed(1)}x`);
if (sink === 0) console.log("no output");
