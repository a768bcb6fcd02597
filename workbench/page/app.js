// The workbench page. Every rule, scaling, conversion and analysis is done by
// the modules' own code in the engine (WebAssembly); this script only draws
// what the engine answers and hands it what the user types. Texts from the
// user, a file or a link are only ever set as text (textContent, value),
// never parsed as markup.
"use strict";

const RULE_COUNT = 10;
const SVG_NS = "http://www.w3.org/2000/svg";
// The form's fields in the order of the text, in the sets a rule is read in.
const FIELD_GROUPS = [
  ["catches", [[1, "channel"], [2, "type"], [3, "data 1 from"], [4, "data 1 to"], [5, "data 2 from"], [6, "data 2 to"]]],
  ["then", [[7, "y or n"]]],
  ["sends", [[8, "channel"], [9, "type"], [10, "data 1 from"], [11, "data 1 to"], [12, "data 2 from"], [13, "data 2 to"]]],
  ["routing", [[14, "mark"], [15, "mark"]]],
];

let engine = null;
const state = { rules: new Array(RULE_COUNT).fill(""), keywords: [], newRule: "", report: null };
const rows = [];

// ---------------------------------------------------------------- the engine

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

// ---------------------------------------------------------------- small helpers

function el(tag, attributes, ...children) {
  const node = document.createElement(tag);
  for (const [key, value] of Object.entries(attributes || {})) {
    if (key === "text") node.textContent = value;
    else if (key === "className") node.className = value;
    else node.setAttribute(key, value);
  }
  for (const child of children) node.append(child);
  return node;
}

function svg(tag, attributes, text) {
  const node = document.createElementNS(SVG_NS, tag);
  for (const [key, value] of Object.entries(attributes || {})) node.setAttribute(key, String(value));
  if (text !== undefined) node.textContent = text;
  return node;
}

function $(id) { return document.getElementById(id); }

function showNotice(text) {
  const notice = $("notice");
  notice.textContent = text;
  notice.hidden = !text;
}

function setStatus(text) { $("status").textContent = text; }

// ---------------------------------------------------------------- views (tabs)

function setupTabs() {
  const tabs = Array.from(document.querySelectorAll('[role="tab"]'));
  const select = (tab, focus) => {
    for (const t of tabs) {
      const chosen = t === tab;
      t.setAttribute("aria-selected", String(chosen));
      t.tabIndex = chosen ? 0 : -1;
      $(t.getAttribute("aria-controls")).hidden = !chosen;
    }
    if (focus) tab.focus();
    if (tab.id === "tab-pictures") drawPictures();
    if (tab.id === "tab-pelwick") runPelwick();
  };
  tabs.forEach((tab, i) => {
    tab.addEventListener("click", () => select(tab, false));
    tab.addEventListener("keydown", (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (step) select(tabs[(i + step + tabs.length) % tabs.length], true);
      if (event.key === "Home") select(tabs[0], true);
      if (event.key === "End") select(tabs[tabs.length - 1], true);
    });
  });
}

// ---------------------------------------------------------------- rule rows

function typeSelect(id) {
  return el("select", { id });
}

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

let picturesWanted = false;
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
  if (!$("view-pictures").hidden) drawPictures();
  else picturesWanted = true;
}

// ---------------------------------------------------------------- share: link and file

function rulesForSharing() {
  const texts = state.rules.slice();
  while (texts.length && texts[texts.length - 1] === "") texts.pop();
  return texts;
}

function writeFragment() {
  const texts = rulesForSharing();
  const fragment = texts.length ? "#rules=" + encodeURIComponent(texts.join("\n")) : "";
  const url = location.href.split("#")[0] + fragment;
  if (url !== location.href) history.replaceState(null, "", fragment || location.pathname + location.search);
}

// A link is someone else's input: its rules are read as text only, and one
// that cannot be read changes nothing.
// True when it loaded rules.
function readFragment() {
  const hash = location.hash;
  if (hash === "" || hash === "#") return false;
  if (!hash.startsWith("#rules=")) {
    showNotice("This link holds no rules the workbench can read (it should start with #rules=). Your rules are unchanged.");
    return false;
  }
  let text;
  try {
    text = decodeURIComponent(hash.slice("#rules=".length));
  } catch (e) {
    showNotice("The rules in this link are damaged (a broken %-escape). Your rules are unchanged.");
    return false;
  }
  return loadRules(Engine.readLink(text), "link");
}

