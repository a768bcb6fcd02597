// The workbench page. Every rule, scaling, conversion and analysis is done by
// the modules' own code in the engine (WebAssembly); these scripts only draw
// what the engine answers and hand it what the user types. Texts from the
// user, a file or a link are only ever set as text (textContent, value),
// never parsed as markup. The scripts are joined in one, in the order that
// page.cmake lists them; this one comes first.
"use strict";

const RULE_COUNT = 10;

// The same script is the analysis worker's (analysis.js), where there is no page.
const IN_WORKER = typeof document === "undefined";

// The engine, once loaded; the ten rule texts, what each rule pin holds
// (the engine's pin lines, "" for a cleared pin), what each row shows of its
// text, and the checker's last verdict.
let engine = null;
const state = { rules: new Array(RULE_COUNT).fill(""), pins: new Array(RULE_COUNT).fill(""), rows: null,
  keywords: [], newRule: "", report: null };
const rows = [];
