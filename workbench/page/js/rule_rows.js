// The ten rule rows: the text, the fields as the module reads them, the form,
// and the checker's verdict with every warning at its field.
// The form's fields in the order of the text, in the sets a rule is read in.
const FIELD_GROUPS = [
  ["catches", [[1, "channel"], [2, "type"], [3, "data 1 from"], [4, "data 1 to"], [5, "data 2 from"], [6, "data 2 to"]]],
  ["then", [[7, "y or n"]]],
  ["sends", [[8, "channel"], [9, "type"], [10, "data 1 from"], [11, "data 1 to"], [12, "data 2 from"], [13, "data 2 to"]]],
  ["routing", [[14, "mark"], [15, "mark"]]],
];

function buildRuleRows() {
  const container = $("rule-rows");
  for (let k = 0; k < RULE_COUNT; ++k) {
    const n = k + 1;
    const text = el("input", { id: `rule-${n}`, className: "rule-text", spellcheck: "false", autocomplete: "off",
      "aria-describedby": `rule-${n}-verdict` });
    const copy = el("button", { type: "button", text: "Copy", "aria-label": `Copy the text of Rule ${n}` });
    const learn = el("button", { type: "button", text: "Learn", "aria-pressed": "false",
      "aria-label": `Learn the catch fields of Rule ${n} from the next messages played` });
    const learnt = el("p", { className: "row-learnt", id: `rule-${n}-learnt`, role: "status" });
    learnt.hidden = true;
    const pieces = el("div", { className: "pieces", id: `rule-${n}-pieces` });
    const fields = el("details", { className: "fields" }, el("summary", { text: `Fields of Rule ${n}` }));
    const controls = new Array(15);
    const sets = el("div", { className: "field-sets" });
    fields.append(sets);
    for (const [group, members] of FIELD_GROUPS) {
      const set = el("fieldset", { className: `group group-${group}` }, el("legend", { text: group }));
      for (const [f, label] of members) {
        const id = `rule-${n}-field-${f}`;
        const control = [2, 7, 9, 14, 15].includes(f) ? el("select", { id }) : el("input", { id, spellcheck: "false", autocomplete: "off" });
        control.dataset.field = String(f);
        controls[f - 1] = control;
        set.append(el("label", { for: id }, el("span", { className: "number", text: String(f) }), ` ${label}`, control));
      }
      sets.append(set);
    }
    const verdict = el("div", { id: `rule-${n}-verdict`, className: "verdict-box stale-when-updating" });
    const note = el("p", { className: "row-note", id: `rule-${n}-note`, role: "status" });
    note.hidden = true;
    // What the row's result owes to its pin's previous rule, and the host's way out: clearing the pin.
    const historyWords = el("span", { id: `rule-${n}-history-words` });
    const clearPin = el("button", { type: "button", text: "Clear the pin",
      "aria-label": `Clear the pin of Rule ${n}, as the host does when its text is emptied, then give it this text again` });
    const history = el("p", { className: "row-history", id: `rule-${n}-history`, role: "status" }, historyWords, " ", clearPin);
    history.hidden = true;
    const row = el("div", { className: "rule", id: `rule-row-${n}` },
      el("div", { className: "rule-head" }, el("label", { for: `rule-${n}`, text: `Rule ${n}` }), text, copy, learn,
        el("span", { className: "updating-mark", "aria-hidden": "true", text: "updating…" })),
      note, learnt, history, pieces, fields, verdict);
    container.append(row);
    const entry = { n, row, text, copy, learn, learnt, pieces, fields, controls, verdict, note, history, historyWords,
      opened: false, replaced: false, refusal: "" };
    // An empty row keeps its form folded away unless the user opens it.
    fields.addEventListener("toggle", () => { if (state.rules[k] === "") entry.opened = fields.open; });
    rows.push(entry);

    // The pin gets the text as a host's text pin does: when the edit is
    // finished (Enter, or leaving the box, also when the text came back to
    // what it was and no change fires), not at every keystroke, which would
    // parse each half-typed text on top of the last.
    const finishTyping = () => { if (editing.has(k)) commitRow(k); };
    text.addEventListener("input", () => {
      if (learning.k === k) stopLearning();  // what is typed wins over what is played
      editing.add(k);
      rows[k].refusal = "";
      setRule(k, text.value);
    });
    text.addEventListener("change", finishTyping);
    text.addEventListener("blur", finishTyping);
    text.addEventListener("keydown", (event) => { if (event.key === "Enter") finishTyping(); });
    copy.addEventListener("click", () => copyText(text.value, `Rule ${n} copied`));
    clearPin.addEventListener("click", () => {
      state.pins[k] = "";
      commitRow(k);
      setStatus(`The pin of Rule ${n} was cleared and given its text again.`);
    });
    for (const control of controls) {
      const f = Number(control.dataset.field);
      const apply = () => {
        // An empty row starts from a new rule's text, so that it has every field.
        const next = Engine.withField(state.rules[k] === "" ? state.newRule : state.rules[k], f, control.value);
        setRule(k, next);
        rows[k].text.value = next;
      };
      // A finished edit of the form gives the pin the whole text, as the text box's does.
      const finish = () => { editing.delete(k); rows[k].refusal = ""; apply(); };
      if (control.tagName === "SELECT") control.addEventListener("change", finish);
      else {
        // An empty field would shift every later one (the module cannot read
        // an empty field): only a finished edit writes it. A comma would cut
        // the field in two and move every later field: a box takes one field.
        control.addEventListener("input", () => {
          const refused = control.value.includes(",");
          if (refused) {
            const at = control.selectionStart - (control.value.slice(0, control.selectionStart).split(",").length - 1);
            control.value = control.value.replaceAll(",", "");
            control.setSelectionRange(at, at);
          }
          editing.add(k);
          if (control.value !== "") apply();
          if (refused) showFieldRefusal(k, f);
        });
        control.addEventListener("change", finish);
        control.addEventListener("blur", () => { if (editing.has(k)) commitRow(k); });
      }
    }
  }
}

