// Debian's Chromium, headless, through playwright-core (which never downloads a browser here),
// against the page served from the build on 127.0.0.1.

import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

import { startServer } from "../tools/serve.mjs";
import { siteDir } from "./support.mjs";

export function chromiumPath() {
  return execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
}

// dir: the site to serve (the build's, unless a test serves a copy it changes).
export async function openBrowser({ dir = siteDir } = {}) {
  const browser = await chromium.launch({ executablePath: chromiumPath() });
  const { server, url } = await startServer(dir);
  const foreign = []; // every request the pages made outside the page's own server, every error
  async function newPage({ locale = "en-US", width = 1024, height = 768 } = {}) {
    const context = await browser.newContext({ locale, viewport: { width, height } });
    // A request to any other site is refused and recorded: the page must work without one.
    await context.route(
      (address) => !address.href.startsWith(url),
      (route) => {
        foreign.push(route.request().url());
        return route.abort("blockedbyclient");
      },
    );
    const page = await context.newPage();
    page.on("pageerror", (error) => foreign.push(`page error: ${error.message}`));
    // Errors the page logs, a resource or a style that its Content-Security-Policy refused among
    // them.
    page.on("console", (message) => {
      if (message.type() === "error") foreign.push(`console error: ${message.text()}`);
    });
    // File choosers are taken over from the start: waiting for one only from the key or click
    // that opens it may miss it, when the key reaches the page before the browser is told.
    page.on("filechooser", () => {});
    await page.goto(url);
    await page.waitForSelector("body[data-ready='1']");
    return page;
  }
  async function close() {
    await browser.close();
    await new Promise((done) => server.close(done));
  }
  return { newPage, close, foreign, url, browser };
}
