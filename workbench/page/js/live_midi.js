// Web MIDI: the user's keyboard through the rules, live, and on to an output port.
const live = { access: null, input: null, output: null, count: 0 };

function onMidiMessage(event) {
  const data = Array.from(event.data);
  if (data.length === 0 || data[0] === 0xF0) return;  // system exclusive is no short message
  const line = data.slice(0, 3).map(hex).join(" ");
  messagePlayed(line);
  const result = Engine.map(pinTexts(), state.pins, line);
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