function copyText(text, done) {
  const fallback = () => {
    const area = el("textarea", {});
    area.value = text;
    document.body.append(area);
    area.select();
    document.execCommand("copy");
    area.remove();
  };
  try {
    if (navigator.clipboard && navigator.clipboard.writeText) {
      navigator.clipboard.writeText(text).then(() => setStatus(done), () => { fallback(); setStatus(done); });
      return;
    }
  } catch (e) { /* falls back below */ }
  fallback();
  setStatus(done);
}

function setOptions(select, values, current) {
  // Options are rebuilt only when they differ, so that a keyboard user's place stays.
  const wanted = values.slice();
  if (!wanted.some((v) => v.value === current)) {
    wanted.push({ value: current, label: current === "" ? "(missing)" : `"${current}" (not understood)` });
  }
  const have = Array.from(select.options).map((o) => o.value + "\u0000" + o.textContent).join("\u0001");
  const want = wanted.map((o) => o.value + "\u0000" + o.label).join("\u0001");
  if (have !== want) {
    select.replaceChildren(...wanted.map((o) => { const option = el("option", { text: o.label }); option.value = o.value; return option; }));
  }
  select.value = current;
}

// The warnings of Rule k+1 in the last verdict, none before the first.
function lastWarnings(k) {
  const checked = state.report && state.report.rules[k];
  return checked && !checked.empty ? checked.warnings : [];
}

