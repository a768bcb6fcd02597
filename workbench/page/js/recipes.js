// The cookbook's recipes: parameters filled in, rules written into free rows.
function setupRecipes() {
  const box = $("recipes");
  const book = Engine.recipes();
  if (book.error) box.append(el("p", { className: "error", text: "The cookbook could not be read: " + book.error }));
  book.recipes.forEach((recipe, r) => {
    const inputs = recipe.parameters.map((p) => {
      // A channel caught may be * (every channel), which a number box cannot hold.
      const input = p.every
        ? el("input", { type: "text", id: `recipe-${r}-${p.name}`, size: "3", value: p.default })
        : el("input", { type: "number", id: `recipe-${r}-${p.name}`, min: String(p.low), max: String(p.high), value: p.default });
      input.dataset.name = p.name;
      return input;
    });
    const preview = el("ol", { className: "recipe-rules", "aria-label": `Rules of ${recipe.name}` });
    const result = el("p", { className: "recipe-result", "aria-live": "polite" });
    const button = el("button", { type: "button", text: "Write into free rule rows" });
    const filled = () => Engine.fillRecipe(recipe.name, inputs.map((i) => `${i.dataset.name}=${i.value}`).join("\n"));
    const show = () => {
      const f = filled();
      preview.replaceChildren(...f.rules.map((rule) => el("li", {}, el("code", { text: rule }))));
      result.textContent = f.error ? "Not written: " + f.error : "";
      result.className = "recipe-result" + (f.error ? " error" : "");
      button.disabled = Boolean(f.error);
    };
    for (const input of inputs) input.addEventListener("input", show);
    button.addEventListener("click", () => {
      const f = filled();
      if (f.error) return;
      const free = [];
      state.rules.forEach((text, k) => { if (text === "") free.push(k); });
      if (free.length < f.rules.length) {
        result.textContent = `Not written: it needs ${f.rules.length} free rows and ${free.length} ${free.length === 1 ? "is" : "are"} free.`;
        result.className = "recipe-result error";
        return;
      }
      const used = free.slice(0, f.rules.length);
      used.forEach((k, i) => { state.rules[k] = f.rules[i]; rows[k].text.value = f.rules[i]; });
      const written = `Written into ${used.map((k) => "Rule " + (k + 1)).join(", ")}.`;
      result.textContent = written + " The checker is working out its verdict…";
      result.className = "recipe-result";
      refresh().then(() => {
        result.textContent = `${written} The checker: ${$("verdict").textContent}.`;
        result.className = "recipe-result " + (state.report.clean ? "" : "error");
      });
    });
    const params = el("div", { className: "params" });
    recipe.parameters.forEach((p, i) => params.append(el("label", { for: inputs[i].id }, `${p.label} (${p.range}) `, inputs[i])));
    const examples = el("p", { className: "hint", text: "With the defaults: " + recipe.examples.join("; ") });
    box.append(el("section", { className: "recipe", "data-recipe": recipe.name }, el("h3", { text: recipe.name }),
      params, preview, el("div", { className: "toolbar" }, button), result, examples));
    show();
  });
}
