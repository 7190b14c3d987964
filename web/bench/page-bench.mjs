// The page's keystroke latency in headless Chromium on a long text.
//
//   node web/bench/page-bench.mjs FILE [KEYS]   (build the wasm preset and npm ci in web/ first)
//
// Opens FILE through the page's Open command, then at the start, the middle and the end of the
// text types KEYS keys (a letter and Backspace in turn) and measures, in the page, from the
// keydown event to the first animation frame after the viewer changed (requestAnimationFrame)
// and to the end of that frame's layout and paint (a message posted from the frame callback).

import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const [file, keys = "40"] = process.argv.slice(2);
if (!file) {
  console.error("usage: node page-bench.mjs FILE [KEYS]");
  process.exit(2);
}
process.env.KOTOAMI_PACKAGE_DIR ??= join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "wasm", "web", "package");
process.env.KOTOAMI_SITE_DIR ??= join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "wasm", "web", "site");
process.env.KOTOAMI_CONVERT ??= join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build", "dev", "cli", "kotoami-convert");
const { openBrowser } = await import("../tests/browser.mjs");

const browser = await openBrowser();
const page = await browser.newPage({ width: 1024, height: 768 });
const bytes = readFileSync(file);
const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
await chooser.setFiles({ name: "bench.txt", mimeType: "text/plain", buffer: bytes });
await page.waitForFunction(() => document.getElementById("editor").value.length > 0);

await page.evaluate(() => {
  const editor = document.getElementById("editor");
  window.samples = [];
  let down = 0;
  let input = 0;
  editor.addEventListener("keydown", (event) => { down = event.timeStamp; }, { capture: true });
  document.addEventListener("input", () => { input = performance.now(); }, { capture: true });
  // Registered after the page's own listener, so it runs once the viewer holds the new text.
  editor.addEventListener("input", () => {
    const changed = performance.now();
    requestAnimationFrame(() => {
      const frame = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () => window.samples.push({ edited: input - down, converted: changed - input, handled: changed - down, frame: frame - down, painted: performance.now() - down });
      channel.port2.postMessage(0);
    });
  });
});

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `${at(0.5).toFixed(1)} ms (${at(0.9).toFixed(1)})`;
}

const length = await page.evaluate(() => document.getElementById("editor").value.length);
console.log(`${file}: ${bytes.length} bytes, ${length} characters; ${keys} keys at each place;`);
console.log("median (90th percentile), from keydown: text area edited | + conversion and viewer | viewer changed | next frame | frame painted");
for (const [name, at] of [["start", 0], ["middle", length >> 1], ["end", length]]) {
  await page.evaluate((position) => {
    const editor = document.getElementById("editor");
    editor.focus();
    editor.setSelectionRange(position, position);
    window.samples.length = 0;
  }, at);
  for (let i = 0; i < Number(keys); ++i) {
    await page.keyboard.press(i % 2 === 0 ? "a" : "Backspace");
    await page.waitForFunction((count) => window.samples.length >= count, i + 1);
  }
  const samples = await page.evaluate(() => window.samples);
  console.log(`${name.padEnd(7)} ${stats(samples.map((s) => s.edited))} | ${stats(samples.map((s) => s.converted))} | ${stats(samples.map((s) => s.handled))} | ${stats(samples.map((s) => s.frame))} | ${stats(samples.map((s) => s.painted))}`);
}
const ok = await page.evaluate(() => document.getElementById("viewer").childElementCount > 1);
await browser.close();
if (!ok) process.exit(1);
