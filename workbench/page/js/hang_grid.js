// The grid of 16 channels x 128 notes where a note the module sends would
// hang, from the checker's analysis, with the same findings in words.
const TROUBLE_COLOURS = {
  "a Note Off does not end it": "#b3261e",
  "started by a message that is no Note On, and never ended": "#7b1fa2",
  "a Note Off makes it sound": "#e08a00",
};

function drawHangGrid(report) {
  const box = $("hang-grid");
  const hanging = report.hanging;
  if (!changedSince("hang-grid", hanging)) return;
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
  // The cells a few hundred a job (every note of every channel can hang), off
  // the page; the grid shows them once all are drawn.
  const cellOf = (h) => {
    const rect = svg("rect", { x: left + h.note * cell, y: top + (h.channel - 1) * rowH + 1, width: cell - 1, height: rowH - 2,
      fill: TROUBLE_COLOURS[h.trouble] || "#b3261e", "data-channel": h.channel, "data-note": h.note, class: "hang" });
    rect.append(svg("title", {}, `channel ${h.channel}, note ${h.note}: ${h.trouble} (Rule ${h.rule}${h.field ? ", field " + h.field : ""}); ${h.example}` + (h.ending ? `; ${h.ending}` : "")));
    picture.append(rect);
  };
  drawInSlices("hang-grid", inChunks(hanging, 256, cellOf).concat([() => showHangGrid(box, picture, hanging, title)]));
}

function showHangGrid(box, picture, hanging, title) {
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
