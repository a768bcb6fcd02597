// Rules by example: pairs typed or played, the set of rules the checker
// proposes for them, checked by the module and the checker, what it reads
// into the pairs and the wider readings; and where it goes among the page's
// rules, or why it cannot go anywhere.
function setupRuleExamples() {
  $("examples").addEventListener("input", readExamples);
  $("examples-write").addEventListener("click", writeProposal);
  readExamples();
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
  readExamples();
}

// The pairs are read once, when they change, and only as far as the engine
// takes them: one pair past its most, which it refuses, naming that line.
const EXAMPLES_MOST = 128;  // the pairs the engine takes
const EXAMPLES_READ_LIMIT = 1 << 16;
const examplePairs = { head: "", more: false };
function readExamples() {
  const text = $("examples").value;
  const head = listHead(text, EXAMPLES_MOST + 1, EXAMPLES_READ_LIMIT);
  examplePairs.head = text.slice(0, head.end);
  examplePairs.more = head.end < text.length && head.items <= EXAMPLES_MOST;
  showProposal();
}

function proposal() {
  return Engine.examples(examplePairs.head, pinTexts(), state.pins);
}

function ruleNames(rows) {
  return rows.map((n) => "Rule " + n).join(", ");
}

// The rules, each with why it is there.
function ruleList(rules, notes) {
  return el("ol", { className: "proposed" }, ...rules.map((rule, i) =>
    el("li", {}, el("code", { text: rule }), notes && notes[i] ? el("span", { className: "hint", text: ` ${notes[i]}` }) : "")));
}

function verdict(traps) {
  return traps.length === 0
    ? el("p", { className: "checked", text: "The checker: no traps found." })
    : el("ul", { className: "error" }, ...traps.map((t) => el("li", { text: "The checker: " + t })));
}

function showReadings(box, p) {
  if (p.assumed.length > 0) {
    box.append(el("p", { text: "What it reads into the pairs:" }),
      el("ul", { className: "assumed" }, ...p.assumed.map((a) => el("li", { text: a }))));
  }
  for (const reading of p.alternatives) {
    box.append(el("details", { className: "reading" },
      el("summary", { text: "A wider reading, not taken: " + reading.words }),
      ruleList(reading.rules),
      el("p", { className: reading.exact ? "checked" : "error",
        text: reading.exact ? "The module sends every pair with it." : "The module does not send every pair with it." }),
      verdict(reading.traps)));
  }
}

function showProposal() {
  const box = $("examples-result");
  const write = $("examples-write");
  box.replaceChildren();
  write.disabled = true;
  write.textContent = "Write into free rule rows";
  if (examplePairs.head.trim() === "") return;
  if (examplePairs.more) {
    // Pairs far longer than a message each: the engine would read a part of a line.
    box.append(el("p", { className: "error", text: `Not understood: the pairs run past ${EXAMPLES_READ_LIMIT} characters before their ${EXAMPLES_MOST + 1}th line; give at most ${EXAMPLES_MOST} pairs, each on a line of its own.` }));
    return;
  }
  const p = proposal();
  if (p.error && p.rules.length === 0 && !p.why) {
    box.append(el("p", { className: "error", text: "Not understood: " + p.error }));
    return;
  }
  if (p.why) {
    box.append(el("p", { className: "error", text: (p.impossible ? "No rule can do it: " : "No set found: ") + p.why + "." }));
    if (p.rules.length === 0) return;
    box.append(el("p", { text: `The nearest set, which sends ${p.examples - p.unsent.length} of the ${p.examples} pairs:` }),
      ruleList(p.rules, p.notes),
      el("p", { className: "error", text: "Not sent: " + p.unsent.join("; ") }));
    showReadings(box, p);
    box.append(el("p", { text: "The module sends, with them: " + p.played.join("; ") }), verdict(p.traps));
    return;
  }
  if (p.rules.length === 0) {
    box.append(el("p", { className: "checked", text: "No rule is needed: the module passes each pair on as it is: " + p.played.join("; ") }));
    return;
  }
  box.append(el("p", { text: `A set of ${p.rules.length === 1 ? "one rule" : p.rules.length + " rules"} that sends exactly ${p.examples === 1 ? "this pair" : "these " + p.examples + " pairs"}:` }),
    ruleList(p.rules, p.notes));
  showReadings(box, p);
  box.append(el("p", { className: p.exact ? "checked" : "error",
    text: (p.exact ? "Checked by the module, alone: " : "The module sends otherwise: ") + p.played.join("; ") }), verdict(p.traps));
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
  const where = p.movesYours
    ? `Written ahead of your rules, as ${ruleNames(p.rows)} (after your rules an earlier rule would take the pairs or a rule would never fire; yours move down behind them), this is what else it changes:`
    : `Written into ${ruleNames(p.rows)}, this is what else it changes:`;
  box.append(el("p", { text: where }), list);
  box.append(el("p", { className: "checked", text: "With your rules, each pair still sends exactly what it shows." }));
  write.disabled = false;
  write.textContent = p.movesYours ? `Write ahead of your rules, as ${ruleNames(p.rows)}` : `Write into ${ruleNames(p.rows)}`;
  write.dataset.rows = p.rows.join(",");
}

function writeProposal() {
  const p = proposal();
  if (p.error || p.why || p.set.length === 0) return;
  rows.forEach((row, k) => { state.rules[k] = p.set[k] || ""; row.text.value = state.rules[k]; });
  rulesReplaced();
  setStatus(`The proposed rules were written into ${ruleNames(p.rows)}` + (p.movesYours ? ", yours moving down behind them." : "."));
  refresh().then(showProposal);
}