// The text and the form, as the module reads the text: drawn at once, with
// the marks of the last verdict.
function renderFields(k) {
  const entry = rows[k];
  const shown = state.rows.rows[k];
  const fields = shown.fields;
  const warnings = lastWarnings(k);
  // A row is drawn again only when what it shows changed: typing in one row
  // leaves the other nine as they are.
  const key = JSON.stringify([state.rules[k] === "", shown, warnings, entry.opened]);
  if (entry.fieldsDrawnFrom === key) return;
  entry.fieldsDrawnFrom = key;
  const warnedFields = new Set(warnings.map((w) => w.field));
  const keywordOptions = state.keywords.map((kw) => ({ value: kw, label: kw }));
  const fieldCount = fields.length;
  const empty = state.rules[k] === "";

  // The text as the module reads it, each field numbered.
  entry.pieces.replaceChildren();
  if (!empty) {
    entry.pieces.append(el("span", { className: "caption", text: "as the module reads it:" }));
    for (const piece of shown.pieces) {
      if (piece.field > 0) {
        const span = el("span", { className: "piece" + (warnedFields.has(piece.field) ? " warned" : ""), "data-field": String(piece.field),
          title: `field ${piece.field}` }, piece.text, el("sub", { text: String(piece.field) }));
        entry.pieces.append(span);
      } else {
        entry.pieces.append(el("span", { className: "piece sep", text: piece.text }));
      }
    }
    if (shown.overLong) {
      const length = readText(k).length > RULE_READ_LIMIT ? readText(k).length : shown.length;
      entry.pieces.append(el("span", { className: "missing over-long", text: ` ⟨over-long: ${length} characters; the module reads at most 127 and clears the rule, so only the first ones are read here⟩` }));
    }
    for (const w of warnings) {
      if (w.field > fieldCount) {
        entry.pieces.append(el("span", { className: "missing", "data-field": String(w.field), text: ` ⟨field ${w.field} missing⟩` }));
        break;
      }
    }
  }

  entry.controls.forEach((control, i) => {
    const f = i + 1;
    const value = i < fieldCount ? fields[i] : "";
    if (f === 2 || f === 9) setOptions(control, [{ value: "", label: "(missing)" }].concat(keywordOptions).filter((o) => o.value !== "" || value === ""), value);
    else if (f === 7) setOptions(control, [{ value: "n", label: "n: stop" }, { value: "y", label: "y: go on" }], value);
    else if (f === 14 || f === 15) setOptions(control, [{ value: "", label: "(none)" }, { value: ">", label: "> data 1 to 2" }, { value: "<", label: "< data 2 to 1" }], value);
    else if (document.activeElement !== control || control.value !== "") control.value = value;
    const warned = warnedFields.has(f);
    control.classList.toggle("warned", warned);
    control.setAttribute("aria-invalid", String(warned));
    if (warned) control.setAttribute("aria-describedby", `rule-${k + 1}-warnings`);
    else control.removeAttribute("aria-describedby");
  });
  entry.fields.open = !empty || entry.opened;
  entry.row.classList.toggle("is-empty", empty);
}

// The checker's words and warnings for Rule k+1, from the verdict just drawn.
function renderVerdict(k, checked) {
  const entry = rows[k];
  const key = JSON.stringify(checked);
  if (entry.verdictDrawnFrom === key) return;
  entry.verdictDrawnFrom = key;
  entry.verdict.replaceChildren();
  entry.row.classList.toggle("has-warnings", !checked.empty && (checked.inert || checked.warnings.length > 0));
  entry.row.classList.toggle("is-clean", !checked.empty && !checked.inert && checked.warnings.length === 0);
  if (checked.empty) return;
  if (checked.inert) {
    entry.verdict.append(el("p", { className: "inert", text: "does nothing: " + checked.whyInert }));
  } else {
    const words = el("dl", { className: "words" },
      el("dt", { text: "catches" }), el("dd", { text: checked.catches }),
      el("dt", { text: "sends" }), el("dd", { text: checked.sends }));
    if (checked.then) words.append(el("dt", { text: "then" }), el("dd", { text: checked.then }));
    entry.verdict.append(words);
  }
  if (checked.warnings.length) {
    const list = el("ul", { className: "warnings", id: `rule-${k + 1}-warnings` });
    checked.warnings.forEach((w, i) => {
      const item = el("li", { "data-field": String(w.field), text: (w.field > 0 ? `field ${w.field}: ` : "") + w.text });
      if (w.remedies > 0) item.append(" ", adviceButton(k, i, w.text));
      list.append(item);
    });
    entry.verdict.append(list);
  }
  if (checked.notes && checked.notes.length) {
    const list = el("ul", { className: "notes" });
    for (const note of checked.notes) list.append(el("li", { text: "note: " + note }));
    entry.verdict.append(list);
  }
}

