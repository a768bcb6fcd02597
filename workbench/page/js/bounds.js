// What the page hands the engine is bounded, whatever was typed, pasted or
// loaded: a keystroke costs the page as much as the ten rules the module
// reads, not as much as the boxes hold.

// A rule far longer than the module's 127 characters is no rule the module
// keeps (it clears it); what it does with such a text is told by its first
// characters, so the page reads at most these of it, and says so.
const RULE_READ_LIMIT = 1024;

// A list (messages, pairs) is read only as far as the engine reads it.
// Whitespace lines and lines starting with # are no items, as the engine
// skips them. Both walks below read each character once, and no further than
// their bound: no line, however long, is searched to its end.
function isBlank(c) { return c === 32 || (c >= 9 && c <= 13); }

// Where the list stops being read: after its `most`-th item line, or at the
// start of the line that would take it past `limit` characters. `items`: the
// item lines before `end`.
function listHead(text, most, limit) {
  let lineStart = 0, items = 0, fresh = true, item = false;
  const upTo = Math.min(text.length, limit);
  for (let i = 0; i < upTo; ++i) {
    const c = text.charCodeAt(i);
    if (c === 10) {
      if (item) ++items;
      lineStart = i + 1;
      fresh = true;
      item = false;
      if (items === most) return { end: lineStart, items };
    } else if (fresh && !isBlank(c)) {
      fresh = false;
      item = c !== 35;  // #
    }
  }
  if (upTo === text.length) return { end: text.length, items: items + (item ? 1 : 0) };
  return { end: lineStart, items };
}

// The item lines of text from `at` (a line's start), counted a slice of
// characters at a time, each slice in a task of its own: `done(count)` is
// called once, at the end. The first slice runs at once, so a list of up to
// a slice is counted before the caller returns. The returned function stops
// the count.
const COUNT_SLICE = 1 << 20;
function countItemLines(text, at, done) {
  let count = 0, timer = 0, fresh = true;
  const slice = () => {
    const until = Math.min(text.length, at + COUNT_SLICE);
    for (; at < until; ++at) {
      const c = text.charCodeAt(at);
      if (c === 10) fresh = true;
      else if (fresh && !isBlank(c)) {
        fresh = false;
        if (c !== 35) ++count;
      }
    }
    if (at < text.length) timer = setTimeout(slice, 0);
    else done(count);
  };
  slice();
  return () => clearTimeout(timer);
}
