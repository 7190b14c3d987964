// toHiragana against the npm peers wanakana and hepburn on one text, in one run.
//
//   node web/bench/node-bench.mjs FILE [ROUNDS]   (FILE: romaji, UTF-8; npm ci in web/ first)
//
// The converters take turns in each of ROUNDS rounds (default 7), so that a change in the
// machine's load touches all of them alike. In a round each one converts the text for about a
// quarter of a second (at least once) and its rate is the median of those runs; the ratios are
// taken within a round. Prints each one's median MB/s (input bytes per second) over the rounds,
// with the lowest and the highest, then Kotoami's ratios to the peers: the median and the
// lowest of the rounds. wanakana overflows its stack on a whole text of some thousands of
// characters, so it gets the text line by line; the others get it whole.

import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

import hepburn from "hepburn";
import * as wanakana from "wanakana";

const [file, roundsArg = "7"] = process.argv.slice(2);
const rounds = Number(roundsArg);
if (!file || !Number.isInteger(rounds) || rounds < 1) {
  console.error("usage: node node-bench.mjs FILE [ROUNDS]");
  process.exit(2);
}
const packageDir =
  process.env.KOTOAMI_PACKAGE_DIR ??
  join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "wasm", "web", "package");
const { toHiragana } = await import(pathToFileURL(join(packageDir, "index.js")).href);

const text = readFileSync(file, "utf8");
const lines = text.split("\n");
const megabytes = Buffer.byteLength(text) / 1e6;

const converters = [
  ["kotoami toHiragana (word check)", () => toHiragana(text)],
  ["kotoami toHiragana (whole text)", () => toHiragana(text, { wordCheck: false })],
  ["hepburn.toHiragana", () => hepburn.toHiragana(text)],
  [
    "wanakana.toHiragana, line by line",
    () => lines.map((line) => wanakana.toHiragana(line)).join("\n"),
  ],
];

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const middle = sorted.length >> 1;
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

let sink = 0; // keeps the results alive
// MB/s of one converter in one round: the median of its runs over about 250 ms.
function measure(convert) {
  const times = [];
  const end = performance.now() + 250;
  do {
    const start = performance.now();
    sink += convert().length;
    times.push(performance.now() - start);
  } while (performance.now() < end);
  return megabytes / (median(times) / 1000);
}

console.log(
  `${file}: ${megabytes.toFixed(2)} MB, ${lines.length} lines; Node ${process.version}, ` +
    `${rounds} rounds`,
);
for (const [, convert] of converters) sink += convert().length; // warm-up
const rates = converters.map(() => []);
for (let round = 0; round < rounds; ++round) {
  converters.forEach(([, convert], k) => rates[k].push(measure(convert)));
}
const mbs = (rate) => rate.toFixed(1).padStart(7);
converters.forEach(([name], k) => {
  console.log(
    `${name.padEnd(36)} ${mbs(median(rates[k]))} MB/s  ` +
      `(${mbs(Math.min(...rates[k]))} to ${mbs(Math.max(...rates[k]))})`,
  );
});
const [hepburnRates, wanakanaRates] = [rates[2], rates[3]];
for (const k of [0, 1]) {
  const ratios = (peer) => rates[k].map((rate, round) => rate / peer[round]);
  const overWanakana = ratios(wanakanaRates);
  const overHepburn = ratios(hepburnRates);
  console.log(
    `kotoami ${k === 0 ? "(word check)" : "(whole text)"}: ` +
      `${median(overWanakana).toFixed(0)}x wanakana (lowest ${Math.min(...overWanakana).toFixed(0)}x), ` +
      `${median(overHepburn).toFixed(1)}x hepburn (lowest ${Math.min(...overHepburn).toFixed(1)}x)`,
  );
}
if (sink === 0) console.log("no output");
