// For each rule and each type it sends Pitch Bend for: the bend sent as one
// 14-bit value, MSB × 128 + LSB, against what comes in. The module scales the
// two bytes apart, so the picture shows what that does to the whole bend: one
// bar per incoming MSB spans what its 128 LSBs become; for a controller, a
// pressure, a key or a program, one bar per value of the byte the player
// moves spans what every controller or key the rule catches beside it becomes.
const BEND_REST = 8192, BEND_TOP = 16383;
let drawnBends = null;
function drawBendPlots() {
  const container = $("bend-plots");
  const bends = Engine.bends(pinTexts()).bends;
  const key = JSON.stringify(bends);
  if (key === drawnBends) return;
  drawnBends = key;
  if (!bends || bends.length === 0) {
    drawInSlices("bend-plots", []);
    container.replaceChildren(el("p", { className: "hint", text: "No rule sends Pitch Bend." }));
    return;
  }
  // A figure a job, all put in place together.
  const figures = [];
  drawInSlices("bend-plots", bends.map((bend) => () => figures.push(bendFigure(bend)))
    .concat([() => container.replaceChildren(...figures)]));
}

// The incoming axis: the 14-bit bend, or the 128 values of one data byte,
// each a column of its own with the value at its middle.
function incomingAxis(bend, left, width) {
  if (bend.top === BEND_TOP) {
    return { at: (v) => left + (v / BEND_TOP) * width, column: (c) => left + ((c * 128) / BEND_TOP) * width,
      columnWidth: (128 / BEND_TOP) * width, ticks: [0, 4096, BEND_REST, 12288, BEND_TOP] };
  }
  return { at: (v) => left + ((v + 0.5) / 128) * width, column: (c) => left + (c / 128) * width,
    columnWidth: width / 128, ticks: [0, 32, 64, 96, 127] };
}

// What a move of the bend does to the pitch, at two common bend ranges.
function bendCents(steps, semitones) {
  return (steps * semitones * 100) / BEND_REST;
}
function signed(v, digits) {
  const text = Math.abs(v).toFixed(digits);
  return (v > 0 ? "+" : v < 0 ? "−" : "±") + text;
}

