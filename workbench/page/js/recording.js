// A MIDI file through the rules: opened with the button or dropped on the
// page, read as bytes and mapped in the analysis worker (a song's worth of
// notes never holds the page's thread), then drawn as two piano rolls on one
// time axis, what comes in above what goes out, a slice at a time.
const recording = { latest: 0, bytes: null, name: "", mapped: null, play: new Float64Array(0), player: null };
const ROLL_WIDTH = 960;
const ROLL_HEIGHT = 220;
const NOTES_A_JOB = 4000;
// One hue a channel, far apart for neighbouring channels; channel 1 blue,
// and no channel the red that marks a note that never ends.
function channelColour(channel) {
  const hue = (215 + (channel - 1) * 137) % 360;
  return `hsl(${hue < 20 || hue > 340 ? (hue + 40) % 360 : hue}, 70%, 42%)`;
}

function setupRecording() {
  $("recording-file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    event.target.value = "";
    if (file) openMidiFile(file);
  });
  $("recording-again").addEventListener("click", () => { if (recording.bytes) mapRecording(); });
  $("recording-download").addEventListener("click", downloadMapped);
  $("recording-play").addEventListener("click", () => (recording.player ? stopPlaying() : playMapped()));
  const carriesFiles = (event) => event.dataTransfer && Array.from(event.dataTransfer.types).includes("Files");
  document.addEventListener("dragover", (event) => { if (carriesFiles(event)) event.preventDefault(); });
  document.addEventListener("drop", (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    const file = event.dataTransfer.files[0];
    if (!file) return;
    if (!/\.(mid|midi|smf)$/i.test(file.name)) {
      showRecordingError(`${file.name}: only a MIDI file (.mid) can be dropped here.`);
      return;
    }
    $("tab-messages").click();
    openMidiFile(file);
  });
}

function openMidiFile(file) {
  file.arrayBuffer().then((buffer) => {
    recording.bytes = new Uint8Array(buffer);
    recording.name = file.name;
    mapRecording();
  });
}

// Only the newest file's answer is drawn.
function mapRecording() {
  const id = ++recording.latest;
  const texts = pinTexts();
  document.body.dataset.recording = "mapping";
  $("recording-status").textContent = `Mapping ${recording.name} through the rules…`;
  if (analysis.worker) {
    analysis.worker.postMessage({ recording: id, texts, bytes: recording.bytes.slice() });
    return;
  }
  setTimeout(() => recordingDone(id, recordingAnswer(texts, recording.bytes)), 0);
}

// The engine's answer with each roll's notes as one Float64Array of
// [start, end, channel, key] quadruples, and what an output plays as another:
// sent from the worker without copying.
function recordingAnswer(texts, bytes) {
  let answer;
  try { answer = Engine.recording(texts, bytes); } catch (e) { return { error: String(e) }; }
  if (answer.error) return answer;
  answer.in = Float64Array.from(answer.in.flat());
  answer.out = Float64Array.from(answer.out.flat());
  // [seconds, status, data 1, data 2 or -1 for a message of two bytes]
  answer.play = Float64Array.from(answer.play.flatMap((m) => (m.length === 3 ? [...m, -1] : m)));
  return answer;
}

function recordingDone(id, answer) {
  if (id !== recording.latest) return;
  document.body.dataset.recording = "drawn";
  if (answer.error) {
    showRecordingError(`${recording.name} is refused: ${answer.error}`);
    return;
  }
  $("recording-error").hidden = true;
  $("recording-status").textContent = `${recording.name}: ${answer.in.length / 4} notes in, ${answer.out.length / 4} out, ${answer.seconds.toFixed(1)} s.`;
  $("recording-notes").textContent = answer.notes.join("\n");
  $("recording-notes").hidden = answer.notes.length === 0;
  $("recording-summary").textContent = answer.summary;
  recording.mapped = answer.mapped;
  stopPlaying();
  recording.play = answer.play;
  $("recording-result").hidden = false;
  drawRolls(answer);
}

function showRecordingError(text) {
  document.body.dataset.recording = "drawn";
  $("recording-status").textContent = "";
  $("recording-error").textContent = text;
  $("recording-error").hidden = false;
  $("recording-result").hidden = true;
  recording.mapped = null;
  stopPlaying();
  recording.play = new Float64Array(0);
}

