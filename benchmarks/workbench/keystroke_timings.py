#!/usr/bin/env python3
"""Timings of the workbench page in headless chromium: how long it takes to
get ready after opening, and how long after a keystroke the verdicts, the
pictures and the message results are drawn (the time from the input event to
the next painted frame). A benchmark, not a test: it prints figures and
decides nothing.

Usage: keystroke_timings.py PAGE [--runs N]   (Debian's /usr/bin/python3, which has Selenium)"""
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

# Ten rules that keep every analysis busy: splits, transposes with their
# Note Off rules, a rescaled velocity and an inverted controller.
TEN_RULES = [
    "1,NoteOn,*,59,*,*,n,2,*,*,*,*,*", "1,NoteOff,*,59,*,*,n,2,*,*,*,*,*",
    "1,NoteOn,60,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,60,*,*,*,n,3,*,*,*,*,*",
    "*,NoteOn,7,127,*,*,n,*,*,0,120,*,*", "*,NoteOff,7,127,*,*,n,*,*,0,120,*,*",
    "*,NoteOn,*,6,*,*,n,*,Discard,*,*,*,*", "*,NoteOff,*,6,*,*,n,*,Discard,*,*,*,*",
    "*,NoteOn,*,*,1,127,y,*,*,*,*,64,127", "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0",
]

# The heaviest set the analysis knows (benchmarks/rulecheck_benchmarks.cpp):
# every rule catches every message, sends notes on half of each channel's keys
# and ends them, so every message of every type is played.
HEAVIEST = ["*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>"] * 5 + ["*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>"] * 4

KEYSTROKE = """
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


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("page")
    parser.add_argument("--runs", type=int, default=20)
    args = parser.parse_args()
    page = pathlib.Path(args.page).resolve().as_uri()
    driver, profile = browser()
    try:
        ready = []
        for _ in range(5):
            driver.get("about:blank")
            driver.get(page + "#rules=" + urllib.parse.quote("\n".join(TEN_RULES), safe=""))
            driver.set_script_timeout(30)
            ready.append(driver.execute_async_script("""
                const done = arguments[0];
                const wait = () => document.body.dataset.ready === 'true'
                  ? done(performance.now()) : setTimeout(wait, 5);
                wait();"""))
        print(f"ready after opening, ten rules: median {statistics.median(ready):.0f} ms, max {max(ready):.0f} ms")

        def measure(view, element, texts):
            driver.find_element("id", f"tab-{view}").click()
            times = [driver.execute_async_script(KEYSTROKE, element, texts[i % len(texts)]) for i in range(args.runs)]
            return statistics.median(times), max(times)

        rule10 = [TEN_RULES[9].replace("127,0", f"127,{v}") for v in range(10)]
        messages = ["90 3C 64\n80 3C 00\n" * 20 + f"B0 01 {v:02X}" for v in range(10)]
        rows = [
            ("a rule typed, Rules view (ten verdicts and their marks)", "rules", "rule-10", rule10),
            ("a rule typed, Pictures view (rescaling plots, hang grid, rule map)", "pictures", "rule-10", rule10),
            ("a message list typed, Try messages view (41 messages through ten rules)", "messages", "messages", messages),
            ("a Pelwick setting typed (4096 samples in blocks of 64, plot and list)", "pelwick", "pw-value-params",
             [f"{r} 0 1" for r in range(5, 15)]),
        ]
        for name, view, element, texts in rows:
            if view == "pictures":
                # The rule is typed on the Rules view; the pictures redraw when they show.
                driver.find_element("id", "tab-pictures").click()
                times = []
                for i in range(args.runs):
                    times.append(driver.execute_async_script("""
                        const [text, done] = arguments;
                        const start = performance.now();
                        state.rules[9] = text; rows[9].text.value = text; refresh();
                        requestAnimationFrame(() => setTimeout(() => done(performance.now() - start), 0));""",
                        rule10[i % len(rule10)]))
                median, worst = statistics.median(times), max(times)
            else:
                median, worst = measure(view, element, texts)
            print(f"{name}: median {median:.1f} ms, max {worst:.1f} ms")

        driver.get("about:blank")
        driver.get(page + "#rules=" + urllib.parse.quote("\n".join(HEAVIEST), safe=""))
        driver.execute_async_script("""const done = arguments[0];
            const wait = () => document.body.dataset.ready === 'true' ? done() : setTimeout(wait, 5); wait();""")
        median, worst = measure("rules", "rule-10", [f"*,*,*,*,*,*,n,*,NoteOff,0,{h},*,*,<,>" for h in (63, 62)])
        print(f"a rule typed into the heaviest set the analysis knows: "
              f"median {median:.1f} ms, max {worst:.1f} ms")
    finally:
        driver.quit()
        shutil.rmtree(profile, ignore_errors=True)


if __name__ == "__main__":
    main()
