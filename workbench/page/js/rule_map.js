// The map of which rule fires on which messages, by type, channel and data
// range, and which of them earlier rules take, from the checker's analysis.
const MAP_TYPES = [[0x80, "Note Off"], [0x90, "Note On"], [0xA0, "Polyphonic Key Pressure"], [0xB0, "Control Change"],
  [0xC0, "Program Change"], [0xD0, "Channel Pressure"], [0xE0, "Pitch Bend"]];

function drawRuleMap(report) {
  const box = $("rule-map");
  const channel = Number(($("map-channel") || { value: "0" }).value);
  const reach = report.reach.filter((r, k) => !report.rules[k].empty);
  if (!changedSince("rule-map", [channel, reach])) return;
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
    drawInSlices("rule-map", []);
    box.replaceChildren(el("p", { className: "hint", text: "No rules yet." }));
    return;
  }
  const table = el("table", { className: "rule-map" });
  const head = el("tr", {}, el("th", { scope: "col", text: "rule" }));
  for (const [, name] of used) head.append(el("th", { scope: "col", text: name }));
  head.append(el("th", { scope: "col", text: "in words" }));
  table.append(el("thead", {}, head));
  const body = el("tbody");
  table.append(body);
  // A rule's row a job; the map shows once all are drawn.
  const jobs = reach.map((r) => () => body.append(ruleMapRow(r, used, onChannel)));
  jobs.push(() => box.replaceChildren(controls, el("div", { className: "map-wrap" }, table), ruleMapLegend(),
    el("p", { className: "legend", text: "Each cell: one message type; data byte 1 from 0 (left) to 127 (right), data byte 2 from 0 (bottom) to 127 (top). Where blue and red stripes lie on one another, the messages differ by channel: the rule fires on some channels, and an earlier rule takes them on others; choose a channel above to see one. Hover a block for its channels and ranges." })));
  drawInSlices("rule-map", jobs);
}

// One rule's row: a picture for each message type the map shows, and the rule in words.
function ruleMapRow(r, used, onChannel) {
  const W = 128, H = 48;
  const row = el("tr", { "data-rule": String(r.number) }, el("th", { scope: "row", text: `Rule ${r.number}` }));
  for (const [type, name] of used) {
    const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img",
      "aria-label": `Rule ${r.number}, ${name}: data byte 1 left to right, data byte 2 bottom to top` });
    picture.append(svg("rect", { x: 0, y: 0, width: W, height: H, fill: "#fafbfc", stroke: "#c9ced6" }));
    // Blue below, half see-through; red above as an outline with stripes:
    // where a rule fires on some channels and an earlier rule takes the same
    // messages on others, both show.
    const draw = (b, taken) => {
      if (b.type !== type || !onChannel(b)) return;
      const box = { x: b.data1Low, y: H - (b.data2High + 1) * H / 128, width: Math.max(2, b.data1High - b.data1Low + 1),
        height: Math.max(2, (b.data2High - b.data2Low + 1) * H / 128) };
      const label = taken ? `taken by Rule ${taken}` : "fires";
      const rect = taken ? stripedBox(box) : svg("rect", { ...box, fill: "#1f5fbf", "fill-opacity": 0.6 });
      rect.setAttribute("class", taken ? "taken" : "fires");
      rect.append(svg("title", {}, `${label}: channels ${b.channelLow} to ${b.channelHigh}, data 1 ${b.data1Low} to ${b.data1High}, data 2 ${b.data2Low} to ${b.data2High}`));
      picture.append(rect);
    };
    for (const b of r.fires) draw(b, 0);
    for (const t of r.taken) for (const b of t.boxes) draw(b, t.byRule);
    row.append(el("td", {}, picture));
  }
  const words = [];
  if (!r.catchesAny) words.push("catches no message");
  else if (r.fires.length === 0) words.push("never fires: " + r.taken.map((t) => `Rule ${t.byRule}`).join(", ") + " takes all it catches");
  else if (r.taken.length) words.push("fires (blue); earlier rules take part (red stripes): " + r.taken.map((t) => `Rule ${t.byRule}` + (t.exception ? " (an exception before it, as it should be)" : "")).join(", "));
  else words.push("fires on all it catches");
  row.append(el("td", { text: words.join("; ") }));
  return row;
}

// A red outline with red stripes across it, drawn as lines clipped to the
// box by hand, so that what lies beneath stays in sight.
function stripedBox(box, gap = 5) {
  const group = svg("g", {});
  group.append(svg("rect", { ...box, fill: "#b3261e", "fill-opacity": 0.08, stroke: "#b3261e", "stroke-width": 1 }));
  // The lines x + y = c, one every gap, inside the box.
  for (let c = gap / 2; c < box.width + box.height; c += gap) {
    const x1 = Math.min(c, box.width), y2 = Math.min(c, box.height);
    group.append(svg("line", { x1: box.x + x1, y1: box.y + c - x1, x2: box.x + c - y2, y2: box.y + y2, stroke: "#b3261e", "stroke-width": 1.6 }));
  }
  return group;
}

function ruleMapLegend() {
  const swatch = (...parts) => {
    const picture = svg("svg", { viewBox: "0 0 24 14", width: 24, height: 14, "aria-hidden": "true" });
    for (const part of parts) picture.append(part());
    return picture;
  };
  const box = { x: 0.5, y: 0.5, width: 23, height: 13 };
  const blue = () => svg("rect", { ...box, fill: "#1f5fbf", "fill-opacity": 0.6 });
  const red = () => stripedBox(box);
  return el("p", { className: "legend map-legend" },
    el("span", {}, swatch(blue), " fires: the messages reach the rule"),
    el("span", {}, swatch(red), " taken: the rule catches them, but an earlier rule stops them first"),
    el("span", {}, swatch(blue, red), " both: it fires on some channels, is taken on others"));
}
