// The checker's analysis, off the page's thread: a worker runs the same
// script on its own engine instance, so that typing never waits for a
// verdict. While one is being worked out the page shows the last one, marked
// as out of date. At most one request is in the worker and one waits: a
// newer request replaces the waiting one, and a verdict overtaken by a newer
// request is dropped unseen.
//
// A verdict as cheap as the last one was (a few milliseconds: most sets) is
// worked out on the page's own engine instead, right after the keystroke and
// before the page paints, so that it shows in the keystroke's own frame
// rather than a frame later. What the last verdict cost decides; a keystroke
// that makes the set dear is worked out once on the page and sends the next
// ones to the worker.
const INLINE_VERDICT_MS = 4;
const analysis = {
  worker: null, busy: false, waiting: null, latest: 0, drawn: 0, staleTimer: 0,
  lastCost: Infinity,  // ms the last verdict took; none yet: the first goes to the worker
  requests: 0,  // worked out, for the tests: overtaken requests never are
  inline: 0,    // of them, worked out on the page
  settled: [],  // [id, resolve] of refresh() promises
};

function startAnalysis(module, script) {
  try {
    const url = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
    const worker = new Worker(url);
    worker.onmessage = (event) => {
      if (event.data.up) { URL.revokeObjectURL(url); return; }
      if (event.data.recording) { recordingDone(event.data.recording, event.data.answer); return; }
      if (event.data.advice) { adviceDone(event.data.advice, event.data.answer); return; }
      if (event.data.examples) { proposalDone(event.data.examples, event.data.answer); return; }
      const began = performance.now();
      let report = null, error = event.data.error;
      try { if (!error) report = JSON.parse(event.data.report); } catch (e) { error = String(e); }
      analysisDone(event.data.id, report, error, event.data.cost + performance.now() - began);
    };
    // A worker that cannot start (a browser that refuses blob: workers on a
    // page from disk): the page works the verdicts out itself, as before.
    worker.onerror = (event) => {
      event.preventDefault();
      analysis.worker = null;
      URL.revokeObjectURL(url);
      if (analysis.busy) { analysis.busy = false; analysis.waiting = analysis.waiting || analysis.inWorker; sendAnalysis(); }
      adviceWorkerLost();
      examplesWorkerLost();
    };
    worker.postMessage({ module });
    analysis.worker = worker;
  } catch (e) {
    analysis.worker = null;
  }
}

// A promise that settles when the verdict on these texts, given to pins that
// hold `pins`, or a newer one, is drawn. `lengths`: the whole length of each
// text the page read only the first part of (0 for the others).
function requestAnalysis(texts, pins, lengths) {
  const id = ++analysis.latest;
  analysis.waiting = { id, texts, pins, lengths };
  showAnalysisUpdating(true);
  const settled = new Promise((resolve) => analysis.settled.push([id, resolve]));
  if (analysis.lastCost <= INLINE_VERDICT_MS) {
    // After the caller has drawn what follows the texts, before the paint.
    queueMicrotask(analyseOnPage);
  } else {
    sendAnalysis();
  }
  return settled;
}

// Rules changed wholesale (a file, a link, an advice applied, pairs written):
// what the last verdict cost tells nothing of the next, which goes to the
// worker, so that a dear set loaded never holds the page's thread.
function rulesReplaced() { analysis.lastCost = Infinity; }

function analyseOnPage() {
  const job = analysis.waiting;
  if (!job) return;
  analysis.waiting = null;
  analysis.requests += 1;
  analysis.inline += 1;
  const began = performance.now();
  let report = null, error = "";
  try { report = Engine.check(job.texts, job.pins, job.lengths); } catch (e) { error = String(e); }
  analysis.lastCost = performance.now() - began;
  drawAnalysis(job.id, report, error);
}

function sendAnalysis() {
  if (analysis.busy || !analysis.waiting) return;
  const job = analysis.waiting;
  analysis.waiting = null;
  analysis.busy = true;
  analysis.inWorker = job;
  analysis.requests += 1;
  if (analysis.worker) {
    analysis.worker.postMessage({ id: job.id, texts: job.texts, pins: job.pins, lengths: job.lengths });
    return;
  }
  setTimeout(() => {
    const began = performance.now();
    let report = null, error = "";
    try { report = Engine.check(job.texts, job.pins, job.lengths); } catch (e) { error = String(e); }
    analysisDone(job.id, report, error, performance.now() - began);
  }, 0);
}

function analysisDone(id, report, error, cost) {
  analysis.busy = false;
  // A verdict overtaken while it was worked out, by a newer request or by
  // one the page worked out itself, is dropped.
  if (!analysis.waiting && id > analysis.drawn) {
    analysis.lastCost = cost;
    drawAnalysis(id, report, error);
  }
  sendAnalysis();
}

function drawAnalysis(id, report, error) {
  analysis.drawn = id;
  if (report) drawVerdict(report);
  else showNotice("The checker could not finish: " + error);
  showAnalysisUpdating(false);
  analysis.settled = analysis.settled.filter(([waitedFor, resolve]) => (waitedFor <= id ? (resolve(), false) : true));
}

// data-analysis tells whether the verdict drawn is the newest (the tests and
// the benchmark wait on it); no style reads it. The dimming and the mark are
// a class set only once a verdict has been waited for a moment: a quick
// verdict then costs the page no restyling at all, and never flickers.
const STALE_AFTER_MS = 60;
function showAnalysisUpdating(updating) {
  document.body.dataset.analysis = updating ? "updating" : "current";
  clearTimeout(analysis.staleTimer);
  if (updating) analysis.staleTimer = setTimeout(() => document.body.classList.add("verdict-stale"), STALE_AFTER_MS);
  else document.body.classList.remove("verdict-stale");
}

// The worker's side: the module compiled by the page, an instance of its own,
// and one verdict at a time; a MIDI file mapped there too (recording.js), and
// a warning's advice (rule_rows.js) and rules by example (rule_examples.js).
function workerMain() {
  let ready = null;
  self.onmessage = (event) => {
    const message = event.data;
    if (message.module) {
      ready = instantiateEngine(message.module).then((instance) => { engine = instance; });
      self.postMessage({ up: true });
      return;
    }
    if (message.advice) {
      ready.then(() => {
        self.postMessage({ advice: message.advice, answer: adviceAnswer(message.texts, message.pins, message.rule, message.warning) });
      });
      return;
    }
    if (message.examples) {
      ready.then(() => {
        self.postMessage({ examples: message.examples, answer: examplesAnswer(message.pairs, message.texts, message.pins) });
      });
      return;
    }
    if (message.recording) {
      ready.then(() => {
        const answer = recordingAnswer(message.texts, message.bytes);
        self.postMessage({ recording: message.recording, answer }, answer.in ? [answer.in.buffer, answer.out.buffer, answer.play.buffer] : []);
      });
      return;
    }
    // The verdict as the engine's text: a string is copied across at once,
    // the object read from it would be copied piece by piece.
    ready.then(() => {
      const began = performance.now();
      let report = "", error = "";
      try { report = Engine.text.check(message.texts, message.pins, message.lengths); } catch (e) { error = String(e); }
      self.postMessage({ id: message.id, report, error, cost: performance.now() - began });
    });
  };
}