function loadRules(file, source) {
  if (file.error) {
    showNotice(`The ${source} cannot be loaded: ${file.error}. Your rules are unchanged.`);
    return false;
  }
  showNotice("");
  setAllRules(file.rules);
  setStatus(`Rules loaded from the ${source}.`);
  return true;
}

function setupSharing() {
  $("copy-link").addEventListener("click", () => { writeFragment(); copyText(location.href, "Link copied"); });
  $("save-file").addEventListener("click", () => {
    // A rules file has no empty rule (rulecheck skips blank lines), so the
    // rules go one after another; the module does the same with them.
    const texts = state.rules.filter((t) => t !== "");
    const header = "# MIDITovrel rules, from the workbench: the k-th rule line is Rule k\n";
    const blob = new Blob([header + texts.map((t) => t + "\n").join("")], { type: "text/plain" });
    const link = el("a", { download: "rules.txt" });
    link.href = URL.createObjectURL(blob);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    const gaps = rulesForSharing().length !== texts.length;
    setStatus(`Saved ${texts.length} ${texts.length === 1 ? "rule" : "rules"} as rules.txt` +
      (gaps ? " (empty rows left out: the rules after them move up, and do the same)." : "."));
  });
  $("load-file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    if (!file) return;
    const reader = new FileReader();
    reader.onload = () => loadRules(Engine.readRules(String(reader.result)), `file ${file.name}`);
    reader.readAsText(file);
    event.target.value = "";
  });
  $("clear-rules").addEventListener("click", () => setAllRules([]));
  window.addEventListener("hashchange", () => {
    const ours = "#rules=" + encodeURIComponent(rulesForSharing().join("\n"));
    // A link that cannot be read leaves the rules, and the address then shows them again.
    if (location.hash !== ours && !readFragment()) writeFragment();
  });
}

// ---------------------------------------------------------------- try messages

function hex(n) { return n.toString(16).toUpperCase().padStart(2, "0"); }

function appendMessageLine(line) {
  const area = $("messages");
  area.value = area.value.replace(/\n*$/, "") + (area.value.trim() ? "\n" : "") + line;
  mapMessages();
}

function sentCell(sent) {
  const cell = el("td");
  if (sent.length === 0) {
    cell.append(el("span", { className: "nothing", text: "nothing" }));
    return cell;
  }
  for (const s of sent) {
    const words = s.wire.length ? s.words : s.words + "; no valid MIDI message: no port can send it";
    cell.append(el("div", { className: s.wire.length ? "" : "invalid" },
      el("span", { className: "bytes", text: s.bytes }), el("span", { className: "words", text: words })));
  }
  return cell;
}

function mapMessages() {
  if (!engine) return;
  const result = Engine.map(state.rules, $("messages").value);
  const body = $("map-table").tBodies[0];
  body.replaceChildren(...result.messages.map((m) => el("tr", { "data-text": m.text },
    el("td", { text: String(m.time) }),
    el("td", {}, el("span", { className: "bytes", text: m.in }), el("span", { className: "words", text: m.inWords })),
    sentCell(m.sent))));
  const error = $("map-error");
  error.textContent = result.error;
  error.hidden = !result.error;
}

const NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];
function setupMessages() {
  $("messages").addEventListener("input", mapMessages);
  $("msg-clear").addEventListener("click", () => { $("messages").value = ""; mapMessages(); });
  $("msg-add").addEventListener("click", () => {
    const type = parseInt($("msg-type").value, 16);
    const channel = Math.min(16, Math.max(1, Number($("msg-channel").value) || 1));
    const d1 = Math.min(127, Math.max(0, Number($("msg-data1").value) || 0));
    const d2 = Math.min(127, Math.max(0, Number($("msg-data2").value) || 0));
    const twoBytes = type === 0xC0 || type === 0xD0;
    appendMessageLine([type + channel - 1, d1].concat(twoBytes ? [] : [d2]).map(hex).join(" "));
  });
  const octave = $("kb-octave");
  for (let o = -1; o <= 9; ++o) octave.append(el("option", { value: String(o), text: `C${o} to B${o}` }));
  octave.value = "4";
  const drawKeys = () => {
    const keyboard = $("keyboard");
    keyboard.replaceChildren();
    const base = (Number(octave.value) + 1) * 12;
    for (let i = 0; i < 12 && base + i < 128; ++i) {
      const note = base + i;
      const name = NOTE_NAMES[i] + octave.value;
      const key = el("button", { type: "button", className: NOTE_NAMES[i].includes("#") ? "black" : "white",
        "aria-label": `${name} (note ${note})`, text: name });
      key.addEventListener("click", () => {
        const channel = Math.min(16, Math.max(1, Number($("msg-channel").value) || 1)) - 1;
        const velocity = Math.min(127, Math.max(1, Number($("kb-velocity").value) || 100));
        appendMessageLine([0x90 + channel, note, velocity].map(hex).join(" "));
        appendMessageLine([0x80 + channel, note, 0].map(hex).join(" "));
      });
      keyboard.append(key);
    }
  };
  octave.addEventListener("change", drawKeys);
  drawKeys();
}

