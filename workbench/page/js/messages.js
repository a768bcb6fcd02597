// Messages typed, pasted or played on the on-screen keyboard, and what the
// module sends for each.
function hex(n) { return n.toString(16).toUpperCase().padStart(2, "0"); }

function appendMessageLine(line) {
  const area = $("messages");
  area.value = area.value.replace(/\n*$/, "") + (area.value.trim() ? "\n" : "") + line;
  readMessageList();
}

// The list is read once, when it changes: the engine gets its first
// MAP_MOST messages (at most MAP_READ_LIMIT characters of them) at that and
// at every edit of the rules; the rest is only counted, in slices, for the
// notice of what was left out.
const MAP_MOST = 2000;  // as many as the engine maps
const MAP_READ_LIMIT = 1 << 18;
const messageList = { head: "", more: false, rest: null, stopCount: () => {} };
function readMessageList() {
  const text = $("messages").value;
  const head = listHead(text, MAP_MOST, MAP_READ_LIMIT);
  messageList.stopCount();
  messageList.head = text.slice(0, head.end);
  messageList.more = head.end < text.length;
  messageList.rest = messageList.more ? null : 0;
  if (messageList.more) {
    messageList.stopCount = countItemLines(text, head.end, (count) => { messageList.rest = count; showMapBound(); });
  }
  mapMessages();
}

// What the list holds past what is mapped.
let mappedCount = 0;
function showMapBound() {
  const bound = $("map-bound");
  const rest = messageList.rest;
  bound.hidden = rest === 0;
  bound.textContent = rest === 0 ? ""
    : rest === null ? `The list holds more than ${mappedCount} messages (the rest are being counted); only the first ${mappedCount} are mapped and shown.`
    : `The list holds ${mappedCount + rest} messages; only the first ${mappedCount} are mapped and shown.`;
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

let mappedRows = [];  // { key, row } of each message drawn
function messageRow(m) {
  return el("tr", { "data-text": m.text },
    el("td", { text: String(m.time) }),
    el("td", {}, el("span", { className: "bytes", text: m.in }), el("span", { className: "words", text: m.inWords })),
    sentCell(m.sent));
}

function mapMessages() {
  if (!engine) return;
  const result = Engine.map(pinTexts(), state.pins, messageList.head);
  mappedCount = result.shown;
  showMapBound();
  // Up to 2,000 rows: a row is built again only where what it shows changed,
  // a few hundred a job (slices.js), and all put in place at the end.
  const body = $("map-table").tBodies[0];
  const drawn = mappedRows;
  const next = new Array(result.messages.length);
  const jobs = inChunks(result.messages.map((m, i) => [m, i]), 250, ([m, i]) => {
    const key = JSON.stringify(m);
    next[i] = drawn[i] && drawn[i].key === key ? drawn[i] : { key, row: messageRow(m) };
  });
  jobs.push(() => {
    mappedRows = next;
    const rowsNow = next.map((r) => r.row);
    const current = Array.from(body.rows);
    if (current.length !== rowsNow.length || rowsNow.some((r, i) => current[i] !== r)) body.replaceChildren(...rowsNow);
  });
  drawInSlices("map-table", jobs);
  const error = $("map-error");
  error.textContent = result.error;
  error.hidden = !result.error;
}

const NOTE_NAMES = ["C", "C#", "D", "D#", "E", "F", "F#", "G", "G#", "A", "A#", "B"];
function setupMessages() {
  $("messages").addEventListener("input", readMessageList);
  $("msg-clear").addEventListener("click", () => { $("messages").value = ""; readMessageList(); });
  $("msg-add").addEventListener("click", () => {
    const type = parseInt($("msg-type").value, 16);
    const channel = Math.min(16, Math.max(1, Number($("msg-channel").value) || 1));
    const d1 = Math.min(127, Math.max(0, Number($("msg-data1").value) || 0));
    const d2 = Math.min(127, Math.max(0, Number($("msg-data2").value) || 0));
    const twoBytes = type === 0xC0 || type === 0xD0;
    const line = [type + channel - 1, d1].concat(twoBytes ? [] : [d2]).map(hex).join(" ");
    appendMessageLine(line);
    messagePlayed(line);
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
        const noteOn = [0x90 + channel, note, velocity].map(hex).join(" ");
        appendMessageLine(noteOn);
        appendMessageLine([0x80 + channel, note, 0].map(hex).join(" "));
        // A key is played as its Note On; its Note Off only ends it.
        messagePlayed(noteOn);
      });
      keyboard.append(key);
    }
  };
  octave.addEventListener("change", drawKeys);
  drawKeys();
  readMessageList();
}
