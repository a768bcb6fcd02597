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
// What the page hands over for each kind of parameter in the engine's table
// of exports (ENGINE_EXPORTS, from wasm/engine_exports.def): a list of lines
// (none: an empty one) joined, a text as it is, a file's bytes in hexadecimal,
// a number.
const passedAs = {
  lines: (list) => (list || []).join("\n"),
  text: (text) => text,
  bytes: hexOf,
  number: (number) => number,
};
// Engine.rows calls wb_rows, Engine.fillRecipe wb_fill_recipe: a wrapper for
// each row of the table. Engine.text.check answers wb_check's JSON unread:
// the worker hands the text on, which the page reads in a fraction of the
// time that copying the object read would take.
const Engine = { text: {} };
for (const { name, answer, parameters } of ENGINE_EXPORTS) {
  const wrapper = name.slice(3).replace(/_(.)/g, (_, letter) => letter.toUpperCase());
  const types = parameters.map((kind) => (kind === "number" ? "number" : "string"));
  Engine.text[wrapper] = (...args) => call(name, types, parameters.map((kind, i) => passedAs[kind](args[i])));
  Engine[wrapper] = (...args) => {
    const text = Engine.text[wrapper](...args);
    return answer === "json" ? JSON.parse(text) : text;
  };
}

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