function bendFigure(bend) {
  const W = 380, H = 300, left = 50, right = 24, top = 14, bottom = 40;
  const isBend = bend.top === BEND_TOP;
  const axis = incomingAxis(bend, left, W - left - right);
  const x = axis.at;
  const y = (v) => top + (1 - v / BEND_TOP) * (H - top - bottom);
  const title = `Rule ${bend.rule}: the 14-bit bend sent against the ${bend.type} that comes in`;
  const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img", "aria-label": title });
  picture.append(svg("title", {}, title));
  picture.append(svg("rect", { x: left, y: y(BEND_TOP), width: W - left - right, height: y(0) - y(BEND_TOP), fill: "#f3f7fd", stroke: "#c9ced6" }));
  for (const t of axis.ticks)
    picture.append(svg("text", { x: x(t), y: y(0) + 14, "text-anchor": "middle", "font-size": 10 }, String(t)));
  for (const t of [0, 4096, BEND_REST, 12288, BEND_TOP])
    picture.append(svg("text", { x: left - 4, y: y(t) + 3, "text-anchor": "end", "font-size": 10 }, String(t)));
  picture.append(svg("text", { x: (left + W - right) / 2, y: H - 6, "text-anchor": "middle", "font-size": 11 }, bend.axis));
  picture.append(svg("text", { x: 11, y: (top + H - bottom) / 2, "text-anchor": "middle", "font-size": 11, transform: `rotate(-90 11 ${(top + H - bottom) / 2})` }, "bend sent"));
  // A bend unchanged would lie on the diagonal; the rest point on the cross lines.
  if (isBend) {
    picture.append(svg("line", { x1: x(0), y1: y(0), x2: x(BEND_TOP), y2: y(BEND_TOP), stroke: "#9aa3ad", "stroke-dasharray": "4 3" }));
    picture.append(svg("line", { x1: x(BEND_REST), x2: x(BEND_REST), y1: y(0), y2: y(BEND_TOP), stroke: "#c9ced6", "stroke-dasharray": "2 3" }));
  }
  picture.append(svg("line", { x1: left, x2: W - right, y1: y(BEND_REST), y2: y(BEND_REST), stroke: "#c9ced6", "stroke-dasharray": "2 3" }));
  const columnWidth = axis.columnWidth;
  bend.columns.forEach((column, value) => {
    const x0 = axis.column(value);
    if (column === null) {
      picture.append(svg("line", { x1: x0 + columnWidth / 2, x2: x0 + columnWidth / 2, y1: y(0) - 3, y2: y(0), stroke: "#bbb", class: "bend-uncaught" }));
      return;
    }
    if (column.low !== null) {
      const y0 = y(column.high), y1 = y(column.low);
      picture.append(svg("rect", { x: x0, y: y0 - 0.75, width: Math.max(1, columnWidth), height: Math.max(1.5, y1 - y0 + 1.5), fill: "#1f5fbf", class: "bend-column", "data-msb": value, "data-value": value, "data-low": column.low, "data-high": column.high }));
    }
    if (column.spilled > 0) {
      picture.append(svg("rect", { x: x0, y: y(BEND_TOP) - 4, width: Math.max(1.5, columnWidth), height: 4, fill: "#b3261e", class: "bend-spill" }));
    }
  });
  for (const point of bend.points) {
    if (point.out === null) continue;
    const circle = svg("circle", { cx: x(point.in), cy: y(point.out), r: point.rest ? 5 : 4, fill: point.rest ? "#e08a00" : "#fff", stroke: "#e08a00", "stroke-width": 2,
      class: "bend-point", "data-name": point.name, "data-in": point.in, "data-out": point.out });
    circle.append(svg("title", {}, `${point.name}: ${point.in} is sent as ${point.out}`));
    picture.append(circle);
    // Beside its dot, inside the frame: where the point lands, in numbers.
    const atEnd = point.in === bend.top;
    const anchor = atEnd ? "end" : "start";
    const dx = atEnd ? -8 : 8;
    const below = y(point.out) < top + 14;
    picture.append(svg("text", { x: x(point.in) + dx, y: y(point.out) + (below ? 14 : -7), "text-anchor": anchor, "font-size": 10, fill: "#8a4b00", class: "bend-label", ...HALO },
      `${point.in} → ${point.out}`));
  }
  const rest = bend.points.find((p) => p.rest);
  const pictures = el("div", { className: "bend-pictures" }, picture);
  if (isBend && rest && rest.out !== null) pictures.append(restCloseUp(bend, rest));
  return el("figure", { className: "bend", "data-rule": String(bend.rule), "data-type": bend.type }, pictures,
    el("figcaption", { text: bendWords(bend) }));
}

// Text that stays legible over the bars it crosses.
const HALO = { stroke: "#fff", "stroke-width": 3, "paint-order": "stroke" };

