#!/usr/bin/env python3
"""Timings of the workbench page in headless chromium, for every benchmark
rule set: how long the page takes to open (until it answers, and until the
first verdict is drawn), and how long after a keystroke in the Rules view and
in the Pictures view the page answers (the text, the form, the plots: the
next painted frame) and the verdict is drawn (the worker's answer, painted).
Also a message list and a Pelwick setting typed, and inputs far past what the
module reads (a rule of 3.5 M characters, a list of 1.2 M messages, 100,000
pairs), and rules by example proposed for each list of
`benchmarks/by_example/` beside the heaviest rule set. Throughout, a long-task observer records the longest task on the
page's thread (tasks of 50 ms or more; "-" where there was none): while
opening, typing in each view, loading the set as a rules file and as a link
into the open page, and switching views (every switch, the first to each
view too). A benchmark, not a test:
it prints figures, with the targets beside them, and decides nothing.

Usage: keystroke_timings.py PAGE [--runs N] [--set NAME=FILE ...] [--only NAME ...]
[--examples-only] [--against OTHER_PAGE [--rounds N]]
(Debian's /usr/bin/python3, which has Selenium). A rules file given with
--set (one rule a line, as rulecheck reads it) joins the sets below; --only
keeps the sets whose names begin so.

With --against, only the verdicts: each set's keystroke verdict in the Rules
view and what the check itself took (in the worker, or on the page where the
last one was cheap), on PAGE and on OTHER_PAGE in turn, N rounds of --runs
keystrokes each, so that both are measured on the same machine at the same
moment; and OTHER_PAGE's medians as a share of PAGE's."""
import argparse
import os
import pathlib
import shutil
import statistics
import tempfile
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.chrome.service import Service

EVERYDAY_MS, ANY_SET_MS, OPEN_MS, TASK_MS = 20, 50, 150, 50

# Installed before the page's own script runs: every long task, from the start.
LONG_TASKS = """
window.__longTasks = [];
new PerformanceObserver((list) => {
  for (const entry of list.getEntries()) window.__longTasks.push(entry.duration);
}).observe({ type: 'longtask' });
"""
# The longest task since the last call, once the page has had a moment (ms)
# to finish what it began (a picture drawn in slices, a count of a long list,
# the browser's own work after a paste of megabytes).
LONGEST_TASK = """
const [wait, done] = arguments;
setTimeout(() => { const tasks = window.__longTasks; window.__longTasks = []; done(tasks.length ? Math.max(...tasks) : 0); }, wait);
"""

# name, everyday?, rules: the checker's benchmark sets (benchmarks/rule_sets),
# the same that scripts/instruction-budget counts; everyday_* and one_rule_*
# are everyday sets.
RULE_SETS = pathlib.Path(__file__).resolve().parent.parent / "rule_sets"


def read_rules(path):
    lines = pathlib.Path(path).read_text(encoding="utf-8").splitlines()
    return [line for line in lines if line.strip() and not line.lstrip().startswith("#")]


def benchmark_sets():
    sets = []
    for path in sorted(RULE_SETS.glob("*.rules")):
        everyday = path.stem.startswith(("everyday_", "one_rule_"))
        sets.append((path.stem, everyday, read_rules(path)))
    return sets


SETS = benchmark_sets()
OPENED_WITH = next(rules for name, _, rules in SETS if name == "everyday_ten")

READY = """
const done = arguments[0];
const wait = () => document.body.dataset.ready === 'true' && document.body.dataset.analysis === 'current'
  ? done([Number(document.body.dataset.readyAt), performance.now()]) : setTimeout(wait, 2);
wait();"""

