// Renders the program's icon (an SVG) as the PNG sizes the web app manifest names, in Debian's
// Chromium through playwright-core, at build time.
//
//   node web/tools/render-icons.mjs SVG OUTDIR   writes OUTDIR/icon-192.png and OUTDIR/icon-512.png

import { execFileSync } from "node:child_process";
import { mkdirSync, readFileSync } from "node:fs";
import { join } from "node:path";

const SIZES = [192, 512];

const [svgFile, outDir] = process.argv.slice(2);
if (!outDir) {
  console.error("usage: node render-icons.mjs SVG OUTDIR");
  process.exit(2);
}
let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch {
  console.error("render-icons: playwright-core is missing: run npm ci in web/ first");
  process.exit(1);
}
const svg = readFileSync(svgFile, "utf8");
mkdirSync(outDir, { recursive: true });
const executablePath = execFileSync("sh", ["-c", "command -v chromium"], {
  encoding: "utf8",
}).trim();
const browser = await chromium.launch({ executablePath });
try {
  for (const size of SIZES) {
    const page = await browser.newPage({ viewport: { width: size, height: size } });
    const url = `data:image/svg+xml;base64,${Buffer.from(svg).toString("base64")}`;
    await page.setContent(
      `<body style="margin:0"><img src="${url}" width="${size}" height="${size}" style="display:block"></body>`,
    );
    await page.locator("img").evaluate((img) => img.decode());
    await page.screenshot({ path: join(outDir, `icon-${size}.png`), omitBackground: true });
    await page.close();
  }
} finally {
  await browser.close();
}