// The three MSBs on either side of the rest point, close up: a shift of a
// hundred steps, a dot's width on the whole plot, is plain here.
function restCloseUp(bend, rest) {
  const W = 220, H = 300, left = 46, right = 10, top = 24, bottom = 40;
  const fromMsb = 61, toMsb = 66;
  const shown = bend.columns.slice(fromMsb, toMsb + 1).filter((c) => c !== null && c.low !== null);
  let low = Math.min(BEND_REST, rest.out, ...shown.map((c) => c.low));
  let high = Math.max(BEND_REST, rest.out, ...shown.map((c) => c.high));
  const pad = Math.max(16, (high - low) * 0.08);
  low -= pad; high += pad;
  const x = (v) => left + ((v - fromMsb * 128) / ((toMsb + 1) * 128 - fromMsb * 128)) * (W - left - right);
  const y = (v) => top + (1 - (v - low) / (high - low)) * (H - top - bottom);
  const title = `Rule ${bend.rule}: close up around the rest point 8192`;
  const picture = svg("svg", { viewBox: `0 0 ${W} ${H}`, width: W, height: H, role: "img", "aria-label": title, class: "bend-close-up" });
  picture.append(svg("title", {}, title));
  picture.append(svg("rect", { x: left, y: top, width: W - left - right, height: H - top - bottom, fill: "#f3f7fd", stroke: "#c9ced6" }));
  picture.append(svg("text", { x: left, y: 12, "font-size": 11 }, "close up: the rest point"));
  for (let msb = fromMsb; msb <= toMsb; ++msb) {
    const column = bend.columns[msb];
    if (column === null || column.low === null) continue;
    const y0 = y(column.high), y1 = y(column.low);
    picture.append(svg("rect", { x: x(msb * 128) + 0.5, y: y0 - 0.75, width: x(128) - x(0) - 1, height: Math.max(1.5, y1 - y0 + 1.5), fill: "#1f5fbf", "fill-opacity": 0.8 }));
  }
  picture.append(svg("line", { x1: left, x2: W - right, y1: y(BEND_REST), y2: y(BEND_REST), stroke: "#58606b", "stroke-dasharray": "4 3" }));
  picture.append(svg("line", { x1: x(BEND_REST), x2: x(BEND_REST), y1: top, y2: H - bottom, stroke: "#58606b", "stroke-dasharray": "4 3" }));
  picture.append(svg("text", { x: left - 4, y: y(BEND_REST) + 3, "text-anchor": "end", "font-size": 10 }, "8192"));
  if (Math.abs(y(rest.out) - y(BEND_REST)) > 10)
    picture.append(svg("text", { x: left - 4, y: y(rest.out) + 3, "text-anchor": "end", "font-size": 10, fill: "#8a4b00" }, String(rest.out)));
  for (const [t, anchor] of [[fromMsb * 128, "start"], [BEND_REST, "middle"], [(toMsb + 1) * 128 - 1, "end"]])
    picture.append(svg("text", { x: x(t), y: H - bottom + 14, "text-anchor": anchor, "font-size": 10 }, String(t)));
  picture.append(svg("text", { x: (left + W - right) / 2, y: H - 6, "text-anchor": "middle", "font-size": 11 }, "incoming bend"));
  picture.append(svg("circle", { cx: x(BEND_REST), cy: y(rest.out), r: 5, fill: "#e08a00", class: "bend-rest-close-up", "data-out": rest.out }));
  const steps = rest.out - BEND_REST;
  picture.append(svg("text", { x: x(BEND_REST) + 8, y: y(rest.out) + (steps >= 0 ? -8 : 14), "font-size": 10, fill: "#8a4b00", ...HALO },
    steps === 0 ? "rests at 8192" : `${signed(steps, 0)} steps`));
  return picture;
}

function bendWords(bend) {
  const isBend = bend.top === BEND_TOP;
  const words = [];
  for (const point of bend.points) {
    if (!point.caught) { words.push(`${point.name} ${point.in} is not caught (it passes unchanged)`); continue; }
    if (point.out === null) { words.push(`${point.name} ${point.in} gives a byte outside 0 to 127, no bend`); continue; }
    // A bend's points and a rest are named apart from their value; "value 127" is its own.
    const named = isBend ? `${point.name} ${point.in}` : point.rest ? `${point.name} (${point.in})` : point.name;
    let text = `${named} → ${point.out}`;
    if (point.rest && point.out !== BEND_REST) {
      const steps = point.out - BEND_REST;
      text += ` (the bend no longer rests at its centre: ${signed(steps, 0)} steps, ${signed(bendCents(steps, 2), 1)} cents at a ±2-semitone bend range, ${signed(bendCents(steps, 12), 1)} at ±12)`;
    }
    words.push(text);
  }
  if (!bend.points.some((p) => p.rest)) words.push(`a ${bend.type} has no rest: the bend stays where the last one put it`);
  if (bend.columns.some((c) => c !== null && c.spilled > 0)) words.push("red: incoming messages whose sent MSB or LSB lies outside 0 to 127");
  if (bend.columns.some((c) => c === null)) words.push(`grey ticks: incoming ${isBend ? "MSBs" : "values"} the rule does not catch`);
  if (isBend && bend.passThrough) words.push("field 7 is y, so the incoming bend follows, unchanged, and the receiver ends on it");
  const what = isBend ? "each blue bar: the 128 LSBs of one MSB; dashed: unchanged" : "each blue bar: one incoming value, over every controller or key the rule catches beside it";
  return `Rule ${bend.rule}, the bend sent for a ${bend.type} as one 14-bit value (MSB × 128 + LSB; ${what}): ` + words.join("; ") + ".";
}
