#!/usr/bin/env python3
"""Timings of the workbench page in headless chromium, for every benchmark
rule set: how long the page takes to open (until it answers, and until the
first verdict is drawn), and how long after a keystroke in the Rules view and
in the Pictures view the page answers (the text, the form, the plots: the
next painted frame) and the verdict is drawn (the worker's answer, painted).
Also a message list and a Pelwick setting typed. A benchmark, not a test: it
prints figures, with the targets beside them, and decides nothing.

Usage: keystroke_timings.py PAGE [--runs N] [--set NAME=FILE ...]
(Debian's /usr/bin/python3, which has Selenium). A rules file given with
--set (one rule a line, as rulecheck reads it) joins the sets below."""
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

EVERYDAY_MS, ANY_SET_MS, OPEN_MS = 20, 50, 150

# name, everyday?, rules (the benchmark sets of benchmarks/rulecheck_benchmarks.cpp and the README's)
SETS = [
    ("one rule that neither catches nor sends a note", True, ["*,Ctrl,1,1,0,127,n,*,*,*,*,127,0"]),
    ("splits, transposes with their Note Off rules, a rescaled velocity", True, [
        "1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
        "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*",
        "*,NoteOn,7,127,*,*,n,*,*,0,120,*,*", "*,NoteOff,7,127,*,*,n,*,*,0,120,*,*",
        "*,NoteOn,*,6,*,*,n,*,Discard,*,*,*,*", "*,NoteOff,*,6,*,*,n,*,Discard,*,*,*,*",
        "*,NoteOn,*,*,1,127,y,*,*,*,*,64,127", "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0"]),
    ("everyday: a split with velocity layers, controllers, programs", True, [
        "1,NoteOn,*,59,1,127,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
        "1,NoteOn,60,*,101,127,n,4,*,*,*,*,*", "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*",
        "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*", "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0",
        "*,Ctrl,64,64,64,127,n,*,NoteOn,36,36,100,100", "*,ProgChg,1,8,*,*,y,*,NoteOn,36,43,100,100",
        "*,ProgChg,1,8,*,*,n,*,NoteOff,36,43,0,0", "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<"]),
    ("everything sounds", False, ["*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>"] * 10),
    ("everything ended", False, ["*,*,*,*,*,*,y,*,NoteOn,*,*,*,*,<,>"] * 5 +
     ["*,*,*,*,*,*,y,*,NoteOff,*,*,*,*,<,>"] * 4 + ["*,*,*,*,*,*,n,*,NoteOff,*,*,*,*,<,>"]),
    ("half the keys ended", False, ["*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>"] * 5 +
     ["*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>"] * 4 + ["*,*,*,*,*,*,n,*,NoteOff,0,63,*,*,<,>"]),
    ("a random search's heavy ten", False, [
        "*,*,*,*,*,*,y,14,NoteOn,24,2,*,106,<,>", "*,*,*,*,*,*,y,2,*,*,127,126,*,<",
        "*,Ctrl,28,95,22,117,n,6,*,56,13,*,*,>", "*,NoteOff,0,36,*,*,n,11,*,28,121,*,*",
        "15,*,*,*,*,*,y,*,NoteOn,*,*,*,73,>", "*,*,*,*,*,*,y,15,NoteOff,*,34,58,127",
        "*,NoteOn,16,112,24,103,y,6,NoteOn,*,23,*,103,>", "*,*,*,*,19,109,y,1,*,61,*,71,*,<,>",
        "*,*,*,*,*,*,n,3,NoteOn,*,44,36,*,<,>", "*,*,45,67,*,*,n,*,NoteOff,6,*,*,*,<"]),
]

READY = """
const done = arguments[0];
const wait = () => document.body.dataset.ready === 'true' && document.body.dataset.analysis === 'current'
  ? done([Number(document.body.dataset.readyAt), performance.now()]) : setTimeout(wait, 2);
wait();"""

# Typed into a rule: the next painted frame (the page answering), then the
# verdict drawn and painted.
KEYSTROKE = """
const [id, text, done] = arguments;
const box = document.getElementById(id);
const start = performance.now();
let answered = null;
box.value = text;
box.dispatchEvent(new Event('input', { bubbles: true }));
requestAnimationFrame(() => setTimeout(() => { answered = performance.now() - start; }, 0));
const verdict = () => {
  if (document.body.dataset.analysis !== 'current' || answered === null) { setTimeout(verdict, 1); return; }
  requestAnimationFrame(() => setTimeout(() => done([answered, performance.now() - start]), 0));
};
verdict();
"""

# Typed into another view's box: the next painted frame.
TYPED = """
const [id, text, done] = arguments;
const box = document.getElementById(id);
const start = performance.now();
box.value = text;
box.dispatchEvent(new Event('input', { bubbles: true }));
requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--runs", type=int, default=20)
    parser.add_argument("--set", action="append", default=[], metavar="NAME=FILE")
    args = parser.parse_args()
    sets = list(SETS)
    for given in args.set:
        name, file = given.split("=", 1)
        lines = [line.rstrip("\r\n") for line in pathlib.Path(file).read_text(encoding="utf-8").splitlines()]
        sets.append((name, False, [line for line in lines if line.strip() and not line.lstrip().startswith("#")]))
    page = pathlib.Path(args.page).resolve().as_uri()
    driver, profile = browser()
    driver.set_script_timeout(60)
    print(f"median / slowest of {args.runs} (opening: of 5), in ms; targets: a verdict within {ANY_SET_MS} ms "
          f"(everyday sets {EVERYDAY_MS} ms), the page open within {OPEN_MS} ms")

    def open_page(rules):
        driver.get("about:blank")
        driver.get(page + "#rules=" + urllib.parse.quote("\n".join(rules), safe=""))
        return driver.execute_async_script(READY)

    try:
        print(f"\n{'set':66} {'opens':>15} {'first verdict':>15} {'Rules: answer':>15} {'verdict':>15} "
              f"{'Pictures: answer':>17} {'verdict':>15}")
        for name, everyday, rules in sets:
            opened = [open_page(rules) for _ in range(5)]
            last = len(rules)
            # A keystroke that changes the last rule and one that changes it back.
            texts = [rules[-1] + ",", rules[-1]]
            row = [figure([o[0] for o in opened]), figure([o[1] for o in opened])]
            for view in ["rules", "pictures"]:
                driver.find_element("id", f"tab-{view}").click()
                times = [driver.execute_async_script(KEYSTROKE, f"rule-{last}", texts[i % 2]) for i in range(args.runs)]
                row += [figure([t[0] for t in times]), figure([t[1] for t in times])]
            target = EVERYDAY_MS if everyday else ANY_SET_MS
            print(f"{name[:66]:66} {row[0]:>15} {row[1]:>15} {row[2]:>15} {row[3]:>15} {row[4]:>17} {row[5]:>15}"
                  f"   (target {target})")

        open_page(SETS[1][2])
        others = [
            ("a message list typed (41 messages through ten rules)", "messages", "messages",
             ["90 3C 64\n80 3C 00\n" * 20 + f"B0 01 {v:02X}" for v in range(10)]),
            ("a Pelwick setting typed (4096 samples in blocks of 64, plot and list)", "pelwick", "pw-value-params",
             [f"{r} 0 1" for r in range(5, 15)]),
        ]
        print()
        for name, view, element, texts in others:
            driver.find_element("id", f"tab-{view}").click()
            times = [driver.execute_async_script(TYPED, element, texts[i % len(texts)]) for i in range(args.runs)]
            print(f"{name}: {figure(times)}")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