// ---------------------------------------------------------------- Web MIDI, live

const live = { access: null, input: null, output: null, count: 0 };

function onMidiMessage(event) {
  const data = Array.from(event.data);
  if (data.length === 0 || data[0] === 0xF0) return;  // system exclusive is no short message
  const line = data.slice(0, 3).map(hex).join(" ");
  const result = Engine.map(state.rules, line);
  const body = $("live-table").tBodies[0];
  const mapped = result.messages[0];
  if (!mapped) return;
  live.count += 1;
  body.append(el("tr", { "data-text": mapped.text },
    el("td", { text: String(live.count) }),
    el("td", {}, el("span", { className: "bytes", text: mapped.in }), el("span", { className: "words", text: mapped.inWords })),
    sentCell(mapped.sent)));
  while (body.rows.length > 500) body.deleteRow(0);
  if (live.output) {
    for (const s of mapped.sent) {
      if (s.wire.length === 0) continue;  // no valid MIDI: no port can carry it
      try { live.output.send(s.wire); } catch (e) { $("midi-status").textContent = "an output message was refused: " + e.message; }
    }
  }
}

function fillPorts(select, ports) {
  const current = select.value;
  select.replaceChildren(el("option", { value: "", text: "none" }));
  for (const port of ports.values()) select.append(el("option", { value: port.id, text: port.name || port.id }));
  if (Array.from(select.options).some((o) => o.value === current)) select.value = current;
  select.disabled = false;
}

function choosePorts() {
  if (live.input) live.input.onmidimessage = null;
  live.input = live.access.inputs.get($("midi-input").value) || null;
  live.output = live.access.outputs.get($("midi-output").value) || null;
  if (live.input) live.input.onmidimessage = onMidiMessage;
  $("midi-status").textContent = live.input ? `listening to ${live.input.name || live.input.id}` : "no input chosen";
}

function setupLiveMidi() {
  $("midi-connect").addEventListener("click", () => {
    if (!navigator.requestMIDIAccess) {
      $("midi-status").textContent = "this browser offers no Web MIDI";
      return;
    }
    navigator.requestMIDIAccess({ sysex: false }).then((access) => {
      live.access = access;
      const refill = () => {
        fillPorts($("midi-input"), access.inputs);
        fillPorts($("midi-output"), access.outputs);
        if (!$("midi-input").value && $("midi-input").options.length > 1) $("midi-input").selectedIndex = 1;
        choosePorts();
      };
      access.onstatechange = refill;
      refill();
    }, (error) => { $("midi-status").textContent = "MIDI was not allowed: " + (error && error.message ? error.message : error); });
  });
  $("midi-input").addEventListener("change", choosePorts);
  $("midi-output").addEventListener("change", choosePorts);
  $("live-clear").addEventListener("click", () => { $("live-table").tBodies[0].replaceChildren(); live.count = 0; });
}

// ---------------------------------------------------------------- pictures

function drawPictures() {
  if (!engine) return;
  picturesWanted = false;
  drawScalingPlots();
  drawHangGrid(state.report);
  drawRuleMap(state.report);
}

const TROUBLE_COLOURS = {
  "a Note Off does not end it": "#b3261e",
  "started by a message that is no Note On, and never ended": "#7b1fa2",
  "a Note Off makes it sound": "#e08a00",
};

