// Starts the engine, then the views.
function start() {
  const bytes = Uint8Array.from(atob(WORKBENCH_WASM), (c) => c.charCodeAt(0));
  const begun = performance.now();
  createWorkbenchEngine({ wasmBinary: bytes, print: () => {}, printErr: () => {} }).then((instance) => {
    engine = instance;
    setupTabs();
    buildRuleRows();
    setupSharing();
    setupMessages();
    setupLiveMidi();
    setupPelwick();
    setupRecipes();
    const empty = Engine.check([]);
    state.keywords = empty.keywords;
    state.newRule = empty.newRule;
    if (!readFragment()) refresh();
    setStatus(`Ready (the modules loaded in ${Math.round(performance.now() - begun)} ms).`);
    document.body.dataset.ready = "true";
  }, (error) => setStatus("The modules could not be loaded: " + error));
}

start();
