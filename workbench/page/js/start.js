// Starts the engine, then the views. The same script runs in the analysis
// worker, where it starts the worker's side instead.
function start() {
  const script = document.currentScript.textContent;
  const begun = performance.now();
  inflate(decodeBase64(WORKBENCH_WASM)).then((bytes) => WebAssembly.compile(bytes)).then((module) => {
    startAnalysis(module, script);
    return instantiateEngine(module);
  }).then((instance) => {
    engine = instance;
    buildRuleRows();
    const empty = Engine.rows([]);
    state.keywords = empty.keywords;
    state.newRule = empty.newRule;
    setupLearn();
    setupSharing();
    setupMessages();
    setupLiveMidi();
    setupRecording();
    // The views in tasks of their own: together with the engine's start and
    // the first rules they held the page's thread for over 50 ms.
    return nextTask();
  }).then(() => {
    setupPelwick();
    setupRecipes();
    setupRuleExamples();
    return nextTask();
  }).then(() => {
    // The views answer their tabs once each is set up.
    setupTabs();
    // Ready first: a link's rules then say they were loaded from it, and stay said.
    setStatus(`Ready (the modules loaded in ${Math.round(performance.now() - begun)} ms).`);
    if (!readFragment()) refresh();
    document.body.dataset.readyAt = String(performance.now());  // since the page began to load
    document.body.dataset.ready = "true";
  }).catch((error) => setStatus("The modules could not be loaded: " + error));
}

// Resolves in a later task, so that what follows lets the page paint and answer first.
function nextTask() { return new Promise((resolve) => setTimeout(resolve, 0)); }

if (IN_WORKER) workerMain();
else start();
