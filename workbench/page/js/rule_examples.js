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

// The proposal is worked out in the analysis worker: the search and the
// checker's verdicts on the sets it proposes can hold a thread far longer
// than a frame for a dear list or a dear set of rules. At most one request is
// in the worker and one waits, replaced by each newer one; an answer
// overtaken by a newer request is dropped unseen. The box keeps what it
// showed for a moment (a quick answer does not flicker), then says it is
// working; Write waits for the answer. data-examples tells the tests whether
// the newest answer is drawn (no style reads it).
const WORKING_AFTER_MS = 60;
const proposing = { latest: 0, inWorker: null, waiting: null, shown: null, workingTimer: 0 };

function requestProposal() {
  const job = { id: ++proposing.latest, pairs: examplePairs.head, texts: pinTexts(), pins: state.pins.slice() };
  proposing.waiting = job;
  document.body.dataset.examples = "working";
  const box = $("examples-result");
  box.setAttribute("aria-busy", "true");
  clearTimeout(proposing.workingTimer);
  proposing.workingTimer = setTimeout(() => {
    box.replaceChildren(el("p", { className: "examples-working", text: "Working out…" }));
  }, WORKING_AFTER_MS);
  sendProposal();
}

function sendProposal() {
  if (proposing.inWorker || !proposing.waiting) return;
  const job = proposing.waiting;
  proposing.waiting = null;
  proposing.inWorker = job;
  if (analysis.worker) {
    analysis.worker.postMessage({ examples: job.id, pairs: job.pairs, texts: job.texts, pins: job.pins });
    return;
  }
  setTimeout(() => proposalDone(job.id, examplesAnswer(job.pairs, job.texts, job.pins)), 0);
}

// On either thread.
function examplesAnswer(pairs, texts, pins) {
  try { return Engine.examples(pairs, texts, pins); } catch (e) { return { failed: String(e) }; }
}

function proposalDone(id, p) {
  const job = proposing.inWorker;
  proposing.inWorker = null;
  if (id === proposing.latest) drawProposal(p, job);
  sendProposal();
}

// A worker that failed leaves what it was asked to the page.
function examplesWorkerLost() {
  const job = proposing.inWorker;
  proposing.inWorker = null;
  if (job && job.id === proposing.latest) proposing.waiting = job;
  sendProposal();
}

// Pairs that need no engine: none, or too long to read.
function proposalSettled() {
  ++proposing.latest;  // what the worker still works on is dropped
  proposing.waiting = null;
  clearTimeout(proposing.workingTimer);
  $("examples-result").removeAttribute("aria-busy");
  document.body.dataset.examples = "drawn";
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

// The pairs or the rules changed: the proposal for them is asked for.
function showProposal() {
  const box = $("examples-result");
  const write = $("examples-write");
  write.disabled = true;
  write.textContent = "Write into free rule rows";
  proposing.shown = null;
  if (examplePairs.head.trim() === "") {
    proposalSettled();
    box.replaceChildren();
    return;
  }
  if (examplePairs.more) {
    proposalSettled();
    // Pairs far longer than a message each: the engine would read a part of a line.
    box.replaceChildren(el("p", { className: "error", text: `Not understood: the pairs run past ${EXAMPLES_READ_LIMIT} characters before their ${EXAMPLES_MOST + 1}th line; give at most ${EXAMPLES_MOST} pairs, each on a line of its own.` }));
    return;
  }
  requestProposal();
}

// The newest answer, for the pairs and the rules of `job`.
function drawProposal(p, job) {
  const box = $("examples-result");
  const write = $("examples-write");
  clearTimeout(proposing.workingTimer);
  box.replaceChildren();
  box.removeAttribute("aria-busy");
  document.body.dataset.examples = "drawn";
  if (p.failed !== undefined) {
    box.append(el("p", { className: "error", text: "The checker could not finish: " + p.failed }));
    return;
  }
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
  proposing.shown = { p, job };
}

// The proposal shown is written only while the rules are those it was
// worked out among; rules changed under it (a path that did not ask again)
// ask again instead.
function writeProposal() {
  const shown = proposing.shown;
  if (!shown) return;
  if (shown.job.texts.join("\n") !== pinTexts().join("\n") || shown.job.pins.join("\n") !== state.pins.join("\n")) {
    showProposal();
    return;
  }
  const p = shown.p;
  if (p.error || p.why || p.set.length === 0) return;
  rows.forEach((row, k) => { state.rules[k] = p.set[k] || ""; row.text.value = state.rules[k]; });
  rulesReplaced();
  setStatus(`The proposed rules were written into ${ruleNames(p.rows)}` + (p.movesYours ? ", yours moving down behind them." : "."));
  refresh().then(showProposal);
}
