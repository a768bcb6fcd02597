// The views, as tabs that the arrow keys, Home and End move between.
function setupTabs() {
  const tabs = Array.from(document.querySelectorAll('[role="tab"]'));
  const select = (tab, focus) => {
    leaveSelection(tabs.filter((t) => t !== tab).map((t) => $(t.getAttribute("aria-controls"))));
    for (const t of tabs) {
      const chosen = t === tab;
      t.setAttribute("aria-selected", String(chosen));
      t.tabIndex = chosen ? 0 : -1;
      const view = $(t.getAttribute("aria-controls"));
      view.hidden = !chosen;
      // A hidden view stays laid out (style.css): out of the accessibility
      // tree as display: none would put it.
      view.setAttribute("aria-hidden", String(!chosen));
    }
    if (focus) tab.focus();
    if (tab.id === "tab-pictures") drawPictures();
    if (tab.id === "tab-pelwick") runPelwick();
  };
  for (const tab of tabs) if (tab.getAttribute("aria-selected") !== "true") $(tab.getAttribute("aria-controls")).setAttribute("aria-hidden", "true");
  tabs.forEach((tab, i) => {
    tab.addEventListener("click", () => select(tab, false));
    tab.addEventListener("keydown", (event) => {
      const step = { ArrowRight: 1, ArrowLeft: -1 }[event.key];
      if (step) select(tabs[(i + step + tabs.length) % tabs.length], true);
      if (event.key === "Home") select(tabs[0], true);
      if (event.key === "End") select(tabs[tabs.length - 1], true);
    });
  });
}

// A selection left inside a view that is skipped (a box's caret, once it had
// the focus) makes the browser lay that view out again at each change of the
// page: beside a box of a million lines, seconds a keystroke. A box keeps its
// own caret, and gets it back when it has the focus again.
function leaveSelection(views) {
  const selection = getSelection();
  if (selection.rangeCount && views.some((view) => view.contains(selection.anchorNode))) selection.removeAllRanges();
}
