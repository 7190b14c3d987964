// The page's translations from the interface catalogues: for each
// res/translations/kotoami_<language>.ts, the finished translation of every page text (context
// "Page", the texts of web/page/texts.mjs). A page text that a catalogue lacks, or leaves
// unfinished, is an error, so that the page and the window never drift apart.
//
//   node web/tools/catalogues.mjs [TRANSLATIONS_DIR]    prints the module the bundle gets
//
// bundle-page.mjs builds it into the page as the module kotoami:catalogues.

import { readFileSync, readdirSync } from "node:fs";
import { join } from "node:path";
import { fileURLToPath, pathToFileURL } from "node:url";

const CONTEXT = "Page";

function unescapeXml(text) {
  return text.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|lt|gt|amp|quot|apos);/g, (_, entity) => {
    if (entity.startsWith("#x")) return String.fromCodePoint(parseInt(entity.slice(2), 16));
    if (entity.startsWith("#")) return String.fromCodePoint(parseInt(entity.slice(1), 10));
    return { lt: "<", gt: ">", amp: "&", quot: '"', apos: "'" }[entity];
  });
}

// The messages of one context of a Qt Linguist catalogue: source -> translation, finished only.
export function readContext(ts, context) {
  const messages = new Map();
  for (const [, body] of ts.matchAll(/<context>([\s\S]*?)<\/context>/g)) {
    const name = /<name>([\s\S]*?)<\/name>/.exec(body);
    if (!name || unescapeXml(name[1]) !== context) continue;
    for (const [, message] of body.matchAll(/<message(?:\s[^>]*)?>([\s\S]*?)<\/message>/g)) {
      const source = /<source>([\s\S]*?)<\/source>/.exec(message);
      const translation = /<translation(\s[^>]*)?(?:\/>|>([\s\S]*?)<\/translation>)/.exec(message);
      if (!source || !translation) continue;
      const attributes = translation[1] ?? "";
      if (/\btype="(unfinished|vanished|obsolete)"/.test(attributes)) continue;
      const text = unescapeXml(translation[2] ?? "");
      if (text) messages.set(unescapeXml(source[1]), text);
    }
  }
  return messages;
}

// { language: { name: translation } } for every catalogue in folder; throws on a page text
// without a finished entry.
export async function pageCatalogues(folder) {
  const { TEXTS } = await import(
    pathToFileURL(join(fileURLToPath(new URL(".", import.meta.url)), "../page/texts.mjs")).href
  );
  const catalogues = {};
  const missing = [];
  const files = readdirSync(folder)
    .filter((f) => /^kotoami_[A-Za-z_]+\.ts$/.test(f))
    .sort();
  if (files.length === 0) throw new Error(`no catalogue kotoami_<language>.ts in ${folder}`);
  for (const file of files) {
    const language = file.slice("kotoami_".length, -".ts".length);
    const messages = readContext(readFileSync(join(folder, file), "utf8"), CONTEXT);
    const texts = {};
    for (const [name, source] of Object.entries(TEXTS)) {
      if (messages.has(source)) texts[name] = messages.get(source);
      else missing.push(`${file}: ${JSON.stringify(source)} (${name})`);
    }
    catalogues[language] = texts;
  }
  if (missing.length > 0)
    throw new Error(
      `page texts without a translation in context ${CONTEXT} (run the target ` +
        `update-translations and translate them):\n  ${missing.join("\n  ")}`,
    );
  return catalogues;
}

if (process.argv[1] && fileURLToPath(import.meta.url) === process.argv[1]) {
  const folder =
    process.argv[2] ?? fileURLToPath(new URL("../../res/translations", import.meta.url));
  try {
    process.stdout.write(`export default ${JSON.stringify(await pageCatalogues(folder))};\n`);
  } catch (error) {
    console.error(`catalogues: ${error.message}`);
    process.exit(1);
  }
}
