// Learn: a row listens, and the messages played (Web MIDI, the on-screen
// keyboard, or a message added by hand) fill in its catch fields, until the
// row stops listening. The engine writes the fields; this only passes each
// message on once, with what the engine learnt before it, so that a row
// listening for long costs no more a message than at first. Rules by example
// take played messages the same way.
const learning = { k: -1, base: "", learnt: "", heard: 0 };

function setupLearn() {
  rows.forEach((entry, k) => {
    entry.learn.addEventListener("click", () => (learning.k === k ? stopLearning() : startLearning(k)));
  });
}

function startLearning(k) {
  stopLearning();
  learning.k = k;
  learning.base = state.rules[k];
  learning.learnt = "";
  learning.heard = 0;
  rows[k].learn.textContent = "Stop learning";
  rows[k].learn.setAttribute("aria-pressed", "true");
  rows[k].row.classList.add("is-learning");
  showLearnt(k, "listening: play a message on your MIDI keyboard (Try messages, Use MIDI ports) or on the on-screen keyboard, " +
    "or add one there; its channel, type and first data byte fill in fields 1 to 6; later keys widen the range of notes, and " +
    "other controllers or programs get rows of their own.");
}

function stopLearning() {
  const k = learning.k;
  if (k < 0) return;
  learning.k = -1;
  rows[k].learn.textContent = "Learn";
  rows[k].learn.setAttribute("aria-pressed", "false");
  rows[k].row.classList.remove("is-learning");
  if (learning.heard === 0) showLearnt(k, "");
}

// What the row learnt, and a button for each run of controllers or programs
// played apart from its own: the same rule for them, in a free row.
function showLearnt(k, words, others = []) {
  const shown = rows[k].learnt;
  shown.replaceChildren(words ? `Rule ${k + 1} ${words}` : "");
  shown.hidden = !words;
  for (const other of others) {
    if (state.rules.includes(other.text)) continue;  // already put in a row
    const button = el("button", { type: "button", className: "learn-other", text: `Catch ${other.words} in a free row` });
    button.addEventListener("click", () => {
      const free = state.rules.findIndex((text, j) => text === "" && j !== k);
      if (free < 0) {
        setStatus(`No row is free for ${other.words}: clear one, then press the button again.`);
        return;
      }
      rows[free].text.value = other.text;
      setRule(free, other.text);
      button.remove();
      setStatus(`Rule ${free + 1} catches ${other.words}, as Rule ${k + 1} catches what it learnt.`);
    });
    shown.append(" ", button);
  }
}

// Every message the page is played, as hexadecimal bytes.
function messagePlayed(line) {
  if (typeof examplePlayed === "function") examplePlayed(line);
  if (learning.k < 0) return;
  const k = learning.k;
  const learnt = Engine.learn(learning.base, learning.learnt, line);
  learning.learnt = learnt.learnt;
  ++learning.heard;
  if (learnt.text !== state.rules[k]) {
    rows[k].text.value = learnt.text;
    setRule(k, learnt.text);
  }
  showLearnt(k, learnt.words ? learnt.words + "." : "", learnt.others);
}