function drawHangGrid(report) {
  const box = $("hang-grid");
  const hanging = report.hanging;
  const cell = 7, rowH = 16, left = 34, top = 18, W = left + 128 * cell + 8, H = top + 16 * rowH + 22;
  const title = hanging.length ? `${hanging.length} of the 2048 notes would hang` : "No note would hang";
  const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img", "aria-label": title });
  picture.append(svg("title", {}, title));
  picture.append(svg("rect", { x: left, y: top, width: 128 * cell, height: 16 * rowH, fill: "#eef5ee", stroke: "#c9ced6" }));
  for (let ch = 1; ch <= 16; ++ch) {
    picture.append(svg("text", { x: left - 4, y: top + (ch - 0.3) * rowH, "text-anchor": "end", "font-size": 10 }, `ch ${ch}`));
  }
  for (let n = 0; n < 128; n += 12) {
    picture.append(svg("line", { x1: left + n * cell, x2: left + n * cell, y1: top, y2: top + 16 * rowH, stroke: "#d5dbe3" }));
    picture.append(svg("text", { x: left + n * cell, y: top - 5, "font-size": 10, "text-anchor": "middle" }, `C${n / 12 - 1}`));
  }
  picture.append(svg("text", { x: left + 64 * cell, y: H - 5, "font-size": 11, "text-anchor": "middle" }, "the note the module sends, 0 to 127 (C-1 to G9), on the channel it sends it; green: every note there ends"));
  for (const h of hanging) {
    const rect = svg("rect", { x: left + h.note * cell, y: top + (h.channel - 1) * rowH + 1, width: cell - 1, height: rowH - 2,
      fill: TROUBLE_COLOURS[h.trouble] || "#b3261e", "data-channel": h.channel, "data-note": h.note, class: "hang" });
    rect.append(svg("title", {}, `channel ${h.channel}, note ${h.note}: ${h.trouble} (Rule ${h.rule}${h.field ? ", field " + h.field : ""}); ${h.example}` + (h.ending ? `; ${h.ending}` : "")));
    picture.append(rect);
  }
  const legend = el("p", { className: "legend" });
  for (const [name, colour] of Object.entries(TROUBLE_COLOURS)) {
    const swatch = el("span", { className: "swatch" });
    swatch.style.background = colour;
    legend.append(el("span", {}, swatch, name));
  }
  // The same findings in words, a line per rule and trouble, for reading and for screen readers.
  const list = el("ul", { className: "hang-list" });
  const groups = new Map();
  for (const h of hanging) {
    const key = `${h.rule}|${h.field}|${h.trouble}`;
    if (!groups.has(key)) groups.set(key, []);
    groups.get(key).push(h);
  }
  for (const [, notes] of groups) {
    const h = notes[0];
    list.append(el("li", { text: `Rule ${h.rule}${h.field ? ", field " + h.field : ""}: ${notes.length} ${notes.length === 1 ? "note" : "notes"} — ${h.trouble}; for example channel ${h.channel}, note ${h.note}: ${h.example}` + (h.ending ? `, and its Note Off ${h.ending}` : "") }));
  }
  box.replaceChildren(el("div", { className: "grid-wrap" }, picture), legend, el("p", { className: hanging.length ? "error" : "hint", text: title + "." }), list);
}

const MAP_TYPES = [[0x80, "Note Off"], [0x90, "Note On"], [0xA0, "Poly Pressure"], [0xB0, "Control Change"],
  [0xC0, "Program Change"], [0xD0, "Channel Pressure"], [0xE0, "Pitch Bend"]];

