// The page offline and installed: its service worker serves the page's own files from the network
// while there is one (a new version replaces the old) and from its cache when there is none, and
// Chromium finds it installable.

import assert from "node:assert/strict";
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { after, before, test } from "node:test";

import { chromium } from "playwright-core";

import { chromiumPath, openBrowser } from "./browser.mjs";
import { siteDir } from "./support.mjs";

// A copy of the site, so that the test can serve a new version of it.
const site = mkdtempSync(join(tmpdir(), "kotoami-site-"));
cpSync(siteDir, site, { recursive: true });

let browser;
before(async () => {
  browser = await openBrowser({ dir: site });
});
after(async () => {
  await browser?.close();
  rmSync(site, { recursive: true, force: true });
  assert.deepEqual(browser?.foreign, []);
});

const ready = (page) => page.waitForSelector("body[data-ready='1']");
const viewerText = (page) => page.evaluate(() => kotoamiPage.viewer.state.doc.toString());

test("installable: a manifest with the icons and a service worker", async () => {
  // A profile of its own: Chromium installs nothing from an incognito one, which a new context is.
  const profile = mkdtempSync(join(tmpdir(), "kotoami-profile-"));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath: chromiumPath(),
  });
  const foreign = [];
  await context.route(
    (address) => !address.href.startsWith(browser.url),
    (route) => {
      foreign.push(route.request().url());
      return route.abort("blockedbyclient");
    },
  );
  const page = context.pages()[0] ?? (await context.newPage());
  page.on("console", (message) => {
    if (message.type() === "error") foreign.push(message.text());
  });
  await page.goto(browser.url);
  await ready(page);
  await page.evaluate(() => navigator.serviceWorker.ready);
  const cdp = await page.context().newCDPSession(page);
  const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
  assert.deepEqual(installabilityErrors, []);
  const manifest = await cdp.send("Page.getAppManifest");
  assert.deepEqual(manifest.errors, []);
  const { icons, name } = JSON.parse(manifest.data);
  assert.equal(name, "Kotoami");
  assert.deepEqual(
    icons.map((icon) => icon.sizes),
    ["any", "192x192", "512x512"],
  );
  // The PNGs are the sizes they claim.
  for (const size of [192, 512]) {
    const png = readFileSync(join(site, `icon-${size}.png`));
    assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [size, size]);
  }
  await context.close();
  rmSync(profile, { recursive: true, force: true });
  assert.deepEqual(foreign, []);
});

test("offline the page loads as last cached and works; online a new version replaces it", async () => {
  const page = await browser.newPage();
  await page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    // The page that registered the worker is controlled once it has claimed it.
    if (!navigator.serviceWorker.controller) {
      await new Promise((done) =>
        navigator.serviceWorker.addEventListener("controllerchange", done, { once: true }),
      );
    }
  });
  const context = page.context();

  await context.setOffline(true);
  await page.reload();
  await ready(page);
  await page.locator("#editor").pressSequentially("ofurain demo tsukaeru");
  assert.equal(await viewerText(page), "おふらいん でも つかえる");

  // A new version on the server: online, the next load is that one; offline again, the one last
  // loaded.
  await context.setOffline(false);
  const index = join(site, "index.html");
  writeFileSync(
    index,
    readFileSync(index, "utf8").replace("<title>", '<meta name="version" content="2" />\n<title>'),
  );
  const version = () =>
    page.evaluate(() => document.querySelector("meta[name=version]")?.content ?? "1");
  await page.reload();
  await ready(page);
  assert.equal(await version(), "2");
  await context.setOffline(true);
  await page.reload();
  await ready(page);
  assert.equal(await version(), "2");
  await page.locator("#editor").pressSequentially("atarashii");
  assert.equal(await viewerText(page), "あたらしい");
  await context.setOffline(false);
  await context.close();
});
