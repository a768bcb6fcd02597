// The engine: the modules' own code in WebAssembly, called with texts and
// answering JSON.
function call(name, types, args) {
  return engine.ccall(name, "string", types, args);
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
