// Rules by example: pairs typed or played, the rules the checker proposes for
// them, checked by the module, and what they would do among the page's rules.
function setupRuleExamples() {
  $("examples").addEventListener("input", showProposal);
  $("examples-write").addEventListener("click", writeProposal);
  showProposal();
}

// A played message is the incoming half of a pair, then the sent half.
function examplePlayed(line) {
  if (!$("examples-take").checked) return;
  const area = $("examples");
  const kept = area.value.replace(/\s*$/, "");
  const lines = kept === "" ? [] : kept.split("\n");  // an empty box holds no line
  const last = lines.length ? lines[lines.length - 1] : "";
  if (last.trim() !== "" && !last.includes("->")) lines[lines.length - 1] = `${last} -> ${line}`;
  else lines.push(line);
  area.value = lines.join("\n");
  showProposal();
}

function proposal() {
  return Engine.examples($("examples").value, pinTexts(), state.pins);
}

function showProposal() {
  const box = $("examples-result");
  const write = $("examples-write");
  box.replaceChildren();
  write.disabled = true;
  if ($("examples").value.trim() === "") return;
  const p = proposal();
  if (p.error && p.rules.length === 0) {
    box.append(el("p", { className: "error", text: "Not understood: " + p.error }));
    return;
  }
  if (p.why) {
    box.append(el("p", { className: "error", text: "No rule can do it: " + p.why + "." }));
    return;
  }
  box.append(el("p", { text: `The shortest rules that send exactly ${p.examples === 1 ? "this pair" : "these " + p.examples + " pairs"}:` }));
  box.append(el("ol", { className: "proposed" }, ...p.rules.map((rule, i) =>
    el("li", {}, el("code", { text: rule }), i > 0 && p.notes[i - 1] ? el("span", { className: "hint", text: ` ${p.notes[i - 1]}` }) : ""))));
  for (const note of p.notes.slice(p.rules.length - 1)) box.append(el("p", { className: "hint", text: note }));
  box.append(el("p", { className: p.exact ? "checked" : "error",
    text: (p.exact ? "Checked by the module, alone: " : "The module sends otherwise: ") + p.played.join("; ") }));
  if (p.error) {
    box.append(el("p", { className: "error", text: "Not written: " + p.error + "." }));
    return;
  }
  const list = el("dl", { className: "words" });
  p.placed.forEach((placed, i) => {
    list.append(el("dt", { text: `Rule ${placed.number}` }),
      el("dd", { text: `catches ${placed.catches}; sends ${placed.sends}` + (placed.then ? `; then ${placed.then}` : "") +
        `. Among your rules it fires on ${placed.fires.toLocaleString("en")} channel messages` +
        (i === 0 ? `, of which your pairs are ${p.examples}.` : ".") }));
    for (const w of placed.warnings) list.append(el("dd", { className: "error", text: w }));
  });
  box.append(el("p", { text: `Written into ${p.rows.map((n) => "Rule " + n).join(", ")}, this is what else it changes:` }), list);
  box.append(el("p", { className: p.alike ? "checked" : "error", text: p.alike
    ? "With your rules, each pair still sends exactly what it shows."
    : "With your rules, the pairs come out otherwise: " + p.together.join("; ") + ". An earlier rule takes them first." }));
  write.disabled = false;
  write.dataset.rows = p.rows.join(",");
}

function writeProposal() {
  const p = proposal();
  if (p.error || p.why || p.rules.length === 0) return;
  p.rows.forEach((n, i) => { state.rules[n - 1] = p.rules[i]; rows[n - 1].text.value = p.rules[i]; });
  setStatus(`The proposed rules were written into ${p.rows.map((n) => "Rule " + n).join(", ")}.`);
  refresh().then(showProposal);
}