// A warning's advice, asked for when the user opens it: it is a few checks of
// the whole set, too dear to work out on every keystroke, and worked out in
// the analysis worker, so that a dear set never holds the page's thread. It
// shows which rules change, from what to what, and whether the set they make
// is clean (or what the nearest set still does), all checked; Apply then
// gives the pins those texts as if they were typed.
function adviceButton(k, i, warning) {
  const button = el("button", { type: "button", className: "advice-open", text: "Show the change",
    "aria-label": `Show the change that the advice of this warning of Rule ${k + 1} makes` });
  button.addEventListener("click", () => showAdvice(k, i, warning, button));
  return button;
}

function changeWords(change) {
  if (change.from === "") return `Rule ${change.rule}, empty now, becomes `;
  if (change.to === "") return `Rule ${change.rule} is left empty, instead of `;
  return `Rule ${change.rule} becomes `;
}

// Advice asked for and not yet drawn, by request; data-advice tells the tests
// when none is left (no style reads it).
const advising = { latest: 0, waiting: new Map() };

function showAdvice(k, i, warning, button) {
  const box = el("div", { className: "advice", id: `rule-${k + 1}-advice-${i}`, role: "group",
    "aria-label": `The change that the advice of Rule ${k + 1} makes`, "aria-busy": "true" });
  box.append(el("p", { className: "advice-working", text: "Working out the change…" }));
  button.replaceWith(box);
  const id = ++advising.latest;
  const job = { box, warning, texts: pinTexts(), pins: state.pins.slice(), rule: k + 1, index: i };
  advising.waiting.set(id, job);
  document.body.dataset.advice = "working";
  if (analysis.worker) {
    analysis.worker.postMessage({ advice: id, texts: job.texts, pins: job.pins, rule: job.rule, warning: i });
    return;
  }
  adviseOnPage(id, job);
}

function adviseOnPage(id, job) {
  setTimeout(() => adviceDone(id, adviceAnswer(job.texts, job.pins, job.rule, job.index)), 0);
}

// A worker that failed leaves what it was asked to the page.
function adviceWorkerLost() {
  for (const [id, job] of advising.waiting) adviseOnPage(id, job);
}

// On either thread.
function adviceAnswer(texts, pins, rule, warning) {
  try { return Engine.advice(texts, pins, rule, warning); } catch (e) { return { error: String(e) }; }
}

// A box that a newer verdict has redrawn away is no longer in the page: what
// is drawn into it is never seen.
function adviceDone(id, advice) {
  const job = advising.waiting.get(id);
  if (!job) return;
  advising.waiting.delete(id);
  job.box.replaceChildren();
  job.box.removeAttribute("aria-busy");
  drawAdvice(job.box, job.warning, advice);
  if (advising.waiting.size === 0) document.body.dataset.advice = "drawn";
}

function drawAdvice(box, warning, advice) {
  if (advice.error !== undefined) {
    box.append(el("p", { text: "The checker could not finish: " + advice.error }));
    return;
  }
  if (advice.warning !== warning) {
    // The rules changed since this warning was drawn: its verdict is on its way.
    box.append(el("p", { text: "The rules have changed since this warning: open it again once the verdict is current." }));
    return;
  }
  if (!advice.found) {
    box.append(el("p", { text: "No change of the rules follows this advice." }));
    return;
  }
  const list = el("ul", { className: "advice-changes" });
  for (const change of advice.changes) {
    const item = el("li", { text: changeWords(change) });
    item.append(el("code", { text: change.to || change.from }));
    if (change.from !== "" && change.to !== "") item.append(", instead of ", el("code", { text: change.from }));
    list.append(item);
  }
  const verdict = advice.clean
    ? "Checked: with this change the warning goes, and no other comes."
    : "Checked: no change clears this warning without another; this is the nearest, and it still warns: " + advice.cost;
  const apply = el("button", { type: "button", className: "advice-apply", text: "Apply",
    "aria-label": `Apply the change to the rules` });
  apply.addEventListener("click", () => applyAdvice(advice.set));
  box.append(list, el("p", { className: advice.clean ? "advice-clean" : "advice-cost", text: verdict }), apply);
}

