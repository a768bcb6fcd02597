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
    const verdict = el("div", { id: `rule-${n}-verdict`, className: "verdict-box" });
    const row = el("div", { className: "rule", id: `rule-row-${n}` },
      el("div", { className: "rule-head" }, el("label", { for: `rule-${n}`, text: `Rule ${n}` }), text, copy),
      pieces, fields, verdict);
    container.append(row);
    const entry = { n, row, text, copy, pieces, fields, controls, verdict, opened: false };
    // An empty row keeps its form folded away unless the user opens it.
    fields.addEventListener("toggle", () => { if (state.rules[k] === "") entry.opened = fields.open; });
    rows.push(entry);

    text.addEventListener("input", () => setRule(k, text.value));
    copy.addEventListener("click", () => copyText(text.value, `Rule ${n} copied`));
    for (const control of controls) {
      const f = Number(control.dataset.field);
      const apply = () => {
        // An empty row starts from a new rule's text, so that it has every field.
        const next = Engine.withField(state.rules[k] === "" ? state.newRule : state.rules[k], f, control.value);
        setRule(k, next);
        rows[k].text.value = next;
      };
      if (control.tagName === "SELECT") control.addEventListener("change", apply);
      else {
        // An empty field would shift every later one (the module cannot read
        // an empty field): only a finished edit writes it.
        control.addEventListener("input", () => { if (control.value !== "") apply(); });
        control.addEventListener("change", apply);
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

function renderRule(k, checked) {
  const entry = rows[k];
  const fields = checked.fields;
  const warnedFields = new Set((checked.warnings || []).map((w) => w.field));
  const keywordOptions = state.keywords.map((kw) => ({ value: kw, label: kw }));
  const fieldCount = fields.length;

  // The text as the module reads it, each field numbered.
  entry.pieces.replaceChildren();
  if (!checked.empty) {
    entry.pieces.append(el("span", { className: "caption", text: "as the module reads it:" }));
    for (const piece of checked.pieces) {
      if (piece.field > 0) {
        const span = el("span", { className: "piece" + (warnedFields.has(piece.field) ? " warned" : ""), "data-field": String(piece.field),
          title: `field ${piece.field}` }, piece.text, el("sub", { text: String(piece.field) }));
        entry.pieces.append(span);
      } else {
        entry.pieces.append(el("span", { className: "piece sep", text: piece.text }));
      }
    }
    for (const w of checked.warnings) {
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

  entry.fields.open = !checked.empty || entry.opened;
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
    for (const w of checked.warnings) {
      list.append(el("li", { "data-field": String(w.field), text: (w.field > 0 ? `field ${w.field}: ` : "") + w.text }));
    }
    entry.verdict.append(list);
  }
}

function setRule(k, text) {
  state.rules[k] = text;
  refresh();
}

function setAllRules(texts) {
  for (let k = 0; k < RULE_COUNT; ++k) {
    state.rules[k] = k < texts.length ? texts[k] : "";
    rows[k].text.value = state.rules[k];
  }
  refresh();
}

function refresh() {
  const report = Engine.check(state.rules);
  state.report = report;
  report.rules.forEach((checked, k) => renderRule(k, checked));
  const used = report.rules.filter((r) => !r.empty);
  const verdict = $("verdict");
  const problems = used.reduce((n, r) => n + (r.inert ? 1 : 0) + (r.warnings ? r.warnings.length : 0), 0);
  verdict.textContent = used.length === 0 ? "no rules" : report.clean ? "no traps found" : `${problems} ${problems === 1 ? "problem" : "problems"} found`;
  verdict.className = "verdict " + (used.length === 0 ? "" : report.clean ? "clean" : "traps");
  writeFragment();
  mapMessages();
  if (!$("view-pictures").hidden) drawPictures();  // otherwise they are drawn when they show
}