function drawRuleMap(report) {
  const box = $("rule-map");
  const channel = Number(($("map-channel") || { value: "0" }).value);
  const reach = report.reach.filter((r, k) => !report.rules[k].empty);
  const onChannel = (b) => channel === 0 || (b.channelLow <= channel && channel <= b.channelHigh);
  const used = MAP_TYPES.filter(([type]) => reach.some((r) => r.fires.concat(...r.taken.map((t) => t.boxes)).some((b) => b.type === type)));
  const controls = el("p", { className: "toolbar" });
  const select = el("select", { id: "map-channel" });
  select.append(el("option", { value: "0", text: "every channel" }));
  for (let c = 1; c <= 16; ++c) select.append(el("option", { value: String(c), text: `channel ${c}` }));
  select.value = String(channel);
  select.addEventListener("change", () => drawRuleMap(state.report));
  controls.append(el("label", {}, "Show messages on ", select));
  if (reach.length === 0) {
    box.replaceChildren(el("p", { className: "hint", text: "No rules yet." }));
    return;
  }
  const table = el("table", { className: "rule-map" });
  const head = el("tr", {}, el("th", { scope: "col", text: "rule" }));
  for (const [, name] of used) head.append(el("th", { scope: "col", text: name }));
  head.append(el("th", { scope: "col", text: "in words" }));
  table.append(el("thead", {}, head));
  const body = el("tbody");
  const W = 128, H = 48;
  for (const r of reach) {
    const row = el("tr", { "data-rule": String(r.number) }, el("th", { scope: "row", text: `Rule ${r.number}` }));
    for (const [type, name] of used) {
      const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img",
        "aria-label": `Rule ${r.number}, ${name}: data byte 1 left to right, data byte 2 bottom to top` });
      picture.append(svg("rect", { x: 0, y: 0, width: W, height: H, fill: "#fafbfc", stroke: "#c9ced6" }));
      const draw = (b, fill, label) => {
        if (b.type !== type || !onChannel(b)) return;
        const rect = svg("rect", { x: b.data1Low, y: H - (b.data2High + 1) * H / 128, width: b.data1High - b.data1Low + 1,
          height: (b.data2High - b.data2Low + 1) * H / 128, fill, "fill-opacity": 0.75, class: label ? "taken" : "fires" });
        rect.append(svg("title", {}, `${label || "fires"}: channels ${b.channelLow} to ${b.channelHigh}, data 1 ${b.data1Low} to ${b.data1High}, data 2 ${b.data2Low} to ${b.data2High}`));
        picture.append(rect);
      };
      for (const b of r.fires) draw(b, "#1f5fbf");
      for (const t of r.taken) for (const b of t.boxes) draw(b, "#b3261e", `taken by Rule ${t.byRule}`);
      row.append(el("td", {}, picture));
    }
    const words = [];
    if (!r.catchesAny) words.push("catches no message");
    else if (r.fires.length === 0) words.push("never fires: " + r.taken.map((t) => `Rule ${t.byRule}`).join(", ") + " takes all it catches");
    else if (r.taken.length) words.push("fires (blue); earlier rules take part (red): " + r.taken.map((t) => `Rule ${t.byRule}` + (t.exception ? " (an exception before it, as it should be)" : "")).join(", "));
    else words.push("fires on all it catches");
    row.append(el("td", { text: words.join("; ") }));
    body.append(row);
  }
  table.append(body);
  box.replaceChildren(controls, el("div", { className: "map-wrap" }, table),
    el("p", { className: "legend", text: "Each cell: one message type; data byte 1 from 0 (left) to 127 (right), data byte 2 from 0 (bottom) to 127 (top). Blue: messages that reach the rule and fire it. Red: messages the rule catches but an earlier rule stops first. Where both show, they differ by channel: choose one above. Hover a block for its channels and ranges." }));
}

function drawScalingPlots() {
  const container = $("scaling-plots");
  const plots = Engine.scaling(state.rules).plots;
  container.replaceChildren();
  if (plots.length === 0) {
    container.append(el("p", { className: "hint", text: "No rule rescales a data byte: give a rule an output range of two numbers (fields 10 and 11, or 12 and 13)." }));
    return;
  }
  for (const plot of plots) container.append(scalingFigure(plot));
}