// Both rolls share the time axis and the span of keys, so that a note moved
// shows where it went.
function drawRolls(answer) {
  let low = 127, high = 0;
  for (const notes of [answer.in, answer.out]) {
    for (let at = 3; at < notes.length; at += 4) { low = Math.min(low, notes[at]); high = Math.max(high, notes[at]); }
  }
  if (low > high) { low = 60; high = 72; }
  const seconds = answer.seconds > 0 ? answer.seconds : 1;
  const jobs = [];
  for (const [id, notes] of [["roll-in", answer.in], ["roll-out", answer.out]]) {
    const canvas = $(id);
    const context = canvas.getContext("2d");
    const x = (time) => (time / seconds) * (ROLL_WIDTH - 1);
    const rowHeight = ROLL_HEIGHT / (high - low + 1);
    const y = (key) => (high - key) * rowHeight;
    jobs.push(() => {
      context.clearRect(0, 0, canvas.width, canvas.height);
      context.fillStyle = "#f7f7f7";
      context.fillRect(0, 0, canvas.width, canvas.height);
      drawTimeAxis(context, seconds, false);
      canvas.dataset.notes = String(notes.length / 4);
      canvas.dataset.hanging = "0";
    });
    for (let first = 0; first < notes.length; first += NOTES_A_JOB * 4) {
      jobs.push(() => {
        let hanging = 0;
        for (let at = first; at < Math.min(notes.length, first + NOTES_A_JOB * 4); at += 4) {
          const [start, end, channel, key] = [notes[at], notes[at + 1], notes[at + 2], notes[at + 3]];
          context.fillStyle = channelColour(channel);
          const left = x(start);
          if (end < 0) {
            // A note that never ends: it sounds to the end, and a red mark
            // where it starts.
            hanging += 1;
            context.globalAlpha = 0.35;
            context.fillRect(left, y(key), ROLL_WIDTH - left, Math.max(rowHeight, 1));
            context.globalAlpha = 1;
            context.fillStyle = "#d00000";
            const top = Math.max(0, y(key) - 5), bottom = Math.min(ROLL_HEIGHT, y(key) + rowHeight + 5);
            context.beginPath();
            context.moveTo(left, top);
            context.lineTo(left + 9, (top + bottom) / 2);
            context.lineTo(left, bottom);
            context.fill();
          } else {
            context.fillRect(left, y(key), Math.max(x(end) - left, 1), Math.max(rowHeight, 1));
          }
        }
        canvas.dataset.hanging = String(Number(canvas.dataset.hanging) + hanging);
      });
    }
  }
  // The times last, over the notes.
  for (const id of ["roll-in", "roll-out"]) jobs.push(() => drawTimeAxis($(id).getContext("2d"), seconds, true));
  drawInSlices("recording", jobs);
  drawLegend(answer);
}

// A line (or its time in seconds) at steps of 1, 2 or 5 times a power of ten,
// some eight across the roll.
function drawTimeAxis(context, seconds, labels) {
  const rough = seconds / 8;
  const power = Math.pow(10, Math.floor(Math.log10(rough)));
  const step = [1, 2, 5, 10].map((m) => m * power).find((s) => s >= rough);
  if (!labels) {
    context.fillStyle = "#ddd";
    for (let time = 0; time <= seconds; time += step) context.fillRect((time / seconds) * (ROLL_WIDTH - 1), 0, 1, ROLL_HEIGHT);
    return;
  }
  context.fillStyle = "#333";
  context.font = "11px sans-serif";
  for (let time = 0; time <= seconds; time += step) context.fillText(`${Number(time.toPrecision(6))} s`, (time / seconds) * (ROLL_WIDTH - 1) + 2, ROLL_HEIGHT - 3);
}

function drawLegend(answer) {
  const used = new Set();
  for (const notes of [answer.in, answer.out]) for (let at = 2; at < notes.length; at += 4) used.add(notes[at]);
  const legend = $("roll-legend");
  legend.replaceChildren(...Array.from(used).sort((a, b) => a - b).map((channel) => {
    // Set through the style object: the page's policy allows no style attribute.
    const key = el("span", { className: "channel-key", text: `■ channel ${channel}` });
    key.style.color = channelColour(channel);
    return key;
  }));
}

function downloadMapped() {
  if (!recording.mapped) return;
  const blob = new Blob([decodeBase64(recording.mapped)], { type: "audio/midi" });
  const link = el("a", { download: "mapped.mid" });
  link.href = URL.createObjectURL(blob);
  document.body.append(link);
  link.click();
  link.remove();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

// Play-through to the Web MIDI output chosen above, at the file's tempo: the
// output is handed each message with its time a little ahead (the port keeps
// the time), a slice every PLAY_TICK_MS, so that no task holds the page and
// stopping sends nothing more than what is already handed over.
const PLAY_AHEAD_MS = 400;
const PLAY_TICK_MS = 100;
function playMapped() {
  if (!live.output) {
    $("recording-play-status").textContent = "Choose an output port first (Use MIDI ports, above).";
    return;
  }
  const output = live.output;
  const play = recording.play;
  const began = performance.now() + 50;
  let next = 0;
  const tick = () => {
    const until = performance.now() - began + PLAY_AHEAD_MS;
    try {
      for (; next < play.length && play[next] * 1000 <= until; next += 4) {
        const message = play[next + 3] < 0 ? [play[next + 1], play[next + 2]] : [play[next + 1], play[next + 2], play[next + 3]];
        output.send(message, began + play[next] * 1000);
      }
    } catch (e) {
      $("recording-play-status").textContent = "The output refused a message: " + e.message;
      stopPlaying();
      return;
    }
    document.body.dataset.played = String(next / 4);
    if (next >= play.length) { recording.player = null; $("recording-play").textContent = "Play to the MIDI output"; return; }
    recording.player = setTimeout(tick, PLAY_TICK_MS);
  };
  recording.output = output;
  $("recording-play").textContent = "Stop";
  $("recording-play-status").textContent = `Playing to ${output.name || output.id}.`;
  tick();
}

// Stopped: what is waiting in the port is dropped where the browser can, and
// every channel is told All Notes Off, so that nothing is left sounding.
function stopPlaying() {
  if (!recording.player) return;
  clearTimeout(recording.player);
  recording.player = null;
  $("recording-play").textContent = "Play to the MIDI output";
  const output = recording.output;
  try {
    if (output.clear) output.clear();
    for (let channel = 0; channel < 16; ++channel) output.send([0xB0 | channel, 123, 0]);
  } catch (e) { /* a port that went away has nothing left to sound */ }
  $("recording-play-status").textContent = "Stopped.";
}
