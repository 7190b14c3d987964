// Debian's Chromium, headless, through playwright-core (which never downloads a browser here),
// against the page served from the build on 127.0.0.1.

import { execFileSync } from "node:child_process";
import { chromium } from "playwright-core";

import { startServer } from "../tools/serve.mjs";
import { siteDir } from "./support.mjs";

export async function openBrowser() {
  const executablePath = execFileSync("sh", ["-c", "command -v chromium"], { encoding: "utf8" }).trim();
  const browser = await chromium.launch({ executablePath });
  const { server, url } = await startServer(siteDir);
  const foreign = []; // every request the pages made outside the page's own server
  async function newPage({ locale = "en-US", width = 1024, height = 768 } = {}) {
    const context = await browser.newContext({ locale, viewport: { width, height } });
    const page = await context.newPage();
    page.on("request", (request) => {
      const address = request.url();
      if (!address.startsWith(url) && !/^(data|blob):/.test(address)) foreign.push(address);
    });
    page.on("pageerror", (error) => foreign.push(`page error: ${error.message}`));
    await page.goto(url);
    await page.waitForSelector("body[data-ready='1']");
    return page;
  }
  async function close() {
    await browser.close();
    await new Promise((done) => server.close(done));
  }
  return { newPage, close, foreign, url };
}
