// Pelwick: settings and voltages in, the plot and list of what it sends out.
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

// A step of 1, 2 or 5 times a power of ten, so that the time axis reads
// 0, 10000, 20000 and not 0, 7500, 14999: the smallest giving at most `most`
// steps over `span` samples.
function roundStep(span, most) {
  let power = 1;
  while (power * 10 * most <= span) power *= 10;
  for (const factor of [1, 2, 5]) if (factor * power * most >= span) return factor * power;
  return 10 * power;
}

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

// Run and drawn again only when a setting changed: a switch back to the view
// finds the plot and the list as they were (a long run costs tens of ms).
let pelwickRunFor = null;
function runPelwick() {
  if (!engine) return;
  const settings = pelwickSettings();
  if (settings === pelwickRunFor) return;
  pelwickRunFor = settings;
  const run = Engine.pelwick(settings);
  const error = $("pw-error");
  error.hidden = !run.error;
  error.textContent = run.error ? "Not run: " + run.error : "";
  if (run.error) return;
  const bounds = [];
  if (run.length < run.askedLength) {
    bounds.push(`Ran the first ${run.length} of ${run.askedLength} samples: the workbench runs at most ${run.mostBlocks} blocks, so a block size of ${run.blockSize} runs at most ${run.length} samples. Choose a larger block size or a shorter length.`);
  }
  if (run.messages.length < run.messagesSent) {
    bounds.push(`Pelwick sent ${run.messagesSent} messages; the plot and the list show the first ${run.messages.length}.`);
  }
  const bound = $("pw-bound");
  bound.textContent = bounds.join(" ");
  bound.hidden = bounds.length === 0;
  $("pw-summary").textContent = pelwickRateWords(run);
  const peak = pelwickPeakWords(run);
  $("pw-peak").textContent = peak;
  $("pw-peak").hidden = !peak;
  drawPelwickPlot(run);
  const body = $("pw-table").tBodies[0];
  body.replaceChildren(...run.messages.map((m) => el("tr", { className: [m.outside ? "outside" : "", m.repeat ? "repeat" : ""].join(" ").trim() },
    el("td", { text: String(m.time) }), el("td", { className: "bytes", text: m.bytes }),
    el("td", { text: String(m.channel) }), el("td", { text: String(m.controller) + (m.controller < 0 || m.controller > 127 ? " (outside 0 to 127)" : "") }),
    el("td", { text: String(m.value) + (m.value < 0 || m.value > 127 ? " (outside 0 to 127)" : "") + (m.repeat ? " (the same bytes as the message before)" : "") }))));
  if (run.messages.length === 0) body.append(el("tr", {}, el("td", { colspan: "5", className: "nothing", text: "no message sent" })));
}

// Beyond this many messages a mark each would merge into a band.
const PELWICK_MARKS = 150;

function roundedTo(v, digits) { return Number(v.toFixed(digits)).toString(); }

// How often Pelwick sends, and how many of its messages say nothing new.
function pelwickRateWords(run) {
  const sent = run.messagesSent;
  const words = [`Pelwick sent ${sent} message${sent === 1 ? "" : "s"} in ${roundedTo(run.seconds, 4)} s (${run.length} samples): ${roundedTo(run.messagesPerSecond, 1)} a second.`,
    `It looks at its inputs once a block (${roundedTo(run.blocksPerSecond, 2)} blocks a second) and at each change of a setting, and sends at most one message each time.`];
  if (run.repeats > 0) {
    words.push(`${run.repeats} of the ${sent} repeat the message before byte for byte: Pelwick sends whenever a voltage differs from the one it last sent, not only when its 7-bit value does, so a voltage that moves by less than 1/127 between two looks sends the same bytes again.`);
  } else if (sent > 1) {
    words.push("None repeats the message before byte for byte.");
  }
  return words.join(" ");
}

// A voltage as the engine gives it (nine digits at most), 1 as 1.0.
function volts(v) { return Number.isInteger(v) ? v.toFixed(1) : String(v); }

// Why the top value 127 is not sent, where the voltage came close to it.
function pelwickPeakWords(run) {
  const sent = run.valuePeak.sent, reached = run.valuePeak.reached;
  if (!sent || !reached || sent.value >= 127 || reached.value < 126) return "";
  const cut = "Pelwick multiplies the voltage by 127 in single precision and cuts the product toward zero, so only a voltage of 1.0 or more gives 127; every voltage below 1.0 gives at most 126 (the largest, 0.99999994, gives 126.99999).";
  if (reached.value >= 127) {
    return `No message sends 127, though Value CV reaches ${volts(reached.sample)} at sample ${reached.time}. ${cut} Pelwick looks only at the first frame of each block and the frame of each change of a setting, and those miss the crest: the highest Value CV among the messages sent is ${volts(sent.sample)} (sample ${sent.time}), sent as ${sent.value}.`;
  }
  return `No message sends 127: Value CV never reaches 1.0; its highest, ${volts(reached.sample)} at sample ${reached.time}, gives ${reached.value}. ${cut}`;
}

