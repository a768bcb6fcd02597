// The checker's analysis, off the page's thread: a worker runs the same
// script on its own engine instance, so that typing never waits for a
// verdict. While one is being worked out the page shows the last one, marked
// as out of date. At most one request is in the worker and one waits: a
// newer request replaces the waiting one, and a verdict overtaken by a newer
// request is dropped unseen.
const analysis = {
  worker: null, busy: false, waiting: null, latest: 0, drawn: 0,
  requests: 0,  // sent to be worked out, for the tests: dropped requests never are
  settled: [],  // [id, resolve] of refresh() promises
};

function startAnalysis(module, script) {
  try {
    const url = URL.createObjectURL(new Blob([script], { type: "text/javascript" }));
    const worker = new Worker(url);
    worker.onmessage = (event) => {
      if (event.data.up) { URL.revokeObjectURL(url); return; }
      analysisDone(event.data.id, event.data.report, event.data.error);
    };
    // A worker that cannot start (a browser that refuses blob: workers on a
    // page from disk): the page works the verdicts out itself, as before.
    worker.onerror = (event) => {
      event.preventDefault();
      analysis.worker = null;
      URL.revokeObjectURL(url);
      if (analysis.busy) { analysis.busy = false; analysis.waiting = analysis.waiting || analysis.inWorker; sendAnalysis(); }
    };
    worker.postMessage({ module });
    analysis.worker = worker;
  } catch (e) {
    analysis.worker = null;
  }
}

// A promise that settles when the verdict on these texts, given to pins that
// hold `pins`, or a newer one, is drawn.
function requestAnalysis(texts, pins) {
  const id = ++analysis.latest;
  analysis.waiting = { id, texts, pins };
  showAnalysisUpdating(true);
  const settled = new Promise((resolve) => analysis.settled.push([id, resolve]));
  sendAnalysis();
  return settled;
}

function sendAnalysis() {
  if (analysis.busy || !analysis.waiting) return;
  const job = analysis.waiting;
  analysis.waiting = null;
  analysis.busy = true;
  analysis.inWorker = job;
  analysis.requests += 1;
  if (analysis.worker) {
    analysis.worker.postMessage({ id: job.id, texts: job.texts, pins: job.pins });
    return;
  }
  setTimeout(() => {
    let report = null, error = "";
    try { report = Engine.check(job.texts, job.pins); } catch (e) { error = String(e); }
    analysisDone(job.id, report, error);
  }, 0);
}

function analysisDone(id, report, error) {
  analysis.busy = false;
  if (!analysis.waiting) {
    analysis.drawn = id;
    if (report) drawVerdict(report);
    else showNotice("The checker could not finish: " + error);
    showAnalysisUpdating(false);
    analysis.settled = analysis.settled.filter(([waitedFor, resolve]) => (waitedFor <= id ? (resolve(), false) : true));
  }
  sendAnalysis();
}

function showAnalysisUpdating(updating) {
  document.body.dataset.analysis = updating ? "updating" : "current";
}

// The worker's side: the module compiled by the page, an instance of its own,
// and one verdict at a time.
function workerMain() {
  let ready = null;
  self.onmessage = (event) => {
    const message = event.data;
    if (message.module) {
      ready = instantiateEngine(message.module).then((instance) => { engine = instance; });
      self.postMessage({ up: true });
      return;
    }
    ready.then(() => {
      let report = null, error = "";
      try { report = Engine.check(message.texts, message.pins); } catch (e) { error = String(e); }
      self.postMessage({ id: message.id, report, error });
    });
  };
}
