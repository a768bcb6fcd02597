// The rules in the page's address and in the rules file. A link or a file is
// someone else's input: read as text only, and one that cannot be read
// changes nothing.
// As the module's pins hold them: a link or a file with a NUL could not be read back.
function rulesForSharing() {
  const texts = pinTexts();
  while (texts.length && texts[texts.length - 1] === "") texts.pop();
  return texts;
}

function writeFragment() {
  // The texts are well formed (rule_rows.js), so encoding cannot throw; if a
  // browser refuses the address all the same, the rest of the page stays current.
  // (A browser may save the state of every form box with the address: the
  // long boxes are autocomplete="off", so that it does not copy them each time.)
  try {
    const texts = rulesForSharing();
    const fragment = texts.length ? "#rules=" + encodeURIComponent(texts.join("\n")) : "";
    const url = location.href.split("#")[0] + fragment;
    if (url !== location.href) history.replaceState(null, "", fragment || location.pathname + location.search);
  } catch (e) {
    setStatus("The page's address could not hold these rules: " + e.message);
  }
}

// A NUL ends a text where the module reads it: in a link or a file it would
// silently drop every rule after it. "" when there is none.
function whereNul(text) {
  const at = text.indexOf("\u0000");
  if (at < 0) return "";
  const before = text.slice(0, at).split("\n");
  return `line ${before.length}, column ${before[before.length - 1].length + 1}`;
}

// Ten rules are a few hundred characters; a link or a file far longer is no
// rules file, and is refused before anything reads it.
const RULES_TEXT_LIMIT = 65536;

// A link or file that cannot be read: the notice says why, and the status
// line no longer tells of an earlier load, as if these rules came from it.
function refuseRules(why) {
  showNotice(why);
  setStatus("");
}

// True when it loaded rules.
function readFragment() {
  const hash = location.hash;
  if (hash === "" || hash === "#") return false;
  if (!hash.startsWith("#rules=")) {
    refuseRules("This link holds no rules the workbench can read (it should start with #rules=). Your rules are unchanged.");
    return false;
  }
  let text;
  try {
    text = decodeURIComponent(hash.slice("#rules=".length));
  } catch (e) {
    refuseRules("The rules in this link are damaged (a broken %-escape). Your rules are unchanged.");
    return false;
  }
  if (text.length > RULES_TEXT_LIMIT) {
    refuseRules(`This link holds ${text.length} characters, far too many for ten rules. Your rules are unchanged.`);
    return false;
  }
  if (whereNul(text)) {
    refuseRules(`This link holds a NUL character (%00) at ${whereNul(text)}, which no rule can hold. Your rules are unchanged.`);
    return false;
  }
  return loadRules(Engine.readLink(text), "link");
}

function loadRules(file, source) {
  if (file.error) {
    refuseRules(`The ${source} cannot be loaded: ${file.error}. Your rules are unchanged.`);
    return false;
  }
  showNotice("");
  setAllRules(file.rules);
  setStatus(`Rules loaded from the ${source}.`);
  return true;
}

// A rules file's text: an empty row between rules is a "-" line (rulecheck
// reads it as an empty pin), so every rule keeps its pin's number.
function rulesFileText() {
  const header = "# MIDITovrel rules, from the workbench: the k-th rule line is Rule k; - is an empty rule\n";
  return header + rulesForSharing().map((t) => (t === "" ? "-" : t) + "\n").join("");
}

// A link and a file give every pin its text afresh: say which rows would then do otherwise.
function freshPinWords() {
  const owing = rowsWithHistory();
  if (owing.length === 0) return "";
  return ` ${owing.map((n) => "Rule " + n).join(", ")} ${owing.length === 1 ? "depends" : "depend"} on what ` +
    `${owing.length === 1 ? "its pin" : "their pins"} held before; opened from it, each pin starts cleared and does otherwise.`;
}

// A page opened from disk is a file on this computer: a link to it opens only
// where the same page file is, and its address tells the folder it is in. So
// the copied link is the page's file name and the rules, and no more.
function linkToCopy() {
  if (location.protocol !== "file:") return location.href;
  const name = location.pathname.split("/").pop() || "index.html";
  return name + location.hash;
}

function setupSharing() {
  const local = location.protocol === "file:";
  $("link-note").hidden = !local;
  $("copy-link").addEventListener("click", () => {
    writeFragment();
    copyText(linkToCopy(), local
      ? "Link copied, as the page's file name and the rules: it opens only where the same page file is, after that file's folder." + freshPinWords()
      : "Link copied." + freshPinWords());
  });
  $("copy-text").addEventListener("click", () => copyText(rulesFileText(),
    "The rules copied as text, in the rules file's form (rulecheck --file reads it)." + freshPinWords()));
  $("save-file").addEventListener("click", () => {
    const texts = rulesForSharing();
    const blob = new Blob([rulesFileText()], { type: "text/plain" });
    const link = el("a", { download: "rules.txt" });
    link.href = URL.createObjectURL(blob);
    document.body.append(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(link.href), 1000);
    const used = texts.filter((t) => t !== "").length;
    const gaps = texts.length - used;
    setStatus(`Saved ${used} ${used === 1 ? "rule" : "rules"} as rules.txt` +
      (gaps ? ` (${gaps === 1 ? "an empty row" : gaps + " empty rows"} kept as "-" lines, so every rule keeps its number).` : ".") +
      freshPinWords());
  });
  $("load-file").addEventListener("change", (event) => {
    const file = event.target.files[0];
    if (!file) return;
    if (file.size > RULES_TEXT_LIMIT) {
      refuseRules(`The file ${file.name} holds ${file.size} bytes, far too many for ten rules. Your rules are unchanged.`);
      event.target.value = "";
      return;
    }
    // Its bytes, decoded by the engine as rulecheck decodes a file, so that
    // the page takes, and refuses, the same files with the same reasons.
    const reader = new FileReader();
    reader.onload = () => loadRules(Engine.readRules(new Uint8Array(reader.result)), `file ${file.name}`);
    reader.readAsArrayBuffer(file);
    event.target.value = "";
  });
  $("clear-rules").addEventListener("click", () => setAllRules([]));
  window.addEventListener("hashchange", () => {
    const ours = "#rules=" + encodeURIComponent(rulesForSharing().join("\n"));
    // A link that cannot be read leaves the rules, and the address then shows them again.
    if (location.hash !== ours && !readFragment()) writeFragment();
  });
}