// The advised set given to the pins, each changed row as if its text were typed and committed.
function applyAdvice(set) {
  for (let k = 0; k < RULE_COUNT; ++k) {
    const text = k < set.length ? set[k] : "";
    if (state.rules[k] === text) continue;
    editing.delete(k);
    state.rules[k] = wellFormed(k, text);
    rows[k].text.value = state.rules[k];
  }
  rulesReplaced();
  const drawn = refresh();
  showProposal();
  return drawn;
}

// An advice shown is of the rules as they were: any change of them takes it away.
function closeAdvice() {
  for (const entry of rows) {
    if (!entry.verdict.querySelector(".advice")) continue;
    entry.verdictDrawnFrom = null;
    for (const box of entry.verdict.querySelectorAll(".advice")) box.remove();
  }
}

// A lone UTF-16 surrogate is half a character: no file, link or engine text
// can carry it (encodeURIComponent throws on it). It becomes U+FFFD, and the
// row says so.
const LONE_SURROGATE = /[\uD800-\uDBFF](?![\uDC00-\uDFFF])|(?<![\uD800-\uDBFF])[\uDC00-\uDFFF]/g;
function wellFormed(k, text) {
  rows[k].replaced = false;
  if (!LONE_SURROGATE.test(text)) return text;
  LONE_SURROGATE.lastIndex = 0;
  rows[k].replaced = true;
  return text.replace(LONE_SURROGATE, "\uFFFD");
}

// The text as the module's pin holds it: a C string, which ends at a NUL;
// as the page reads it, at most its first RULE_READ_LIMIT characters. Worked
// out once for each text: the other rows' keystrokes do not read it again.
function readText(k) {
  const text = state.rules[k];
  const entry = rows[k];
  if (entry.readFrom === text) return entry.read;
  const nul = text.indexOf("\u0000");
  const held = nul < 0 ? text : text.slice(0, nul);
  entry.readFrom = text;
  entry.read = { nul, length: held.length, pin: held.length > RULE_READ_LIMIT ? held.slice(0, RULE_READ_LIMIT) : held };
  return entry.read;
}

// What the page itself tells of a row's text, at once.
function renderRowNote(k) {
  const text = state.rules[k];
  const notes = [];
  const { nul, length } = readText(k);
  if (nul >= 0) notes.push(`holds a NUL character at column ${nul + 1}: the module reads the text only up to it, and what follows it (${text.length - nul - 1} of ${text.length} characters) is left out, of the link and the saved file too`);
  if (length > RULE_READ_LIMIT) notes.push(`is ${length} characters long: the page reads its first ${RULE_READ_LIMIT} (the module clears such a rule), and the other ${length - RULE_READ_LIMIT} are left out, of the link and the saved file too`);
  if (rows[k].replaced) notes.push("held a lone UTF-16 surrogate (half a character), which no file or link can carry: it is replaced by \uFFFD");
  const told = (notes.length ? `Rule ${k + 1} ${notes.join("; it ")}.` : "") + (rows[k].refusal ? " " + rows[k].refusal : "");
  rows[k].note.textContent = told.trim();
  rows[k].note.hidden = told === "";
}

