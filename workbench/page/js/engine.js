// The engine: the modules' own code in WebAssembly, called with texts and
// answering JSON. The page has one instance, for what answers at once; the
// analysis worker has another (analysis.js).
//
// Texts go to the engine on its heap, not on its small stack, so that a long
// pasted list or a long link cannot overrun it. `engineGiven` counts the
// calls and the bytes handed over (the tests hold what a keystroke costs).
const engineGiven = { calls: 0, bytes: 0 };
function call(name, types, args) {
  const held = [];
  engineGiven.calls += 1;
  try {
    const passed = args.map((arg, i) => {
      if (types[i] !== "string") return arg;
      const size = engine.lengthBytesUTF8(arg) + 1;
      engineGiven.bytes += size;
      const at = engine._malloc(size);
      held.push(at);
      engine.stringToUTF8(arg, at, size);
      return at;
    });
    return engine.UTF8ToString(engine["_" + name](...passed));
  } finally {
    for (const at of held) engine._free(at);
  }
}
// A file's bytes as two hexadecimal digits each: a text handed to the engine
// ends at its first NUL, and the engine must see the whole file to say what
// it is.
function hexOf(bytes) {
  let hex = "";
  for (const byte of bytes) hex += (byte < 16 ? "0" : "") + byte.toString(16);
  return hex;
}
const Engine = {
  rows: (rules, pins) => JSON.parse(call("wb_rows", ["string", "string"], [rules.join("\n"), (pins || []).join("\n")])),
  check: (rules, pins, lengths) => JSON.parse(call("wb_check", ["string", "string", "string"], [rules.join("\n"), (pins || []).join("\n"), (lengths || []).join("\n")])),
  advice: (rules, pins, rule, warning) => JSON.parse(call("wb_advice", ["string", "string", "number", "number"], [rules.join("\n"), (pins || []).join("\n"), rule, warning])),
  withField: (text, field, value) => call("wb_with_field", ["string", "number", "string"], [text, field, value]),
  map: (rules, pins, messages) => JSON.parse(call("wb_map", ["string", "string", "string"], [rules.join("\n"), (pins || []).join("\n"), messages])),
  scaling: (rules) => JSON.parse(call("wb_scaling", ["string"], [rules.join("\n")])),
  bends: (rules) => JSON.parse(call("wb_bends", ["string"], [rules.join("\n")])),
  readRules: (bytes) => JSON.parse(call("wb_read_rules", ["string"], [hexOf(bytes)])),
  readLink: (lines) => JSON.parse(call("wb_read_link", ["string"], [lines])),
  pelwick: (settings) => JSON.parse(call("wb_pelwick", ["string"], [settings])),
  recipes: () => JSON.parse(call("wb_recipes", [], [])),
  learn: (text, learnt, message) => JSON.parse(call("wb_learn", ["string", "string", "string"], [text, learnt, message])),
  examples: (pairs, rules, pins) => JSON.parse(call("wb_examples", ["string", "string", "string"], [pairs, rules.join("\n"), pins.join("\n")])),
  recording: (rules, bytes) => JSON.parse(call("wb_recording", ["string", "string"], [rules.join("\n"), hexOf(bytes)])),
  fillRecipe: (name, values) => JSON.parse(call("wb_fill_recipe", ["string", "string"], [name, values])),
};

// The embedded engine's bytes. A plain loop: Uint8Array.from with a callback
// takes several times as long for half a megabyte.
function decodeBase64(text) {
  const raw = atob(text);
  const bytes = new Uint8Array(raw.length);
  for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
  return bytes;
}
// The engine is embedded deflated (assemble.py); the browser inflates it as
// a stream, off the page's thread, and from memory: nothing is fetched.
function inflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream("deflate-raw"));
  return new Response(stream).arrayBuffer();
}

// An engine instance on a compiled module, so that the page and the worker
// share one compilation.
function instantiateEngine(module) {
  return createWorkbenchEngine({
    print: () => {}, printErr: () => {},
    instantiateWasm: (imports, receive) => {
      WebAssembly.instantiate(module, imports).then((instance) => receive(instance));
      return {};
    },
  });
}
