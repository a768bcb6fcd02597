// For each rule that rescales, every incoming value 0 to 127 against what
// the module sends, for both data bytes, as the engine computes it.
// A figure is drawn again only when its plot changed; the others stay as they are.
const drawnPlots = new Map();  // "rule/byte" -> { key, figure }
function drawScalingPlots() {
  const container = $("scaling-plots");
  const plots = Engine.scaling(pinTexts()).plots;
  if (plots.length === 0) {
    drawInSlices("scaling-plots", []);
    drawnPlots.clear();
    container.replaceChildren(el("p", { className: "hint", text: "No rule rescales a data byte: give a rule an output range of two numbers (fields 10 and 11, or 12 and 13)." }));
    return;
  }
  // A figure a job, drawn only where its plot changed; then all in place.
  const figures = new Array(plots.length);
  const jobs = [];
  plots.forEach((plot, i) => {
    const place = `${plot.rule}/${plot.byte}`;
    const key = JSON.stringify(plot);
    const drawn = drawnPlots.get(place);
    if (drawn && drawn.key === key) {
      figures[i] = drawn.figure;
      return;
    }
    jobs.push(() => {
      figures[i] = scalingFigure(plot);
      drawnPlots.set(place, { key, figure: figures[i] });
    });
  });
  jobs.push(() => {
    const places = new Set(plots.map((plot) => `${plot.rule}/${plot.byte}`));
    for (const place of drawnPlots.keys()) if (!places.has(place)) drawnPlots.delete(place);
    // Moved into place only where the order differs, so that unchanged figures stay put.
    const current = Array.from(container.children);
    if (current.length !== figures.length || figures.some((f, i) => current[i] !== f)) container.replaceChildren(...figures);
  });
  drawInSlices("scaling-plots", jobs);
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
  const asByte = (offset) => (offset ? " (its byte: the program less 1)" : "");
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
  const shown = (names, low, high, offset) => {
    const end = (v, open) => (v === null ? open : String(v + offset));
    const range = `${names} ${end(low, "0")} to ${end(high, String(127 + offset))}`;
    const bytes = (v, open) => (v === null ? open : hex(v));
    return offset ? `${range} (bytes ${bytes(low, "00")} to ${bytes(high, "7F")})` : range;
  };
  const words = [];
  words.push("caught: " + shown(plot.sourceNames, plot.sourceLow, plot.sourceHigh, plot.sourceTypedOffset));
  words.push(plot.scaled ? "sent: " + shown(plot.outNames, plot.outLow, plot.outHigh, plot.outTypedOffset) :
    plot.sourceByte === plot.byte ? "passed on unscaled" : `passed on unscaled from data byte ${plot.sourceByte}`);
  if (plot.inverted) words.push("inverted: rounds toward its first number and stops one step short of its last");
  if (plot.spills) words.push("values outside 0 to 127 (red) spill into the neighbouring byte");
  if (caught.length < 128) words.push("grey ticks: values the rule does not catch");
  return el("figure", { className: "scaling", "data-rule": String(plot.rule), "data-byte": String(plot.byte) }, picture,
    el("figcaption", { text: `Rule ${plot.rule}, data byte ${plot.byte}: ` + words.join("; ") + "." }));
}