# Typed into a rule: the next painted frame (the page answering), and the
# first frame painted after the verdict is drawn. A verdict drawn before the
# keystroke's own frame paints shows in that frame.
KEYSTROKE = """
const [id, text, done] = arguments;
const box = document.getElementById(id);
const start = performance.now();
let answered = null, verdict = null;
const finish = () => { if (answered !== null && verdict !== null) done([answered, verdict]); };
const painted = (set) => requestAnimationFrame(() => setTimeout(() => { set(performance.now() - start); finish(); }, 0));
const drawn = new MutationObserver(() => {
  if (document.body.dataset.analysis !== 'current') return;
  drawn.disconnect();
  painted((t) => { verdict = t; });
});
drawn.observe(document.body, { attributes: true, attributeFilter: ['data-analysis'] });
box.value = text;
box.dispatchEvent(new Event('input', { bubbles: true }));
painted((t) => { answered = t; });
"""

# What the last verdict's check took: in the worker, or on the page.
CHECK_COST = "return analysis.lastCost;"

# A box given a text in one input event (a paste), and its edit finished.
SET = """
const box = document.getElementById(arguments[0]);
box.value = arguments[1];
box.dispatchEvent(new Event('input', { bubbles: true }));
box.dispatchEvent(new Event('change', { bubbles: true }));
"""

# Pasted: into the box that has the focus, which a row scrolled to shows.
PASTE = """
document.getElementById(arguments[0]).focus();
""" + SET

# Typed into another view's box: the next painted frame.
TYPED = """
const [id, text, done] = arguments;
const box = document.getElementById(id);
const start = performance.now();
box.value = text;
box.dispatchEvent(new Event('input', { bubbles: true }));
requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
"""


# Rules by example: the pair lists (benchmarks/by_example), proposed beside
# this rule set in the pins.
BY_EXAMPLE = RULE_SETS.parent / "by_example"
EXAMPLES_BESIDE = "random_search_heavy"

# Pairs given in one input event: until the frame painted after the proposal
# is drawn (worked out in the worker).
PROPOSED = """
const [pairs, done] = arguments;
const box = document.getElementById('examples');
const start = performance.now();
const drawn = new MutationObserver(() => {
  if (document.body.dataset.examples !== 'drawn') return;
  drawn.disconnect();
  requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
});
drawn.observe(document.body, { attributes: true, attributeFilter: ['data-examples'] });
box.value = pairs;
box.dispatchEvent(new Event('input', { bubbles: true }));
"""
# The same proposal worked out on the page's own engine, as one task: what it
# would hold the page's thread for.
PROPOSED_ON_PAGE = """
const began = performance.now();
Engine.examples(arguments[0], pinTexts(), state.pins);
return performance.now() - began;
"""


def browser():
    options = Options()
    options.binary_location = shutil.which("chromium") or "/usr/bin/chromium"
    profile = tempfile.mkdtemp(prefix="workbench-bench-")
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 "--window-size=1280,1000"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    return webdriver.Chrome(service=Service(shutil.which("chromedriver") or "/usr/bin/chromedriver"), options=options), profile


def figure(times):
    return f"{statistics.median(times):6.1f} / {max(times):6.1f}"


def longest(tasks):
    worst = max(tasks)
    return f"{worst:6.0f}" if worst else "     -"