function scalingFigure(plot) {
  const values = plot.values;
  const caught = values.filter((v) => v !== null);
  const low = Math.min(0, ...caught);
  const high = Math.max(127, ...caught);
  const W = 360, H = 280, left = 44, right = 12, top = 14, bottom = 40;
  const x = (v) => left + (v / 127) * (W - left - right);
  const y = (v) => top + (1 - (v - low) / (high - low || 1)) * (H - top - bottom);
  const title = `Rule ${plot.rule}: data byte ${plot.byte} sent (${plot.outName}) from incoming data byte ${plot.sourceByte} (${plot.sourceName})`;
  const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img", "aria-label": title });
  picture.append(svg("title", {}, title));
  // The valid MIDI band 0..127; anything drawn outside it spills.
  picture.append(svg("rect", { x: left, y: y(127), width: W - left - right, height: y(0) - y(127), fill: "#f3f7fd", stroke: "#c9ced6" }));
  for (const t of [0, 32, 64, 96, 127]) {
    picture.append(svg("line", { x1: x(t), x2: x(t), y1: y(low), y2: y(low) + 4, stroke: "#555" }));
    picture.append(svg("text", { x: x(t), y: y(low) + 15, "text-anchor": "middle", "font-size": 10 }, String(t)));
    picture.append(svg("text", { x: left - 4, y: y(t) + 3, "text-anchor": "end", "font-size": 10 }, String(t)));
  }
  if (low < 0 || high > 127) {
    picture.append(svg("text", { x: left - 4, y: y(high) + 3, "text-anchor": "end", "font-size": 10, fill: "#b3261e" }, String(high)));
    picture.append(svg("text", { x: left - 4, y: y(low) + 3, "text-anchor": "end", "font-size": 10, fill: "#b3261e" }, String(low)));
  }
  const asByte = (offset) => (offset ? " byte, program less 1" : "");
  picture.append(svg("text", { x: (left + W - right) / 2, y: H - 6, "text-anchor": "middle", "font-size": 11 }, `incoming ${plot.sourceName}${asByte(plot.sourceTypedOffset)} (data byte ${plot.sourceByte})`));
  picture.append(svg("text", { x: 11, y: (top + H - bottom) / 2, "text-anchor": "middle", "font-size": 11, transform: `rotate(-90 11 ${(top + H - bottom) / 2})` }, `sent ${plot.outName}${asByte(plot.outTypedOffset)}`));
  values.forEach((v, i) => {
    if (v === null) {
      picture.append(svg("line", { x1: x(i), x2: x(i), y1: y(low) - 3, y2: y(low), stroke: "#bbb" }));
      return;
    }
    const outside = v < 0 || v > 127;
    picture.append(svg("circle", { cx: x(i), cy: y(v), r: outside ? 2.4 : 1.8, fill: outside ? "#b3261e" : "#1f5fbf", "data-in": i, "data-out": v },
    ));
  });
  // A program is shown as typed (from 1), with the byte the module sends beside it.
  const shown = (name, low, high, offset) => {
    const end = (v, open) => (v === null ? open : String(v + offset));
    const range = `${name}s ${end(low, "0")} to ${end(high, String(127 + offset))}`;
    const bytes = (v, open) => (v === null ? open : hex(v));
    return offset ? `${range} (bytes ${bytes(low, "00")} to ${bytes(high, "7F")})` : range;
  };
  const words = [];
  words.push("caught: " + shown(plot.sourceName, plot.sourceLow, plot.sourceHigh, plot.sourceTypedOffset));
  words.push(plot.scaled ? "sent: " + shown(plot.outName, plot.outLow, plot.outHigh, plot.outTypedOffset) :
    plot.sourceByte === plot.byte ? "passed on unscaled" : `passed on unscaled from data byte ${plot.sourceByte}`);
  if (plot.inverted) words.push("inverted: rounds toward its first number and stops one step short of its last");
  if (plot.spills) words.push("values outside 0 to 127 (red) spill into the neighbouring byte");
  if (caught.length < 128) words.push("grey ticks: values the rule does not catch");
  return el("figure", { className: "scaling", "data-rule": String(plot.rule), "data-byte": String(plot.byte) }, picture,
    el("figcaption", { text: `Rule ${plot.rule}, data byte ${plot.byte}: ` + words.join("; ") + "." }));
}

// ---------------------------------------------------------------- Pelwick

const SIGNAL_HELP = {
  steps: "T:V pairs, V from sample T on, e.g. 0:0 64:1",
  ramp: "FROM TO START LENGTH, e.g. 0 1 0 512",
  sine: "RATE LOW HIGH (Hz, volts), e.g. 5 0 1",
  values: "pasted values, one held per block, e.g. 0.1 0.5 0.9",
};
const SIGNALS = [
  { key: "gate", name: "Gate", kind: "steps", params: "0:1" },
  { key: "value", name: "Value CV", kind: "sine", params: "20 0 1" },
  { key: "controllercv", name: "Controller CV (CV mode)", kind: "ramp", params: "0 0.1 0 4096" },
];

function setupPelwick() {
  const box = $("pw-signals");
  for (const s of SIGNALS) {
    const kind = el("select", { id: `pw-${s.key}-kind` });
    for (const k of Object.keys(SIGNAL_HELP)) kind.append(el("option", { value: k, text: k }));
    kind.value = s.kind;
    const params = el("input", { id: `pw-${s.key}-params`, value: s.params, spellcheck: "false" });
    const help = el("span", { className: "hint", id: `pw-${s.key}-help`, text: SIGNAL_HELP[s.kind] });
    params.setAttribute("aria-describedby", help.id);
    kind.addEventListener("change", () => { help.textContent = SIGNAL_HELP[kind.value]; });
    box.append(el("div", { className: "signal" },
      el("span", { className: "name", text: s.name }),
      el("label", {}, "shape ", kind),
      el("label", {}, "numbers ", params, help)));
  }
  $("pelwick-form").addEventListener("input", runPelwick);
  $("pelwick-form").addEventListener("change", runPelwick);
  $("pelwick-form").addEventListener("submit", (e) => e.preventDefault());
  $("pw-demo").addEventListener("click", loadPelwickDemo);
}

