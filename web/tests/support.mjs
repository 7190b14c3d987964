// What the package and page tests share: where the build put things, the native filter, and
// texts to convert.

import { execFileSync, spawnSync } from "node:child_process";
import { existsSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

export const sourceDir = join(dirname(fileURLToPath(import.meta.url)), "..", "..");

function required(name) {
  const value = process.env[name];
  if (!value || !existsSync(value)) {
    throw new Error(`${name} must name an existing path (ctest --preset wasm sets it): ${value}`);
  }
  return value;
}

export const packageDir = required("KOTOAMI_PACKAGE_DIR");
export const siteDir = required("KOTOAMI_SITE_DIR");
const convertPath = required("KOTOAMI_CONVERT");

// kotoami-convert's output for input (a string as UTF-8, or bytes), in the mode given.
export function nativeConvert(input, { wordCheck = true, shiftJis = false } = {}) {
  const args = [];
  if (!wordCheck) args.push("-W");
  if (shiftJis) args.push("-e", "shift_jis");
  const output = execFileSync(convertPath, args, {
    input: typeof input === "string" ? Buffer.from(input, "utf8") : input,
    maxBuffer: 1 << 28,
  });
  return shiftJis ? new Uint8Array(output) : output.toString("utf8");
}

// What kotoami-convert --list-unconverted lists for text (a string, as UTF-8): { line, column,
// word } for each stretch left as typed, lines and columns counted from 1 in characters.
export function nativeUnconverted(text, { wordCheck = true } = {}) {
  const args = ["--list-unconverted", ...(wordCheck ? [] : ["-W"])];
  const run = spawnSync(convertPath, args, {
    input: Buffer.from(text, "utf8"),
    maxBuffer: 1 << 28,
  });
  if (run.status !== 0 && run.status !== 1) {
    throw new Error(`kotoami-convert ${args.join(" ")}: exit status ${run.status}: ${run.stderr}`);
  }
  const lines = run.stdout.toString("utf8").split("\n");
  lines.pop(); // after the last line end
  return lines.map((line) => {
    const [, number, column, word] = /^\(standard input\):(\d+):(\d+): (.*)$/s.exec(line);
    return { line: Number(number), column: Number(column), word };
  });
}

// Mail-like romaji (CR LF lines, English words, punctuation) of about size bytes; the same size
// and seed give the same text.
export function corpus(size, seed = 1) {
  return execFileSync(
    "python3",
    [join(sourceDir, "tools", "gen_corpus.py"), "--size", String(size), "--seed", String(seed)],
    { maxBuffer: 1 << 28 },
  ).toString("utf8");
}

// [start, end) pairs with the touching ones joined: a run of leftover letters may be cut between
// the page's segments, which then mark it as two.
export function joined(marks) {
  const result = [];
  for (const [start, end] of marks) {
    if (result.length > 0 && result.at(-1)[1] === start) result.at(-1)[1] = end;
    else result.push([start, end]);
  }
  return result;
}

// What the package finds left as typed in the conversion of text, as joined [start, end) pairs of
// the hiragana.
export function unconvertedOutput(kotoami, text, wordCheck) {
  return joined(
    kotoami
      .findUnconverted(text, { wordCheck })
      .map((range) => [range.outputStart, range.outputEnd]),
  );
}