// A field box takes one field: a comma typed into it is left out, and the row says so.
// The refusal stays told while the box is being edited.
function showFieldRefusal(k, f) {
  rows[k].refusal = `Field ${f} takes one field: the comma was left out. Fields are separated by commas ` +
    "only in the rule's text; write the next field in its own box.";
  renderRowNote(k);
}

// The rows being typed into whose pins have not yet been given the text.
// Every other row's pin gets its text as soon as it changes (a recipe, a
// file, a link, a form choice), as the host gives a text pin a finished edit.
const editing = new Set();

// Rule k+1's pin gets its text: its pin now holds what the engine read.
function commitRow(k) {
  editing.delete(k);
  const drawn = refresh();
  showProposal();  // rules by example are shown among the rules as they now are
  return drawn;
}

function setRule(k, text) {
  const kept = wellFormed(k, text);
  state.rules[k] = kept;
  if (kept !== text) rows[k].text.value = kept;
  return refresh();
}

// Loading a file or a link, or clearing every rule, is a patch opened anew:
// each pin starts cleared and gets its one text.
function setAllRules(texts) {
  editing.clear();
  rulesReplaced();
  for (let k = 0; k < RULE_COUNT; ++k) {
    state.rules[k] = wellFormed(k, k < texts.length ? texts[k] : "");
    state.pins[k] = "";
    rows[k].text.value = state.rules[k];
  }
  return refresh();
}

// What a row owes to its pin's previous rule, with the way to clear the pin.
function renderHistory(k) {
  const words = state.rows.rows[k].history;
  rows[k].historyWords.textContent = words ? `Rule ${k + 1}: ${words}.` : "";
  rows[k].history.hidden = !words;
}

// The rows whose result depends on what their pins held before: a link or a
// file gives every pin its text afresh, where these would do otherwise.
function rowsWithHistory() {
  return state.rows.rows.map((row, k) => (row.history ? k + 1 : 0)).filter((n) => n > 0);
}

// The texts as the module's pins hold them.
function pinTexts() { return state.rules.map((text, k) => readText(k).pin); }

// The length of each text the page read only the first part of, 0 for the others.
function cutLengths() { return state.rules.map((text, k) => (readText(k).length > RULE_READ_LIMIT ? readText(k).length : 0)); }

// Redraws what follows the texts at once (the text as read, the form, the
// messages, the rescaling and bend plots, the link) and asks for the verdict, which
// is drawn when it comes; the promise settles then.
function refresh() {
  closeAdvice();
  const texts = pinTexts();
  state.rows = Engine.rows(texts, state.pins);
  // Reading a text a second time on top of what it left gives the same rule,
  // so a pin given its text now shows what the row already showed.
  for (let k = 0; k < RULE_COUNT; ++k) if (!editing.has(k)) state.pins[k] = state.rows.rows[k].pin;
  // Asked for before the page draws, so that the worker works meanwhile.
  const verdict = requestAnalysis(texts, state.pins.slice(), cutLengths());
  for (let k = 0; k < RULE_COUNT; ++k) { renderFields(k); renderRowNote(k); renderHistory(k); }
  if (!state.report) $("verdict").textContent = "working out the verdict…";
  mapMessages();
  if (!$("view-pictures").hidden) drawTextPlots();
  writeFragment();
  return verdict;
}

// A verdict on the texts as they now are.
function drawVerdict(report) {
  state.report = report;
  report.rules.forEach((checked, k) => { renderFields(k); renderVerdict(k, checked); });
  const used = report.rules.filter((r) => !r.empty);
  const verdict = $("verdict");
  const problems = used.reduce((n, r) => n + (r.inert ? 1 : 0) + (r.warnings ? r.warnings.length : 0), 0);
  verdict.textContent = used.length === 0 ? "no rules" : report.clean ? "no traps found" : `${problems} ${problems === 1 ? "problem" : "problems"} found`;
  verdict.className = "verdict " + (used.length === 0 ? "" : report.clean ? "clean" : "traps");
  if (!$("view-pictures").hidden) drawAnalysisPictures();  // otherwise they are drawn when they show
}