// The inputs of scenarios/demo-converter.txt: channel 3, controller 7 and from
// clock 700 controller 10, a gate that opens, closes and opens again, a ramp
// over 512 samples, blocks of 64.
function loadPelwickDemo() {
  const set = (id, v) => { $(id).value = v; };
  set("pw-mode", "List"); set("pw-channel", "3"); set("pw-controller", "0:7 700:10");
  set("pw-blocksize", "64"); set("pw-samplerate", "44100"); set("pw-length", "768");
  set("pw-gate-kind", "steps"); set("pw-gate-params", "0:0 64:1 256:0 384:1");
  set("pw-value-kind", "ramp"); set("pw-value-params", "0 1 0 512");
  for (const s of SIGNALS) $(`pw-${s.key}-help`).textContent = SIGNAL_HELP[$(`pw-${s.key}-kind`).value];
  runPelwick();
}

function pelwickSettings() {
  const lines = [
    `mode=${$("pw-mode").value}`, `channel=${$("pw-channel").value}`, `controller=${$("pw-controller").value.trim()}`,
    `blocksize=${$("pw-blocksize").value}`, `samplerate=${$("pw-samplerate").value}`, `length=${$("pw-length").value}`,
  ];
  for (const s of SIGNALS) lines.push(`${s.key}=${$(`pw-${s.key}-kind`).value} ${$(`pw-${s.key}-params`).value.trim()}`);
  return lines.join("\n");
}

function runPelwick() {
  if (!engine) return;
  const run = Engine.pelwick(pelwickSettings());
  const error = $("pw-error");
  error.hidden = !run.error;
  error.textContent = run.error ? "Not run: " + run.error : "";
  if (run.error) return;
  drawPelwickPlot(run);
  const body = $("pw-table").tBodies[0];
  body.replaceChildren(...run.messages.map((m) => el("tr", { className: m.outside ? "outside" : "" },
    el("td", { text: String(m.time) }), el("td", { className: "bytes", text: m.bytes }),
    el("td", { text: String(m.channel) }), el("td", { text: String(m.controller) + (m.controller < 0 || m.controller > 127 ? " (outside 0 to 127)" : "") }),
    el("td", { text: String(m.value) + (m.value < 0 || m.value > 127 ? " (outside 0 to 127)" : "") }))));
  if (run.messages.length === 0) body.append(el("tr", {}, el("td", { colspan: "5", className: "nothing", text: "no message sent" })));
}

function drawPelwickPlot(run) {
  const W = 1000, H = 320, left = 50, right = 50, top = 16, bottom = 44;
  const signals = [run.value].concat(run.cvMode ? [run.controllerCV] : []);
  const all = signals.flat().filter((v) => v !== null);
  const messageValues = run.messages.map((m) => m.value / 127);
  const lowV = Math.min(0, ...all, ...messageValues);
  const highV = Math.max(1, ...all, ...messageValues);
  const x = (t) => left + (t / Math.max(1, run.length - 1)) * (W - left - right);
  const y = (v) => top + (1 - (v - lowV) / (highV - lowV)) * (H - top - bottom);
  const title = `Pelwick over ${run.length} samples: Value CV, the gate, and the ${run.messages.length} Control Change messages sent`;
  const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: "100%", role: "img", "aria-label": title, preserveAspectRatio: "xMinYMin meet" });
  picture.append(svg("title", {}, title));
  // The gate: shaded where it is open (above zero).
  for (let i = 0; i < run.gate.length;) {
    if (!(run.gate[i] > 0)) { ++i; continue; }
    let end = i;
    while (end < run.gate.length && run.gate[end] > 0) ++end;
    const x0 = x(i * run.stride), x1 = x(Math.min(run.length - 1, end * run.stride));
    picture.append(svg("rect", { x: x0, y: top, width: Math.max(1, x1 - x0), height: H - top - bottom, fill: "#e3f3e7" }));
    i = end;
  }
  picture.append(svg("rect", { x: left, y: y(1), width: W - left - right, height: y(0) - y(1), fill: "none", stroke: "#c9ced6" }));
  const marks = [0, 0.25, 0.5, 0.75, 1];
  if (highV > 1.05) marks.push(Math.round(highV * 100) / 100);
  if (lowV < -0.05) marks.push(Math.round(lowV * 100) / 100);
  for (const v of marks) {
    picture.append(svg("text", { x: left - 4, y: y(v) + 3, "text-anchor": "end", "font-size": 11 }, v.toFixed(2)));
    picture.append(svg("text", { x: W - right + 4, y: y(v) + 3, "font-size": 11 }, String(Math.round(v * 127))));
  }
  const ticks = 8;
  for (let i = 0; i <= ticks; ++i) {
    const t = Math.round((run.length - 1) * i / ticks);
    picture.append(svg("text", { x: x(t), y: H - bottom + 14, "text-anchor": "middle", "font-size": 11 }, String(t)));
  }
  picture.append(svg("text", { x: (left + W - right) / 2, y: H - 8, "text-anchor": "middle", "font-size": 12 }, "sample clock (green band: gate open; ticks: the frames the module looks at)"));
  picture.append(svg("text", { x: 12, y: (top + H - bottom) / 2, "text-anchor": "middle", "font-size": 12, transform: `rotate(-90 12 ${(top + H - bottom) / 2})` }, "volts"));
  picture.append(svg("text", { x: W - 10, y: (top + H - bottom) / 2, "text-anchor": "middle", "font-size": 12, transform: `rotate(90 ${W - 10} ${(top + H - bottom) / 2})` }, "value sent"));
  // The frames the module looked at: the first of each block and each event's.
  for (const t of run.examined) {
    picture.append(svg("line", { x1: x(t), x2: x(t), y1: H - bottom, y2: H - bottom + 5, stroke: "#58606b" }));
  }
  const line = (values, colour) => {
    const points = values.map((v, i) => `${x(i * run.stride).toFixed(1)},${y(v).toFixed(1)}`).join(" ");
    picture.append(svg("polyline", { points, fill: "none", stroke: colour, "stroke-width": 1.5 }));
  };
  line(run.value, "#1f5fbf");
  if (run.cvMode) line(run.controllerCV, "#8e44ad");
  for (const m of run.messages) {
    const v = m.value / 127;
    const outside = m.outside;
    const cx = x(m.time), cy = y(v);
    picture.append(svg("line", { x1: cx, x2: cx, y1: y(lowV), y2: cy, stroke: outside ? "#b3261e" : "#e08a00", "stroke-width": 1 }));
    picture.append(svg(outside ? "rect" : "circle", outside ? { x: cx - 4, y: cy - 4, width: 8, height: 8, fill: "#b3261e" } : { cx, cy, r: 4, fill: "#e08a00" }));
  }
  const legend = el("p", { className: "legend" },
    el("span", { text: "blue line: Value CV" }),
    el("span", { text: "orange dots: Control Change sent (value on the right scale)" }),
    el("span", { text: "red squares: a data value outside 0 to 127" }));
  if (run.cvMode) legend.append(el("span", { text: "purple line: Controller CV" }));
  $("pw-plot").replaceChildren(picture, legend);
}

