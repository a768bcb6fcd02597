// The rules in the page's address and in the rules file. A link or a file is
// someone else's input: read as text only, and one that cannot be read
// changes nothing.
function rulesForSharing() {
  const texts = state.rules.slice();
  while (texts.length && texts[texts.length - 1] === "") texts.pop();
  return texts;
}

function writeFragment() {
  const texts = rulesForSharing();
  const fragment = texts.length ? "#rules=" + encodeURIComponent(texts.join("\n")) : "";
  const url = location.href.split("#")[0] + fragment;
  if (url !== location.href) history.replaceState(null, "", fragment || location.pathname + location.search);
}

// Ten rules are a few hundred characters; a link or a file far longer is no
// rules file, and is refused before anything reads it.
const RULES_TEXT_LIMIT = 65536;

// True when it loaded rules.
function readFragment() {
  const hash = location.hash;
  if (hash === "" || hash === "#") return false;
  if (!hash.startsWith("#rules=")) {
    showNotice("This link holds no rules the workbench can read (it should start with #rules=). Your rules are unchanged.");
    return false;
  }
  let text;
  try {
    text = decodeURIComponent(hash.slice("#rules=".length));
  } catch (e) {
    showNotice("The rules in this link are damaged (a broken %-escape). Your rules are unchanged.");
    return false;
  }
  if (text.length > RULES_TEXT_LIMIT) {
    showNotice(`This link holds ${text.length} characters, far too many for ten rules. Your rules are unchanged.`);
    return false;
  }
  return loadRules(Engine.readLink(text), "link");
}

function loadRules(file, source) {
  if (file.error) {
    showNotice(`The ${source} cannot be loaded: ${file.error}. Your rules are unchanged.`);
    return false;
  }
  showNotice("");
  setAllRules(file.rules);
  setStatus(`Rules loaded from the ${source}.`);
  return true;
}

function setupSharing() {
  $("copy-link").addEventListener("click", () => { writeFragment(); copyText(location.href, "Link copied"); });
  $("save-file").addEventListener("click", () => {
    // A rules file has no empty rule (rulecheck skips blank lines), so the
    // rules go one after another; the module does the same with them.
    const texts = state.rules.filter((t) => t !== "");
    const header = "# MIDITovrel rules, from the workbench: the k-th rule line is Rule k\n";
    const blob = new Blob([header + texts.map((t) => t + "\n").join("")], { type: "text/plain" });
    const link = el("a", { download: "rules.txt" });
    link.href = URL.createObjectURL(blob);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    const gaps = rulesForSharing().length !== texts.length;
    setStatus(`Saved ${texts.length} ${texts.length === 1 ? "rule" : "rules"} as rules.txt` +
      (gaps ? " (empty rows left out: the rules after them move up, and do the same)." : "."));
  });
  $("load-file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    if (!file) return;
    if (file.size > RULES_TEXT_LIMIT) {
      showNotice(`The file ${file.name} holds ${file.size} bytes, far too many for ten rules. Your rules are unchanged.`);
      event.target.value = "";
      return;
    }
    const reader = new FileReader();
    reader.onload = () => loadRules(Engine.readRules(String(reader.result)), `file ${file.name}`);
    reader.readAsText(file);
    event.target.value = "";
  });
  $("clear-rules").addEventListener("click", () => setAllRules([]));
  window.addEventListener("hashchange", () => {
    const ours = "#rules=" + encodeURIComponent(rulesForSharing().join("\n"));
    // A link that cannot be read leaves the rules, and the address then shows them again.
    if (location.hash !== ours && !readFragment()) writeFragment();
  });
}
