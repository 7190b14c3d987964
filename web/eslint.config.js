// ESLint for the package, the page, their tests and tools: the recommended rules, with the
// globals of each place the code runs (the page in a browser, the rest in Node).
import js from "@eslint/js";
import globals from "globals";

export default [
  { ignores: ["node_modules/"] },
  js.configs.recommended,
  {
    files: ["page/**/*.js"],
    languageOptions: { globals: globals.browser },
  },
  {
    files: ["*.js", "bench/**", "tests/**", "tools/**"],
    // Functions that the tests and the page benchmark run inside the page see its test hook.
    languageOptions: { globals: { ...globals.node, ...globals.browser, kotoamiPage: "readonly" } },
  },
];