function drawPelwickPlot(run) {
  const W = 1000, H = 340, left = 50, right = 50, top = 16, bottom = 64;
  const signals = [run.value].concat(run.cvMode ? [run.controllerCV] : []);
  // A loop, not Math.min(...values): spread over a long run overflows the stack.
  let lowV = 0, highV = 1;
  const widen = (v) => { if (v !== null) { lowV = Math.min(lowV, v); highV = Math.max(highV, v); } };
  for (const signal of signals) for (const v of signal) widen(v);
  for (const m of run.messages) widen(m.value / 127);
  const x = (t) => left + (t / Math.max(1, run.length - 1)) * (W - left - right);
  const y = (v) => top + (1 - (v - lowV) / (highV - lowV)) * (H - top - bottom);
  const title = `Pelwick over ${run.length} samples: Value CV, the gate, and the ${run.messagesSent} Control Change messages sent`;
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
  const step = roundStep(run.length - 1, 8);
  for (let t = 0; t <= run.length - 1; t += step) {
    picture.append(svg("text", { x: x(t), y: H - bottom + 34, "text-anchor": "middle", "font-size": 11, class: "time-label" }, String(t)));
  }
  const ticksShown = run.examined.length === run.examinedCount;
  picture.append(svg("text", { x: (left + W - right) / 2, y: H - 8, "text-anchor": "middle", "font-size": 12 },
    "sample clock (green band: gate open; " + (ticksShown ? "ticks: the frames the module looks at)" : `the module looks at ${run.examinedCount} frames, too close to draw apart)`)));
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
  // What the receiver holds: each value sent, held until the next message.
  if (run.messages.length) {
    const steps = [];
    run.messages.forEach((m, i) => {
      const v = m.value / 127;
      if (i > 0) steps.push(`${x(m.time).toFixed(1)},${y(run.messages[i - 1].value / 127).toFixed(1)}`);
      steps.push(`${x(m.time).toFixed(1)},${y(v).toFixed(1)}`);
    });
    const last = run.messages[run.messages.length - 1];
    const end = run.messages.length < run.messagesSent ? last.time : run.length - 1;
    steps.push(`${x(end).toFixed(1)},${y(last.value / 127).toFixed(1)}`);
    picture.append(svg("polyline", { points: steps.join(" "), fill: "none", stroke: "#e08a00", "stroke-width": 1.5, class: "sent-steps" }));
  }
  // A mark per message while they stand apart; closer, a thin tick each in a
  // row of their own, new values and repeats apart, so that the plot stays readable.
  const apart = run.messages.length <= PELWICK_MARKS;
  const rug = (row) => H - bottom + 12 + row * 7;  // below the frames' ticks
  if (!apart) {
    for (const [row, name] of [[0, "new"], [1, "repeat"]])
      picture.append(svg("text", { x: left - 4, y: rug(row), "text-anchor": "end", "font-size": 9 }, name));
  }
  for (const m of run.messages) {
    const cx = x(m.time), cy = y(m.value / 127);
    const colour = m.outside ? "#b3261e" : m.repeat ? "#7a828c" : "#e08a00";
    if (!apart) {
      const row = rug(m.repeat ? 1 : 0);
      picture.append(svg("line", { x1: cx, x2: cx, y1: row - 5, y2: row, stroke: colour, "stroke-width": 0.6, class: m.repeat ? "tick repeat" : "tick" }));
    } else if (m.outside) {
      picture.append(svg("rect", { x: cx - 4, y: cy - 4, width: 8, height: 8, fill: "#b3261e" }));
    } else if (m.repeat) {
      picture.append(svg("circle", { cx, cy, r: 3.5, fill: "#fff", stroke: colour, "stroke-width": 1.5, class: "repeat" }));
    } else {
      picture.append(svg("circle", { cx, cy, r: 3.5, fill: colour }));
    }
  }
  const legend = el("p", { className: "legend" },
    el("span", { text: "blue line: Value CV" }),
    el("span", { text: "orange steps: the value sent, held until the next message (right scale)" }));
  if (apart) {
    legend.append(el("span", { text: "orange dots: a new value sent" }), el("span", { text: "grey rings: the same bytes as the message before" }),
      el("span", { text: "red squares: a data value outside 0 to 127" }));
  } else {
    legend.append(el("span", { text: `too close for a mark each (${run.messages.length}): one tick each under the time axis, in the row \u201cnew\u201d (orange; red outside 0 to 127) or, for the same bytes as the message before, in the row \u201crepeat\u201d (grey)` }));
  }
  if (run.cvMode) legend.append(el("span", { text: "purple line: Controller CV" }));
  $("pw-plot").replaceChildren(picture, legend);
}