// ---------------------------------------------------------------- recipes

function setupRecipes() {
  const box = $("recipes");
  const book = Engine.recipes();
  if (book.error) box.append(el("p", { className: "error", text: "The cookbook could not be read: " + book.error }));
  book.recipes.forEach((recipe, r) => {
    const inputs = recipe.parameters.map((p) => {
      const input = el("input", { type: "number", id: `recipe-${r}-${p.name}`, min: String(p.low), max: String(p.high), value: String(p.default) });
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
      refresh();
      const verdict = $("verdict").textContent;
      result.textContent = `Written into ${used.map((k) => "Rule " + (k + 1)).join(", ")}. The checker: ${verdict}.`;
      result.className = "recipe-result " + (state.report.clean ? "" : "error");
    });
    const params = el("div", { className: "params" });
    recipe.parameters.forEach((p, i) => params.append(el("label", { for: inputs[i].id }, `${p.label} (${p.low} to ${p.high}) `, inputs[i])));
    const examples = el("p", { className: "hint", text: "With the defaults: " + recipe.examples.join("; ") });
    box.append(el("section", { className: "recipe", "data-recipe": recipe.name }, el("h3", { text: recipe.name }),
      params, preview, el("div", { className: "toolbar" }, button), result, examples));
    show();
  });
}

// ---------------------------------------------------------------- start

function start() {
  const bytes = Uint8Array.from(atob(WORKBENCH_WASM), (c) => c.charCodeAt(0));
  const begun = performance.now();
  createWorkbenchEngine({ wasmBinary: bytes, print: () => {}, printErr: () => {} }).then((instance) => {
    engine = instance;
    setupTabs();
    buildRuleRows();
    setupSharing();
    setupMessages();
    setupLiveMidi();
    setupPelwick();
    setupRecipes();
    const empty = Engine.check([]);
    state.keywords = empty.keywords;
    state.newRule = empty.newRule;
    if (!readFragment()) refresh();
    setStatus(`Ready (the modules loaded in ${Math.round(performance.now() - begun)} ms).`);
    document.body.dataset.ready = "true";
  }, (error) => setStatus("The modules could not be loaded: " + error));
}

start();
