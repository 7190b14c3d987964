// The page's keystroke latency in headless Chromium on a long text.
//
//   node web/bench/page-bench.mjs FILE [KEYS] [--one-line]   (npm ci in web/, build the wasm preset)
//
// Opens FILE through the page's Open command (with --one-line, its lines joined by spaces into
// one), then at the start, the middle and the end of the text types KEYS keys (a letter and
// Backspace in turn), each after a random wait of 0 to 17 ms, so that keys come at any phase of
// the browser's frame as a typist's do. It measures, in the page, from the keydown event to the
// change of the viewer's lines on the screen (its DOM: the page's own work for the key), to the
// first animation frame after it (requestAnimationFrame: when that frame began, the time the
// callback is given) and to the end of that frame's layout and paint (a message posted from the
// frame callback); the frame's work is from its beginning to painted. A key whose frame began
// less than a frame interval (1/60 s) after it is shown by the next frame. The targets: the
// viewer changed within 4 ms, the frame's work within 4 ms at the 90th percentile, every key
// shown by the next frame.

import { readFileSync } from "node:fs";
import { dirname, join } from "node:path";
import { fileURLToPath } from "node:url";

const args = process.argv.slice(2);
const oneLine = args.includes("--one-line");
const [file, keys = "40"] = args.filter((arg) => arg !== "--one-line");
if (!file) {
  console.error("usage: node page-bench.mjs FILE [KEYS] [--one-line]");
  process.exit(2);
}
const build = join(dirname(fileURLToPath(import.meta.url)), "..", "..", "build");
process.env.KOTOAMI_PACKAGE_DIR ??= join(build, "wasm", "web", "package");
process.env.KOTOAMI_SITE_DIR ??= join(build, "wasm", "web", "site");
process.env.KOTOAMI_CONVERT ??= join(build, "dev", "cli", "kotoami-convert");
const { openBrowser } = await import("../tests/browser.mjs");

const browser = await openBrowser();
const page = await browser.newPage({ width: 1024, height: 768 });
const read = readFileSync(file);
const bytes = oneLine
  ? Buffer.from(read.toString("latin1").replace(/\r?\n/g, " "), "latin1")
  : read;
const [chooser] = await Promise.all([page.waitForEvent("filechooser"), page.click("#open")]);
await chooser.setFiles({ name: "bench.txt", mimeType: "text/plain", buffer: bytes });
await page.waitForFunction(() => kotoamiPage.editor.state.doc.length > 0);

await page.evaluate(() => {
  window.samples = [];
  let down = 0;
  let changed = false;
  document.addEventListener(
    "keydown",
    (event) => {
      down = event.timeStamp;
      changed = false;
    },
    { capture: true },
  );
  // The viewer's lines changed on the screen: its DOM, once per key.
  new MutationObserver(() => {
    if (changed || down === 0) return;
    changed = true;
    const shown = performance.now();
    requestAnimationFrame((begun) => {
      const frame = performance.now();
      const channel = new MessageChannel();
      channel.port1.onmessage = () =>
        window.samples.push({
          shown: shown - down,
          begun: begun - down,
          frame: frame - down,
          painted: performance.now() - down,
          work: performance.now() - begun,
        });
      channel.port2.postMessage(0);
    });
  }).observe(kotoamiPage.viewer.contentDOM, {
    childList: true,
    subtree: true,
    characterData: true,
  });
});

function stats(values) {
  const sorted = [...values].sort((a, b) => a - b);
  const at = (q) => sorted[Math.min(sorted.length - 1, Math.floor(q * sorted.length))];
  return `${at(0.5).toFixed(1)} ms (${at(0.9).toFixed(1)})`;
}

const length = await page.evaluate(() => kotoamiPage.editor.state.doc.length);
const lines = await page.evaluate(() => kotoamiPage.editor.state.doc.lines);
console.log(
  `${file}: ${bytes.length} bytes, ${length} characters in ${lines} lines; ${keys} keys at each place;`,
);
console.log(
  "median (90th percentile), from keydown: viewer changed | its frame began | frame painted | the frame's work | keys shown by the next frame",
);
for (const [name, at] of [
  ["start", 0],
  ["middle", length >> 1],
  ["end", length],
]) {
  await page.evaluate((position) => {
    const { editor } = kotoamiPage;
    editor.focus();
    editor.dispatch({ selection: { anchor: position }, scrollIntoView: true });
  }, at);
  // Let the views settle at the new place before the first key.
  await page.evaluate(
    () => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))),
  );
  await page.evaluate(() => {
    window.samples.length = 0;
  });
  for (let i = 0; i < Number(keys); ++i) {
    await new Promise((done) => setTimeout(done, Math.random() * 17));
    await page.keyboard.press(i % 2 === 0 ? "a" : "Backspace");
    await page.waitForFunction((count) => window.samples.length >= count, i + 1, {
      timeout: 10000,
    });
  }
  const samples = await page.evaluate(() => window.samples);
  const next = samples.filter((s) => s.begun < 1000 / 60).length;
  console.log(
    `${name.padEnd(7)} ${[
      stats(samples.map((s) => s.shown)),
      stats(samples.map((s) => s.begun)),
      stats(samples.map((s) => s.painted)),
      stats(samples.map((s) => s.work)),
      `${next}/${samples.length}`,
    ].join(" | ")}`,
  );
}
const ok = await page.evaluate(() => kotoamiPage.viewer.state.doc.length > 0);
await browser.close();
if (!ok) process.exit(1);
