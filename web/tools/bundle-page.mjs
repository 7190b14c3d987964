// Bundles the page's script with the editor views it uses (CodeMirror, from node_modules) and its
// translations from the interface catalogues in TRANSLATIONS (catalogues.mjs, as the module
// kotoami:catalogues) into one file of the site, and writes the licences of the packages bundled
// beside it.
//
//   node web/tools/bundle-page.mjs ENTRY OUTFILE LICENCES TRANSLATIONS
//
// The package (./kotoami/...) stays a module of its own, loaded from the site's kotoami/ folder.

import { readFileSync, readdirSync, writeFileSync } from "node:fs";
import { join } from "node:path";

import { pageCatalogues } from "./catalogues.mjs";

const [entry, outfile, licences, translations] = process.argv.slice(2);
if (!translations) {
  console.error("usage: node bundle-page.mjs ENTRY OUTFILE LICENCES TRANSLATIONS");
  process.exit(2);
}

let esbuild;
try {
  esbuild = await import("esbuild");
} catch {
  console.error("bundle-page: esbuild is missing: run npm ci in web/ first");
  process.exit(1);
}

const packageOwn = {
  name: "the package stays outside",
  setup(build) {
    build.onResolve({ filter: /^\.\/kotoami\// }, (args) => ({ path: args.path, external: true }));
  },
};

let catalogues;
try {
  catalogues = await pageCatalogues(translations);
} catch (error) {
  console.error(`bundle-page: ${error.message}`);
  process.exit(1);
}
const pageTranslations = {
  name: "the page's translations",
  setup(build) {
    build.onResolve({ filter: /^kotoami:catalogues$/ }, (args) => ({
      path: args.path,
      namespace: "kotoami-catalogues",
    }));
    build.onLoad({ filter: /.*/, namespace: "kotoami-catalogues" }, () => ({
      contents: `export default ${JSON.stringify(catalogues)};`,
      loader: "js",
    }));
  },
};

const result = await esbuild.build({
  entryPoints: [entry],
  outfile,
  bundle: true,
  format: "esm",
  minify: true,
  target: "es2020",
  legalComments: "none",
  metafile: true,
  logLevel: "warning",
  plugins: [packageOwn, pageTranslations],
});

// Every package with a file in the bundle, by the folder under node_modules that holds it.
const packages = new Map();
for (const input of Object.keys(result.metafile.inputs)) {
  const parts = input.split(/[\\/]/);
  const at = parts.lastIndexOf("node_modules");
  if (at < 0) continue;
  const name = parts[at + 1].startsWith("@")
    ? parts.slice(at + 1, at + 3).join("/")
    : parts[at + 1];
  packages.set(name, join(...parts.slice(0, at + 1), ...name.split("/")));
}
const sections = [];
for (const [name, folder] of [...packages].sort(([a], [b]) => a.localeCompare(b))) {
  const { version, license } = JSON.parse(readFileSync(join(folder, "package.json"), "utf8"));
  const file = readdirSync(folder).find((f) => /^licen[cs]e/i.test(f));
  if (!file) throw new Error(`${name} has no licence file in ${folder}`);
  sections.push(
    `${name} ${version} (${license})\n\n${readFileSync(join(folder, file), "utf8").trim()}\n`,
  );
}
writeFileSync(licences, `The page's script holds these packages:\n\n${sections.join("\n")}`);