def compare_verdicts(driver, pages, sets, runs, rounds):
    """Each set's verdicts on the pages in turn, and the second's medians as
    a share of the first's."""
    print(f"keystroke verdicts in the Rules view, {rounds} rounds of {runs} on each page in turn; ms, median / slowest"
          f"; shares: the second's median over the first's"
          f"\n{'set':32} {'verdict':>15} {'against':>15} {'share':>6}   {'check':>15} {'against':>15} {'share':>6}")
    for name, _, rules in sets:
        verdicts, checks = [[], []], [[], []]
        texts = [rules[-1] + ",", rules[-1]]
        for _ in range(rounds):
            for which, page in enumerate(pages):
                driver.get("about:blank")
                driver.get(page + "#rules=" + urllib.parse.quote("\n".join(rules), safe=""))
                driver.execute_async_script(READY)
                for i in range(runs):
                    verdicts[which].append(driver.execute_async_script(KEYSTROKE, f"rule-{len(rules)}", texts[i % 2])[1])
                    checks[which].append(driver.execute_script(CHECK_COST))
        share = lambda times: statistics.median(times[1]) / statistics.median(times[0])
        print(f"{name[:32]:32} {figure(verdicts[0]):>15} {figure(verdicts[1]):>15} {share(verdicts):6.2f}   "
              f"{figure(checks[0]):>15} {figure(checks[1]):>15} {share(checks):6.2f}")


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--set", action="append", default=[], metavar="NAME=FILE")
    parser.add_argument("--only", action="append", default=[], metavar="NAME",
                        help="only the sets whose names begin so")
    parser.add_argument("--examples-only", action="store_true", help="only rules by example")
    parser.add_argument("--against", metavar="OTHER_PAGE", help="only the verdicts, on PAGE and OTHER_PAGE in turn")
    parser.add_argument("--rounds", type=int, default=4, help="with --against: turns on each page")
    args = parser.parse_args()
    sets = list(SETS)
    for given in args.set:
        name, file = given.split("=", 1)
        sets.append((name, False, read_rules(file)))
    if args.only:
        sets = [s for s in sets if s[0].startswith(tuple(args.only))]
    page = pathlib.Path(args.page).resolve().as_uri()
    driver, profile = browser()
    driver.set_script_timeout(120)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": LONG_TASKS})
    if args.against:
        try:
            compare_verdicts(driver, [page, pathlib.Path(args.against).resolve().as_uri()], sets, args.runs, args.rounds)
        finally:
            driver.quit()
            shutil.rmtree(profile, ignore_errors=True)
        return
    task = lambda wait=300: driver.execute_async_script(LONGEST_TASK, wait)
    def load_tasks(rules):
        """The longest task while the open page is given the rules as a rules
        file and then as a link (another set first, so that each changes them)."""
        tasks = []
        with tempfile.NamedTemporaryFile("w", suffix=".txt", delete=False, encoding="utf-8") as file:
            file.write("\n".join(rules) + "\n")
        try:
            for give in [lambda: driver.find_element("id", "load-file").send_keys(file.name),
                         lambda: driver.execute_script("location.hash = arguments[0]",
                                                       "#rules=" + urllib.parse.quote("\n".join(rules), safe=""))]:
                open_page(OPENED_WITH)
                task()
                give()  # read, checked in the worker and drawn within the second
                tasks.append(task(1000))
        finally:
            os.unlink(file.name)
        return tasks

    print(f"median / slowest of {args.runs} (opening: of 5), in ms; targets: a verdict within {ANY_SET_MS} ms "
          f"(everyday sets {EVERYDAY_MS} ms), the page open within {OPEN_MS} ms, no task of {TASK_MS} ms or more")

    def open_page(rules):
        driver.get("about:blank")
        driver.get(page + "#rules=" + urllib.parse.quote("\n".join(rules), safe=""))
        return driver.execute_async_script(READY)

    def propose(name, pairs):
        times, tasks = [], []
        for _ in range(args.runs):
            driver.execute_script(SET, "examples", "")
            task(0)
            times.append(driver.execute_async_script(PROPOSED, pairs))
            tasks.append(task())
        on_page = [driver.execute_script(PROPOSED_ON_PAGE, pairs) for _ in range(args.runs)]
        driver.execute_script(SET, "examples", "")
        print(f"{name[:46]:46} {figure(times):>15} {longest(tasks):>13} {figure(on_page):>20}")

    def by_example():
        beside = next(rules for name, _, rules in SETS if name == EXAMPLES_BESIDE)
        open_page(beside)
        print(f"\nrules by example beside {EXAMPLES_BESIDE:22} {'proposal drawn':>15} {'longest task':>13} "
              f"{'on the page instead':>20}")
        for path in sorted(BY_EXAMPLE.glob("*.pairs")):
            propose(path.stem, path.read_text(encoding="utf-8"))
        # Two free rows: the set is placed, and checked with the eight rules.
        open_page(beside[:8])
        propose("two keys moved, placed beside its first eight", "90 3C 64 -> 91 3D 64\n90 40 64 -> 91 41 64")

    try:
        if args.examples_only:
            by_example()
            return
        print(f"\n{'set':32} {'opens':>15} {'first verdict':>15} {'Rules: answer':>15} {'verdict':>15} "
              f"{'Pictures: answer':>17} {'verdict':>15}   longest task: {'open':>6} {'Rules':>6} {'Pict.':>6} {'load':>6} "
              f"{'views':>6}")
        views = ["messages", "pictures", "recipes", "pelwick", "rules"]
        for name, everyday, rules in sets:
            opened, open_tasks = [], []
            for _ in range(5):
                opened.append(open_page(rules))
                open_tasks.append(task())
            last = len(rules)
            # A keystroke that changes the last rule and one that changes it back.
            texts = [rules[-1] + ",", rules[-1]]
            row = [figure([o[0] for o in opened]), figure([o[1] for o in opened])]
            typing_tasks, switch_tasks = [], []
            for view in ["rules", "pictures"]:
                driver.find_element("id", f"tab-{view}").click()
                switch_tasks.append(task())  # the first switch to the Pictures view draws them all
                times = [driver.execute_async_script(KEYSTROKE, f"rule-{last}", texts[i % 2]) for i in range(args.runs)]
                typing_tasks.append(task())
                row += [figure([t[0] for t in times]), figure([t[1] for t in times])]
            for view in views * 2:
                driver.find_element("id", f"tab-{view}").click()
                switch_tasks.append(task())
            loading_tasks = load_tasks(rules)
            target = EVERYDAY_MS if everyday else ANY_SET_MS
            print(f"{name[:32]:32} {row[0]:>15} {row[1]:>15} {row[2]:>15} {row[3]:>15} {row[4]:>17} {row[5]:>15}"
                  f"   {longest(open_tasks):>19} {longest(typing_tasks[:1]):>6} {longest(typing_tasks[1:]):>6} "
                  f"{longest(loading_tasks):>6} {longest(switch_tasks):>6}   (target {target})")

        open_page(OPENED_WITH)
        others = [
            ("a message list typed (41 messages through ten rules)", "messages", "messages",
             ["90 3C 64\n80 3C 00\n" * 20 + f"B0 01 {v:02X}" for v in range(10)]),
            ("a Pelwick setting typed (4096 samples in blocks of 64, plot and list)", "pelwick", "pw-value-params",
             [f"{r} 0 1" for r in range(5, 15)]),
        ]
        print()
        for name, view, element, texts in others:
            driver.find_element("id", f"tab-{view}").click()
            task()
            times = [driver.execute_async_script(TYPED, element, texts[i % len(texts)]) for i in range(args.runs)]
            print(f"{name}: {figure(times)}, longest task {longest([task()])}")

        # Far past what the module reads: pasted, in one input event each (its
        # longest task: what the page and the browser do with it within 1.5 s),
        # then a rule of another row typed beside it.
        print()
        huge = [
            ("a rule of 3.5 M characters", "rules", "rule-9", "1,NoteOn," + "7" * 3_500_000),
            ("a list of 1.2 M messages", "messages", "messages", "90 3C 64\n" * 1_200_000),
            ("100,000 pairs by example", "rules", "examples", "90 3C 64 -> 90 3D 64\n" * 100_000),
        ]
        for name, view, element, text in huge:
            open_page(OPENED_WITH)
            driver.find_element("id", f"tab-{view}").click()
            task()
            driver.execute_script(PASTE, element, text)
            given = task(1500)
            driver.find_element("id", "tab-rules").click()
            # Typing into a rule is done in its box: the focus leaves the long one.
            driver.execute_script("document.getElementById('rule-1').focus();")
            task()
            times = [driver.execute_async_script(KEYSTROKE, "rule-1", [OPENED_WITH[0] + ",", OPENED_WITH[0]][i % 2])
                     for i in range(args.runs)]
            beside = task()
            print(f"{name}: given, longest task {longest([given])}; then a rule typed beside it: "
                  f"answer, verdict {figure([t[0] for t in times])}, {figure([t[1] for t in times])}, "
                  f"longest task {longest([beside])}")
        by_example()
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
