// The page's texts: Japanese, the program's own (texts.mjs), or a translation from the
// interface catalogues, which the build puts into the bundle as the module kotoami:catalogues
// (web/tools/catalogues.mjs): { "<language>": { <text's name>: "<translation>" } }.

import catalogues from "kotoami:catalogues";
import { TEXTS, TITLE } from "./texts.mjs";

const SOURCE = { lang: "ja", text: { title: TITLE, ...TEXTS } };

// "ja-JP", "pt_BR" -> ["ja", "JP"], ["pt", "BR"].
function languageAndRegion(tag) {
  const [language = "", ...rest] = String(tag).split(/[-_]/);
  const region = rest.find((part) => /^([A-Za-z]{2}|[0-9]{3})$/.test(part)) ?? "";
  return [language.toLowerCase(), region.toUpperCase()];
}

// The first of the browser's languages that has texts (Japanese, or a catalogue's language),
// by language and region, else by language alone; Japanese when none has.
export function pickStrings(languages) {
  const names = ["ja", ...Object.keys(catalogues)];
  const find = (language, region) =>
    names.find((name) => {
      const [l, r] = languageAndRegion(name);
      return l === language && r === region;
    });
  for (const tag of languages ?? []) {
    const [language, region] = languageAndRegion(tag);
    if (!language) continue;
    const name = (region && find(language, region)) || find(language, "");
    if (!name) continue;
    if (name === "ja") return SOURCE;
    return {
      lang: name.replace("_", "-"),
      text: { ...SOURCE.text, ...catalogues[name], title: TITLE },
    };
  }
  return SOURCE;
}
