// The engine: the modules' own code in WebAssembly, called with texts and
// answering JSON.
//
// Texts go to the engine on its heap, not on its small stack, so that a long
// pasted list or a long link cannot overrun it.
function call(name, types, args) {
  const held = [];
  try {
    const passed = args.map((arg, i) => {
      if (types[i] !== "string") return arg;
      const size = engine.lengthBytesUTF8(arg) + 1;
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
const Engine = {
  check: (rules) => JSON.parse(call("wb_check", ["string"], [rules.join("\n")])),
  withField: (text, field, value) => call("wb_with_field", ["string", "number", "string"], [text, field, value]),
  map: (rules, messages) => JSON.parse(call("wb_map", ["string", "string"], [rules.join("\n"), messages])),
  scaling: (rules) => JSON.parse(call("wb_scaling", ["string"], [rules.join("\n")])),
  readRules: (file) => JSON.parse(call("wb_read_rules", ["string"], [file])),
  readLink: (lines) => JSON.parse(call("wb_read_link", ["string"], [lines])),
  pelwick: (settings) => JSON.parse(call("wb_pelwick", ["string"], [settings])),
  recipes: () => JSON.parse(call("wb_recipes", [], [])),
  fillRecipe: (name, values) => JSON.parse(call("wb_fill_recipe", ["string", "string"], [name, values])),
};
