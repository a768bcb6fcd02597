// Learn: a row listens, and the messages played (Web MIDI, the on-screen
// keyboard, or a message added by hand) fill in its catch fields, until the
// row stops listening. The engine writes the fields; this only passes the
// messages on. Rules by example take played messages the same way.
const learning = { k: -1, base: "", messages: [] };

function setupLearn() {
  rows.forEach((entry, k) => {
    entry.learn.addEventListener("click", () => (learning.k === k ? stopLearning() : startLearning(k)));
  });
}

function startLearning(k) {
  stopLearning();
  learning.k = k;
  learning.base = state.rules[k];
  learning.messages = [];
  rows[k].learn.textContent = "Stop learning";
  rows[k].learn.setAttribute("aria-pressed", "true");
  rows[k].row.classList.add("is-learning");
  showLearnt(k, "listening: play a message on your MIDI keyboard (Try messages, Use MIDI ports) or on the on-screen keyboard, " +
    "or add one there; its channel, type and first data byte fill in fields 1 to 6, and later ones widen the range.");
}

function stopLearning() {
  const k = learning.k;
  if (k < 0) return;
  learning.k = -1;
  rows[k].learn.textContent = "Learn";
  rows[k].learn.setAttribute("aria-pressed", "false");
  rows[k].row.classList.remove("is-learning");
  if (learning.messages.length === 0) showLearnt(k, "");
}

function showLearnt(k, words) {
  rows[k].learnt.textContent = words ? `Rule ${k + 1} ${words}` : "";
  rows[k].learnt.hidden = !words;
}

// Every message the page is played, as hexadecimal bytes.
function messagePlayed(line) {
  if (typeof examplePlayed === "function") examplePlayed(line);
  if (learning.k < 0) return;
  const k = learning.k;
  learning.messages.push(line);
  const learnt = Engine.learn(learning.base, learning.messages.join("\n"));
  if (learnt.text !== state.rules[k]) {
    rows[k].text.value = learnt.text;
    setRule(k, learnt.text);
  }
  showLearnt(k, learnt.words ? learnt.words + "." : "");
}
