#!/usr/bin/env python3
"""The workbench page in a real browser: Debian's chromium, headless, driven by
Selenium, opening the page from disk (file://) under its own
Content-Security-Policy. What the page shows is compared with what the native
tools print for the same input: rulecheck --map for rules and messages, sehost
for Pelwick's demo scenario. A screenshot of each view lands in the folder
WORKBENCH_SCREENSHOTS for a person to look at.

Settings (environment): WORKBENCH_PAGE, the page; WORKBENCH_TOOLS, the folder
of the native rulecheck and sehost; WORKBENCH_SCENARIOS, the scenarios folder;
CHROMIUM and CHROMEDRIVER, when not on PATH."""
import base64
import math
import os
import pathlib
import re
import shutil
import struct
import subprocess
import tempfile
import time
import unittest
import urllib.parse

from selenium import webdriver
from selenium.webdriver.chrome.options import Options
from selenium.webdriver.common.action_chains import ActionChains
from selenium.webdriver.chrome.service import Service
from selenium.webdriver.common.by import By
from selenium.webdriver.common.keys import Keys
from selenium.webdriver.support.ui import Select

PAGE = pathlib.Path(os.environ["WORKBENCH_PAGE"]).resolve()
TOOLS = pathlib.Path(os.environ["WORKBENCH_TOOLS"])
SCENARIOS = pathlib.Path(os.environ["WORKBENCH_SCENARIOS"])
SHOTS = pathlib.Path(os.environ.get("WORKBENCH_SCREENSHOTS", "screenshots"))

# Stands in for the browser's Web MIDI: one input that the test plays, one
# output that records what it is sent. Installed before the page's own script.
STAND_IN_MIDI = """
(() => {
  const listeners = [];
  const input = { id: "in-1", name: "Stand-in keyboard", type: "input", onmidimessage: null };
  const output = { id: "out-1", name: "Stand-in synth", type: "output", sent: [],
                   send(data) { this.sent.push(Array.from(data)); } };
  window.__standInMidi = {
    input, output,
    play(bytes) { if (input.onmidimessage) input.onmidimessage({ data: new Uint8Array(bytes) }); },
  };
  navigator.requestMIDIAccess = () => Promise.resolve({
    inputs: new Map([[input.id, input]]), outputs: new Map([[output.id, output]]), onstatechange: null,
  });
})();
"""


def find_program(setting, names):
    if os.environ.get(setting):
        return os.environ[setting]
    for name in names:
        found = shutil.which(name)
        if found:
            return found
    raise unittest.SkipTest(f"no {names[0]} (set {setting})")


def start_browser(width=1280, height=1000):
    options = Options()
    options.binary_location = find_program("CHROMIUM", ["chromium", "chromium-browser"])
    profile = tempfile.mkdtemp(prefix="workbench-chromium-")
    for flag in ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
                 "--disable-component-update", "--disable-sync", f"--user-data-dir={profile}",
                 f"--window-size={width},{height}"]:
        options.add_argument(flag)
    if os.geteuid() == 0:
        options.add_argument("--no-sandbox")
    options.set_capability("goog:loggingPrefs", {"browser": "ALL"})
    driver = webdriver.Chrome(service=Service(find_program("CHROMEDRIVER", ["chromedriver"])), options=options)
    driver.execute_cdp_cmd("Page.addScriptToEvaluateOnNewDocument", {"source": STAND_IN_MIDI})
    driver.profile_dir = profile
    return driver


def rules_link(texts):
    return PAGE.as_uri() + "#rules=" + urllib.parse.quote("\n".join(texts), safe="")


def rulecheck_map(texts, messages):
    """The lines that rulecheck --map prints for each message (its bytes; the
    lines of words below each are left out)."""
    with tempfile.TemporaryDirectory() as folder:
        rules = pathlib.Path(folder, "rules.txt")
        rules.write_text("".join(t + "\n" for t in texts))
        listed = pathlib.Path(folder, "messages.txt")
        listed.write_text(messages)
        run = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(rules), "--map", str(listed)],
                             capture_output=True, text=True, check=False)
    assert run.returncode in (0, 1), run.stderr
    out = run.stdout.splitlines()
    return [line for line in out[out.index("mapping:") + 1:] if not line.startswith(" ")]


class WorkbenchPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        SHOTS.mkdir(parents=True, exist_ok=True)
        cls.driver = start_browser()

    @classmethod
    def tearDownClass(cls):
        cls.driver.quit()
        shutil.rmtree(cls.driver.profile_dir, ignore_errors=True)

    def open(self, url=None):
        self.driver.get("about:blank")
        self.driver.get_log("browser")  # what earlier pages logged
        self.driver.get(url or PAGE.as_uri())
        for _ in range(100):
            if self.driver.execute_script("return document.body && document.body.dataset.ready") == "true":
                self.settle()
                return
            time.sleep(0.05)
        self.fail("the page did not start: " + self.driver.find_element(By.ID, "status").text)

    def settle(self):
        """Until the verdict on the rules as they now are is drawn, the
        pictures and the message table (drawn a slice at a time), and the
        rules by example (worked out in the worker)."""
        for _ in range(600):
            if self.driver.execute_script(
                    "return document.body.dataset.analysis === 'current' && document.body.dataset.drawing !== 'true'"
                    " && document.body.dataset.examples !== 'working'"):
                return
            time.sleep(0.02)
        self.fail("the verdict never came")

    def by_id(self, name):
        return self.driver.find_element(By.ID, name)

    def view(self, tab):
        self.by_id(f"tab-{tab}").click()
        self.settle()

    def shot(self, name):
        """The whole page, not only what the window shows: seen in a window as
        tall as the page, as one scrolling down it sees each part (the page
        draws what lies far below the window only as it comes near)."""
        driver = self.driver
        driver.execute_script("window.scrollTo(0, 0)")
        width, height = driver.execute_script(
            "return [document.documentElement.clientWidth, document.documentElement.scrollHeight]")
        driver.execute_cdp_cmd("Emulation.setDeviceMetricsOverride",
                               {"width": width, "height": height, "deviceScaleFactor": 1, "mobile": False})
        try:
            driver.execute_async_script("requestAnimationFrame(() => requestAnimationFrame(arguments[0]))")
            picture = driver.execute_cdp_cmd("Page.captureScreenshot", {"format": "png", "captureBeyondViewport": True})
        finally:
            driver.execute_cdp_cmd("Emulation.clearDeviceMetricsOverride", {})
        (SHOTS / f"{name}.png").write_bytes(base64.b64decode(picture["data"]))

    def type_rule(self, number, text):
        box = self.by_id(f"rule-{number}")
        box.clear()
        box.send_keys(text)
        self.settle()

    def set_rule(self, number, text):
        """As typed, in one input event: for texts that keys cannot type. A lone
        surrogate cannot travel to the browser, so <lone> stands for U+D800."""
        self.driver.execute_script(
            "const b = document.getElementById(arguments[0]); b.value = arguments[1].replace('<lone>', String.fromCharCode(0xD800));"
            "b.dispatchEvent(new Event('input', { bubbles: true }))", f"rule-{number}", text)
        self.settle()

    def warned_fields(self, number):
        form = [int(e.get_attribute("data-field")) for e in
                self.driver.find_elements(By.CSS_SELECTOR, f"#rule-row-{number} .fields .warned")]
        text = [int(e.get_attribute("data-field")) for e in
                self.driver.find_elements(By.CSS_SELECTOR, f"#rule-row-{number} .pieces .warned")]
        listed = [int(e.get_attribute("data-field")) for e in
                  self.driver.find_elements(By.CSS_SELECTOR, f"#rule-row-{number} .warnings li")]
        return form, text, listed

    # --- rules ---

    def test_a_typed_trap_gets_its_warning_at_its_field(self):
        self.open()
        cases = [
            # text, the field warned in form, text and list
            ("1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", 2),      # a space before the keyword
            ("1,NoteOn,*,*,*,*,yes,2,NoteOn,*,*,*,*", 7),     # neither y nor n
            ("1,NoteOn,*,*,*,*,n,17,NoteOn,*,*,*,*", 8),      # an output channel outside 1 to 16
        ]
        for text, field in cases:
            with self.subTest(text=text):
                self.type_rule(1, text)
                form, pieces, listed = self.warned_fields(1)
                self.assertIn(field, listed)
                self.assertIn(field, form)
                self.assertIn(field, pieces)
                control = self.by_id(f"rule-1-field-{field}")
                self.assertEqual(control.get_attribute("aria-invalid"), "true")
        self.type_rule(1, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*")
        self.type_rule(2, "1,NoteOff,*,*,*,*,n,2,NoteOff,*,*,*,*")
        self.assertEqual(self.warned_fields(1), ([], [], []))
        self.assertEqual(self.by_id("verdict").text, "no traps found")
        self.type_rule(3, " *,Ctrl,1,1,,127,n,*,*,*,*,127,0")
        self.shot("rules")

    def test_a_warnings_advice_shows_what_it_changes_and_applied_clears_the_warning(self):
        self.open()
        hanging = "16,ProgChg,1,8,*,*,n,10,NoteOn,36,43,100,100"
        self.type_rule(1, hanging)
        self.by_id("rule-1").send_keys(Keys.TAB)
        self.settle()
        self.assertIn(9, self.warned_fields(1)[2])
        # Worked out in the worker: the page's own engine is not called for it.
        calls = self.driver.execute_script("return engineGiven.calls")
        self.driver.find_element(By.CSS_SELECTOR, "#rule-row-1 .warnings .advice-open").click()
        self.wait_for_advice()
        self.assertEqual(self.driver.execute_script("return engineGiven.calls"), calls)
        advice = self.by_id("rule-1-advice-0")
        changes = [e.text for e in advice.find_elements(By.CSS_SELECTOR, ".advice-changes li")]
        self.assertEqual(changes, [
            "Rule 1 becomes 16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100, instead of " + hanging,
            "Rule 2, empty now, becomes 16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"])
        self.assertIn("the warning goes, and no other comes", advice.text)
        self.shot("rules-advice")
        advice.find_element(By.CSS_SELECTOR, ".advice-apply").click()
        self.settle()
        self.assertEqual(self.by_id("rule-1").get_attribute("value"), "16,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100")
        self.assertEqual(self.by_id("rule-2").get_attribute("value"), "16,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0")
        self.assertEqual(self.warned_fields(1), ([], [], []))
        self.assertEqual(self.by_id("verdict").text, "no traps found")
        # The rules applied are what the module plays: the note starts and ends at once.
        applied = [self.by_id(f"rule-{n}").get_attribute("value") for n in (1, 2)]
        self.assertEqual(rulecheck_map(applied, "CF 00\n"), ["0: CF 00 00 -> 99 24 64, 89 24 00"])

    def test_a_moved_bend_rest_point_a_merge_and_messages_in_words_show_as_rulecheck_tells_them(self):
        self.open()
        self.type_rule(1, "5,PitchB,*,*,*,*,n,6,*,127,0,127,0")
        form, pieces, listed = self.warned_fields(1)
        self.assertIn(10, listed)
        warning = self.driver.find_element(By.CSS_SELECTOR, "#rule-row-1 .warnings li[data-field='10']").text
        self.assertIn("rest point 8192 (no bend) is sent as 8319", warning)
        self.assertIn("5,PitchB,*,*,*,*,n,6,*,0,0,127,0", warning)
        # A merge is a note, not a problem.
        merge = ["1,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "1,NoteOff,*,*,*,*,n,3,*,*,*,*,*",
                 "2,NoteOn,*,*,*,*,n,3,*,*,*,*,*", "2,NoteOff,*,*,*,*,n,3,*,*,*,*,*"]
        for number, text in enumerate(merge, 1):
            self.type_rule(number, text)
        self.assertEqual(self.by_id("verdict").text, "no traps found")
        note = self.driver.find_element(By.CSS_SELECTOR, "#rule-row-3 .notes li").text
        self.assertIn("notes of channels 1 and 2 meet on channel 3", note)
        self.shot("rules-bend-and-merge")
        self.view("messages")
        area = self.by_id("messages")
        self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                   area, "90 3C 64\nE0 7F 40\n")
        self.settle()  # the table is drawn a slice at a time
        words = [e.text for e in self.driver.find_elements(By.CSS_SELECTOR, "#map-table tbody tr .words")]
        self.assertEqual(words[:2], ["Note On, channel 1, note 60 (C4), velocity 100",
                                     "Note On, channel 3, note 60 (C4), velocity 100"])
        self.assertIn("Pitch Bend, channel 1, bend 8319 (+127)", words)
        self.shot("messages-in-words")

    def test_form_and_text_stay_in_step_both_ways(self):
        self.open()
        self.type_rule(1, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*")
        self.assertEqual(self.by_id("rule-1-field-8").get_attribute("value"), "2")
        self.assertEqual(Select(self.by_id("rule-1-field-2")).first_selected_option.get_attribute("value"), "NoteOn")
        # Form to text: a typed field and two chosen from lists.
        # Chosen and typed over, as a user does: an emptied field would be
        # written as an empty one, which the module cannot read.
        channel = self.by_id("rule-1-field-8")
        channel.send_keys(Keys.CONTROL, "a")
        channel.send_keys("5")
        Select(self.by_id("rule-1-field-9")).select_by_value("Ctrl")
        Select(self.by_id("rule-1-field-14")).select_by_value(">")
        self.settle()
        self.assertEqual(self.by_id("rule-1").get_attribute("value"), "1,NoteOn,*,*,*,*,n,5,Ctrl,*,*,*,*,>")
        # An empty row's form, opened, starts a whole rule.
        self.driver.find_element(By.CSS_SELECTOR, "#rule-row-4 details.fields summary").click()
        Select(self.by_id("rule-4-field-2")).select_by_value("PitchB")
        text = self.by_id("rule-4").get_attribute("value")
        self.assertEqual(text.split(",")[1], "PitchB")
        self.assertEqual(len(text.split(",")), 13)
        # Text to form, with the module's own reading of a doubled comma.
        self.type_rule(2, "*,Ctrl,,7,7")
        self.assertEqual(self.by_id("rule-2-field-3").get_attribute("value"), "7")
        self.assertEqual(self.by_id("rule-2-field-4").get_attribute("value"), "7")
        self.assertEqual(self.by_id("rule-2-field-5").get_attribute("value"), "")

    def sehost_sends(self, texts_in_order, message):
        """What sehost's module sends for `message` after rule pin 1 got each text in turn."""
        scenario = "pins 12\nopen\n" + "".join(f"text {t} 2 {text}\n" for t, text in enumerate(texts_in_order))
        scenario += f"midi {len(texts_in_order)} {message}\nprocess 64\n"
        run = subprocess.run([str(TOOLS / "sehost"), "MIDITovrel", "-"], input=scenario,
                             capture_output=True, text=True, check=True)
        return [" ".join(line.split(": ")[1].split()[:3]) for line in run.stdout.splitlines() if " pin 1: " in line]

    def mapped(self, messages):
        self.view("messages")
        self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                   self.by_id("messages"), messages)
        self.settle()  # the table is drawn a slice at a time
        listed = [r.get_attribute("data-text") for r in self.driver.find_elements(By.CSS_SELECTOR, "#map-table tbody tr")]
        self.view("rules")
        return listed

    def test_a_rule_pin_reads_each_text_on_top_of_the_rule_it_held(self):
        stops, yes = "*,NoteOn,*,*,*,*,n,2,*,*,*,*,*", "*,NoteOn,*,*,*,*,yes,2,*,*,*,*,*"
        self.open()
        box = self.by_id("rule-1")
        box.send_keys(stops + Keys.ENTER)
        self.settle()
        history = self.by_id("rule-1-history")
        self.assertFalse(history.is_displayed())
        # Typed over, the row says at once what the pin would make of the text...
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(yes)
        self.settle()
        self.assertTrue(history.is_displayed())
        self.assertIn("kept from this pin's previous rule (n: the rule stops", history.text)
        self.assertIn("after a clear of the pin it would be y", history.text)
        # ...and, given it, does what the module in our host does with these two texts in turn.
        box.send_keys(Keys.ENTER)
        self.settle()
        sent = self.sehost_sends([stops, yes], "90 3C 64")
        self.assertEqual(sent, ["91 3C 64"])
        self.assertEqual(self.mapped("90 3C 64\n"), ["0: 90 3C 64 -> " + ", ".join(sent)])
        self.assertIn("stops", self.by_id("rule-1-verdict").text)
        self.assertIn("this pin holds as n from its previous rule", self.by_id("rule-1-verdict").text)
        self.shot("rules-pin-history")
        # Half-typed texts never reach the pin: typing "y" on the way to "yes" kept nothing.
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(stops.replace(",n,", ",y,"))
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(yes + Keys.ENTER)
        self.settle()
        self.assertEqual(self.mapped("90 3C 64\n"), ["0: 90 3C 64 -> 91 3C 64"])
        # Cleared, as the host empties a pin, and given the text again: a fresh pin's reading.
        self.driver.find_element(By.CSS_SELECTOR, "#rule-1-history button").click()
        self.settle()
        self.assertFalse(history.is_displayed())
        self.assertEqual(self.mapped("90 3C 64\n"),
                         ["0: 90 3C 64 -> " + ", ".join(self.sehost_sends(["", yes], "90 3C 64"))])
        # A link opens every pin afresh.
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(stops + Keys.ENTER)
        box.send_keys(Keys.CONTROL, "a")
        box.send_keys(yes + Keys.ENTER)
        self.settle()
        self.assertTrue(history.is_displayed())
        self.open(self.driver.current_url)
        self.assertFalse(self.by_id("rule-1-history").is_displayed())
        self.assertEqual(self.mapped("90 3C 64\n"), ["0: 90 3C 64 -> 91 3C 64, 90 3C 64"])

    def play(self, messages):
        self.view("messages")
        self.by_id("midi-connect").click()
        for _ in range(50):
            if not self.by_id("midi-input").get_attribute("disabled"):
                break
            time.sleep(0.05)
        for message in messages:
            self.driver.execute_script("window.__standInMidi.play(arguments[0])", message)
        self.view("rules")

    def test_learn_fills_the_catch_fields_from_the_messages_played(self):
        self.open(rules_link(["", "", "*,NoteOn,*,*,*,*,n,11,*,*,*,*,*"]))
        learn = self.driver.find_element(By.CSS_SELECTOR, "#rule-row-3 .rule-head button[aria-pressed]")
        learn.click()
        self.assertEqual(learn.text, "Stop learning")
        self.assertIn("listening", self.by_id("rule-3-learnt").text)
        # Two pads through Web MIDI, then a key of the on-screen keyboard on channel 1.
        self.play([[0x99, 0x24, 0x64], [0x99, 0x33, 0x40]])
        self.view("messages")
        self.driver.find_element(By.CSS_SELECTOR, "#keyboard button").click()
        self.view("rules")
        learn.click()
        self.settle()
        self.assertEqual(self.by_id("rule-3").get_attribute("value"), "10,NoteOn,36,51,*,*,n,11,*,*,*,*,*")
        words = self.by_id("rule-3-learnt").text
        self.assertIn("learnt from 2 messages: Note On on channel 10, notes 36 to 51", words)
        self.assertIn("1 message of another type or channel was left out", words)
        self.assertEqual(self.by_id("rule-3-field-1").get_attribute("value"), "10")
        self.shot("rules-learn")

    def test_learn_catches_controllers_as_played_and_reads_each_message_once(self):
        self.open(rules_link(["*,Ctrl,*,*,*,*,n,2,*,*,*,*,*"]))
        learn = self.driver.find_element(By.CSS_SELECTOR, "#rule-row-1 .rule-head button[aria-pressed]")
        learn.click()
        self.play([[0xB0, 0x07, 0x40], [0xB0, 0x0A, 0x40], [0x90, 0x90, 0x90]])
        self.assertEqual(self.by_id("rule-1").get_attribute("value"), "1,Ctrl,7,7,*,*,n,2,*,*,*,*,*")
        self.assertIn("1 message with a data byte over 127 was left out", self.by_id("rule-1-learnt").text)
        other = self.driver.find_element(By.CSS_SELECTOR, "#rule-1-learnt button")
        self.assertEqual(other.text, "Catch controller 10 in a free row")
        self.shot("rules-learn-controllers")
        other.click()
        self.settle()
        self.assertEqual(self.by_id("rule-2").get_attribute("value"), "1,Ctrl,10,10,*,*,n,2,*,*,*,*,*")
        self.play([[0xB0, 0x0A, 0x00]])  # heard again, it is not offered again
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#rule-1-learnt button"), [])
        # However long the row listens, each message hands the engine the same few
        # characters: what it learnt so far is kept, not heard again.
        calls, longest = self.driver.execute_script("""
          const engineLearn = Engine.learn;
          let calls = 0, longest = 0;
          Engine.learn = (...texts) => {
            ++calls;
            longest = Math.max(longest, texts.join("").length);
            return engineLearn(...texts);
          };
          try {
            for (let i = 0; i < 20000 && longest < 1000; ++i)
              messagePlayed(["B0 07 ", "B0 0A ", "90 "][i % 3] + (i % 128).toString(16).padStart(2, "0") +
                            (i % 3 === 2 ? " 40" : ""));
          } finally {
            Engine.learn = engineLearn;
          }
          return [calls, longest];""")
        self.assertEqual(calls, 20000)
        self.assertLess(longest, 200)
        learn.click()
        self.assertIn("learnt from 13337 messages", self.by_id("rule-1-learnt").text)

    def test_rules_by_example_are_proposed_checked_and_written(self):
        self.open(rules_link(["*,Ctrl,7,7,*,*,n,*,Discard,*,*,*,*"]))
        area = self.by_id("examples")
        # Drum pads 36 to 51 on channel 10 onto 60 to 75: one pair typed, one played.
        area.send_keys("99 24 64 -> 99 3C 64\n")
        self.settle()
        self.by_id("examples-take").click()
        self.play([[0x99, 0x33, 0x50], [0x99, 0x4B, 0x50]])
        self.assertEqual(area.get_attribute("value"), "99 24 64 -> 99 3C 64\n99 33 50 -> 99 4B 50")
        result = self.by_id("examples-result").text
        rules = ["10,NoteOn,36,51,*,*,n,*,*,60,75,*,*", "10,NoteOff,36,51,*,*,n,*,*,60,75,*,*"]
        for rule in rules:
            self.assertIn(rule, result)
        self.assertIn("Checked by the module, alone: 99 24 64 -> 99 3C 64; 99 33 50 -> 99 4B 50", result)
        self.assertIn("Written into Rule 2, Rule 3", result)
        self.assertIn("it fires on 2,048 channel messages, of which your pairs are 2", result)
        self.assertIn("each pair still sends exactly what it shows", result)
        self.shot("rules-by-example")
        self.by_id("examples-write").click()
        self.settle()
        self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in (2, 3)], rules)
        self.assertEqual(self.by_id("verdict").text, "no traps found")
        self.assertEqual(self.mapped("99 24 64\n89 24 00\n"),
                         rulecheck_map([self.by_id("rule-1").get_attribute("value")] + rules, "99 24 64\n89 24 00\n"))
        # Played into an empty box, the first message starts its first line.
        area.clear()
        self.play([[0x90, 0x3C, 0x64], [0x91, 0x3C, 0x64]])
        self.assertEqual(area.get_attribute("value"), "90 3C 64 -> 91 3C 64")
        # Written after a rule that takes the pair whole, a set would never
        # fire: it goes ahead of that rule instead, which moves down.
        # Worked out in the worker: the page's own engine is not called for it.
        self.open(rules_link(["10,NoteOn,*,*,*,*,n,*,*,*,*,*,*"]))
        calls = self.driver.execute_script("return engineGiven.calls")
        self.by_id("examples").send_keys("99 24 64 -> 99 3C 64\n99 33 50 -> 99 4B 50")
        self.settle()
        self.assertEqual(self.driver.execute_script("return engineGiven.calls"), calls)
        self.assertIn("Written ahead of your rules, as Rule 1, Rule 2", self.by_id("examples-result").text)
        self.by_id("examples-write").click()
        self.settle()
        self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in (1, 2, 3)],
                         rules + ["10,NoteOn,*,*,*,*,n,*,*,*,*,*,*"])
        # Pairs asked of a worker that then fails are worked out on the page.
        calls = self.driver.execute_script("""
            const box = document.getElementById('examples');
            box.value = '90 3C 64 -> 91 3C 64';
            box.dispatchEvent(new Event('input', { bubbles: true }));
            const worker = analysis.worker;
            worker.terminate();
            worker.onerror(new Event('error'));
            return engineGiven.calls;""")
        self.settle()
        self.assertIn("1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", self.by_id("examples-result").text)
        self.assertEqual(self.driver.execute_script("return engineGiven.calls"), calls + 1)

    def test_a_set_for_a_type_without_a_keyword_and_a_refusal_with_the_nearest_set(self):
        self.open()
        area = self.by_id("examples")
        # Channel Pressure to the mod wheel: five guards, then a rule for any type.
        area.send_keys("D0 40 -> B0 01 40")
        self.settle()
        result = self.by_id("examples-result").text
        self.assertIn("A set of 6 rules that sends exactly this pair", result)
        for rule in ["1,NoteOff,*,*,0,0,n,*,*,*,*,*,*", "1,PitchB,*,*,0,0,n,*,*,*,*,*,*",
                     "1,*,*,*,0,0,n,*,Ctrl,1,1,*,*,>"]:
            self.assertIn(rule, result)
        self.assertIn("forced: Polyphonic Key Pressure on channel 1 (any note, pressure 0) is caught too", result)
        self.assertIn("The checker: no traps found.", result)
        self.assertTrue(self.by_id("examples-write").is_enabled())
        self.shot("rules-by-example-set")
        # One key moved: that key alone, and the wider readings offered.
        area.clear()
        area.send_keys("90 35 64 -> 91 41 64")
        self.settle()
        result = self.by_id("examples-result").text
        self.assertIn("1,NoteOn,53,53,*,*,n,2,*,65,65,*,*", result)
        self.assertIn("A wider reading, not taken: every key sends note 65", result)
        # What no rule can do is said, with the reason and the nearest set.
        area.clear()
        area.send_keys("F8 -> nothing\n90 3C 64 -> 91 3C 64")
        self.settle()
        result = self.by_id("examples-result").text
        self.assertIn("No rule can do it: line 1: F8 00 00 is a system message", result)
        self.assertIn("The nearest set, which sends 1 of the 2 pairs:", result)
        self.assertIn("1,NoteOn,*,*,*,*,n,2,*,*,*,*,*", result)
        self.assertIn("Not sent: F8 00 00 -> nothing", result)
        self.assertFalse(self.by_id("examples-write").is_enabled())
        self.shot("rules-by-example-refused")

    def test_a_field_box_takes_one_field(self):
        self.open(rules_link(["*,NoteOn,*,*,*,*,n,2,*,*,*,*,*"]))
        channel = self.by_id("rule-1-field-8")
        channel.send_keys(Keys.CONTROL, "a")
        channel.send_keys("3,4")
        self.settle()
        self.assertEqual(channel.get_attribute("value"), "34")
        self.assertEqual(self.by_id("rule-1").get_attribute("value"), "*,NoteOn,*,*,*,*,n,34,*,*,*,*,*")
        self.assertIn("Field 8 takes one field: the comma was left out", self.by_id("rule-1-note").text)

    def test_a_copied_link_to_a_page_on_disk_holds_no_folder_and_the_rules_copy_as_text(self):
        rules = ["1,Ctrl,7,7,*,*,n,2,*,*,*,*,*", "", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"]
        self.open(rules_link(rules))
        self.driver.execute_script(
            "window.__copied = []; navigator.clipboard.writeText = (t) => { window.__copied.push(t); return Promise.resolve(); }")
        self.assertTrue(self.by_id("link-note").is_displayed())
        self.assertIn("opens only where the same page file is", self.by_id("link-note").text)
        self.by_id("copy-link").click()
        self.by_id("copy-text").click()
        link, text = self.driver.execute_script("return window.__copied")
        name, fragment = link.split("#rules=")
        self.assertEqual((name, urllib.parse.unquote(fragment)), (PAGE.name, "\n".join(rules)))
        self.assertNotIn(str(PAGE.parent), urllib.parse.unquote(link))
        with tempfile.TemporaryDirectory() as folder:
            copied = pathlib.Path(folder, "rules.txt")
            copied.write_text(text)
            check = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(copied)],
                                   capture_output=True, text=True, check=False)
        self.assertEqual([line for line in check.stdout.splitlines() if line.startswith("Rule ")],
                         ["Rule 1: " + rules[0], "Rule 3: " + rules[2]])

    def test_every_control_is_labelled_and_the_views_answer_the_keyboard(self):
        self.open()
        unlabelled = self.driver.execute_script("""
            return Array.from(document.querySelectorAll('input, select, textarea, button'))
              .filter(e => !(e.labels && e.labels.length) && !e.getAttribute('aria-label') && !e.textContent.trim())
              .map(e => e.id || e.outerHTML.slice(0, 60));""")
        self.assertEqual(unlabelled, [])
        self.by_id("tab-rules").send_keys(Keys.ARROW_RIGHT)
        self.assertFalse(self.by_id("view-messages").get_attribute("hidden"))
        self.assertEqual(self.driver.switch_to.active_element.get_attribute("id"), "tab-messages")
        self.assertTrue(self.by_id("view-rules").get_attribute("hidden"))
        # The views not shown stay laid out for a quick switch back, yet take
        # no room, are out of the accessibility tree, and Tab never stops in them.
        self.assertEqual(self.driver.execute_script("""
            return Array.from(document.querySelectorAll('[role=tabpanel][hidden]'))
              .filter(v => v.getBoundingClientRect().height > 0 || v.getAttribute('aria-hidden') !== 'true')
              .map(v => v.id);"""), [])
        for _ in range(40):
            ActionChains(self.driver).send_keys(Keys.TAB).perform()
            stop = self.driver.execute_script("""
                const at = document.activeElement, view = at.closest('[role=tabpanel]');
                return view && view.hidden ? view.id + ' ' + (at.id || at.outerHTML.slice(0, 60)) : '';""")
            self.assertEqual(stop, "")

    # --- messages, pictures and the native tool ---

    def test_listed_and_plotted_results_equal_rulecheck_map(self):
        rules = ["1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "1,NoteOff,*,*,*,*,y,2,*,*,*,*,*",
                 "*,Ctrl,1,1,0,127,n,*,*,*,*,127,0", "*,Ctrl,7,7,10,20,n,*,*,*,*,200,300",
                 "*,Ctrl,80,80,0,9,n,*,ProgChg,1,10,0,0,<", "1,ProgChg,1,8,*,*,n,10,*,11,18,*,*"]
        self.open(rules_link(rules))
        messages = "90 3C 64\n960: 80 3C 00\nB0 01 40\nB0 07 0F\nB0 50 09\nC3 05\nF8\n"
        self.view("messages")
        area = self.by_id("messages")
        self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                   area, messages)
        self.settle()  # the table is drawn a slice at a time
        listed = [r.get_attribute("data-text") for r in self.driver.find_elements(By.CSS_SELECTOR, "#map-table tbody tr")]
        self.assertEqual(listed, rulecheck_map(rules, messages))
        self.shot("messages")

        # Every incoming value of each plot, through rulecheck: the byte it sends.
        self.view("pictures")
        for rule, status, data1 in [(3, 0xB0, 1), (4, 0xB0, 7)]:  # data byte 2 of each
            points = self.driver.execute_script(
                "return Array.from(document.querySelectorAll(`figure[data-rule='${arguments[0]}'][data-byte='2'] circle`))"
                ".map(c => [Number(c.dataset.in), Number(c.dataset.out)])", rule)
            self.assertTrue(points, f"no plot for rule {rule}")
            lines = rulecheck_map(rules, "".join(f"{status:02X} {data1:02X} {x:02X}\n" for x, _ in points))
            for (x, value), line in zip(points, lines):
                sent = line.split(" -> ")[1].split(", ")[0].split()
                packed = int(sent[0], 16) | int(sent[1], 16) << 8 | int(sent[2], 16) << 16 | \
                    (int(sent[3], 16) << 24 if len(sent) > 3 else 0)
                self.assertEqual((packed - status - (data1 << 8)) & 0xFFFFFFFF, (value << 16) & 0xFFFFFFFF,
                                 f"rule {rule}, incoming {x}: {line}")
        points = self.driver.execute_script(
            "return Array.from(document.querySelectorAll(`figure[data-rule='6'][data-byte='1'] circle`))"
            ".map(c => [Number(c.dataset.in), Number(c.dataset.out)])")
        lines = rulecheck_map(rules, "".join(f"C0 {x:02X}\n" for x, _ in points))
        self.assertEqual(len(points), 8)
        self.assertEqual([int(line.split(" -> ")[1].split()[1], 16) for line in lines], [v for _, v in points])
        inverted = self.driver.find_element(By.CSS_SELECTOR, "figure[data-rule='3'][data-byte='2'] figcaption").text
        spilling = self.driver.find_element(By.CSS_SELECTOR, "figure[data-rule='4'][data-byte='2'] figcaption").text
        self.assertIn("inverted", inverted)
        # Programs as typed, beside the bytes the module sends.
        programs = self.driver.find_element(By.CSS_SELECTOR, "figure[data-rule='6'][data-byte='1'] figcaption").text
        self.assertIn("caught: programs 1 to 8 (bytes 00 to 07); sent: programs 12 to 19 (bytes 0B to 12)", programs)
        self.assertIn("spill", spilling)
        self.shot("pictures")

    def test_a_pitch_bend_rule_is_plotted_as_one_14_bit_bend_as_rulecheck_maps_it(self):
        rules = ["5,PitchB,*,*,*,*,n,6,*,127,0,127,0", "*,PitchB,*,*,*,*,n,*,*,*,*,0,63",
                 "*,PitchB,*,*,*,*,n,*,Ctrl,1,1,*,*,<"]
        self.open(rules_link(rules))
        self.view("pictures")
        figures = self.driver.find_elements(By.CSS_SELECTOR, "figure.bend")
        # The bend sent as a controller is no bend.
        self.assertEqual([f.get_attribute("data-rule") for f in figures], ["1", "2"])
        points = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('figure.bend circle.bend-point'))"
            ".map(c => [c.closest('figure').dataset.rule, Number(c.dataset.in), Number(c.dataset.out)])")
        self.assertIn(["1", 8192, 8319], points)
        self.assertIn(["1", 16383, 129], points)
        self.assertIn(["2", 8192, 4096], points)
        # Each plotted point is what rulecheck --map sends: the bend from its two bytes.
        for rule, bend, sent in points:
            channel = 4 if rule == "1" else 0  # rule 1 catches channel 5 only
            message = f"{0xE0 + channel:02X} {bend & 0x7F:02X} {bend >> 7:02X}\n"
            line = rulecheck_map([rules[int(rule) - 1]], message)[0]
            status, lsb, msb = (int(b, 16) for b in re.search(r"-> ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})", line).groups())
            self.assertEqual(status & 0xF0, 0xE0, line)
            self.assertEqual(msb * 128 + lsb, sent, line)
        caption = figures[0].find_element(By.TAG_NAME, "figcaption").text
        self.assertIn("rest 8192 → 8319", caption)
        self.assertIn("+127 steps, +3.1 cents at a ±2-semitone bend range, +18.6 at ±12", caption)
        # One bar per incoming MSB, reaching over what its LSBs become.
        bars = self.driver.find_elements(By.CSS_SELECTOR, "figure.bend[data-rule='1'] rect.bend-column")
        self.assertEqual(len(bars), 128)
        self.assertEqual([bars[64].get_attribute("data-low"), bars[64].get_attribute("data-high")], ["8193", "8319"])
        self.shot("pictures-bend")

    def test_a_wheel_that_drives_the_bend_is_plotted_and_warned_where_its_zero_lands(self):
        rules = ["3,Ctrl,1,1,*,*,n,*,PitchB,*,*,*,*", "3,Ctrl,7,7,*,*,n,*,PitchB,0,0,64,127",
                 "1,*,*,*,*,*,n,-63,*,*,*,100,100"]
        self.open(rules_link(rules))
        warning = self.driver.find_element(By.CSS_SELECTOR, "#rule-row-1 .warnings li[data-field='10']").text
        self.assertIn("is sent as bend 1, not 8192", warning)
        self.view("pictures")
        figures = self.driver.find_elements(By.CSS_SELECTOR, "figure.bend")
        # The channel that spills makes rule 3 send Key Pressure: no bend to plot.
        self.assertEqual([(f.get_attribute("data-rule"), f.get_attribute("data-type")) for f in figures],
                         [("1", "Control Change"), ("2", "Control Change")])
        points = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('figure.bend circle.bend-point'))"
            ".map(c => [c.closest('figure').dataset.rule, Number(c.dataset.in), Number(c.dataset.out)])")
        self.assertEqual(points, [["1", 0, 1], ["1", 127, 16257], ["2", 0, 8192], ["2", 127, 16256]])
        # Each point is what rulecheck --map sends for the controller's value.
        for rule, value, sent in points:
            controller = 1 if rule == "1" else 7
            line = rulecheck_map([rules[int(rule) - 1]], f"B2 {controller:02X} {value:02X}\n")[0]
            status, lsb, msb = (int(b, 16) for b in re.search(r"-> ([0-9A-F]{2}) ([0-9A-F]{2}) ([0-9A-F]{2})", line).groups())
            self.assertEqual(status, 0xE2, line)
            self.assertEqual(msb * 128 + lsb, sent, line)
        caption = figures[0].find_element(By.TAG_NAME, "figcaption").text
        self.assertIn("rest (0) → 1 (the bend no longer rests at its centre", caption)
        self.assertIn("value 127 → 16257", caption)
        self.assertIn("rest (0) → 8192;", figures[1].find_element(By.TAG_NAME, "figcaption").text)
        self.assertEqual(len(figures[0].find_elements(By.CSS_SELECTOR, "rect.bend-column")), 128)
        self.shot("pictures-wheel-bend")

    def test_hang_grid_and_rule_map_show_the_analysis_with_examples_rulecheck_confirms(self):
        rules = ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "*,Ctrl,*,*,*,*,n,*,*,*,*,*,*",
                 "*,Ctrl,7,7,*,*,n,*,Discard,*,*,*,*", "*,NoteOn,60,*,*,*,n,3,*,*,*,*,*"]
        self.open(rules_link(rules))
        self.view("pictures")
        cells = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#hang-grid rect.hang'))"
            ".map(r => [Number(r.dataset.channel), Number(r.dataset.note), r.textContent])")
        places = {(c, n) for c, n, _ in cells}
        # Rule 1 moves every Note On of channel 1 to channel 2 and leaves the Note Offs behind.
        self.assertTrue({(2, n) for n in range(128)} <= places)
        self.assertNotIn((1, 60), places)
        # Each cell's example is what rulecheck --map prints for that message.
        examples = sorted({part for _, _, text in cells for part in text.split("; ")[1:]})
        mapped = rulecheck_map(rules, "".join(e.split(" -> ")[0] + "\n" for e in examples))
        self.assertEqual([line.split(": ", 1)[1] for line in mapped], examples)
        # Rule 3 is hidden by rule 2, rule 4 partly by rule 1.
        words = {r.get_attribute("data-rule"): r.find_elements(By.TAG_NAME, "td")[-1].text
                 for r in self.driver.find_elements(By.CSS_SELECTOR, "table.rule-map tbody tr")}
        self.assertIn("never fires: Rule 2", words["3"])
        self.assertIn("Rule 1", words["4"])
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "tr[data-rule='4'] .taken"))
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "tr[data-rule='4'] rect.fires"))
        # On every channel the taken part lies over the blue as stripes, not as a cover.
        taken = self.driver.execute_script(
            "return Array.from(document.querySelectorAll(\"tr[data-rule='4'] .taken\"))"
            ".map(g => [g.querySelectorAll('line').length, Number(g.querySelector('rect').getAttribute('fill-opacity'))])")
        self.assertTrue(taken)
        for stripes, opacity in taken:
            self.assertGreater(stripes, 0)
            self.assertLess(opacity, 0.5)
        self.shot("pictures-map-every-channel")
        Select(self.by_id("map-channel")).select_by_value("1")
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "tr[data-rule='4'] rect.fires"), [])
        self.shot("pictures-analysis")

    def test_live_midi_plays_through_the_rules_to_the_output(self):
        rules = ["1,NoteOn,*,*,*,*,y,2,*,*,*,*,*", "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"]
        self.open(rules_link(rules))
        self.view("messages")
        self.by_id("midi-connect").click()
        for _ in range(50):
            if not self.by_id("midi-output").get_attribute("disabled"):
                break
            time.sleep(0.05)
        Select(self.by_id("midi-output")).select_by_value("out-1")
        played = [[0x90, 0x3C, 0x64], [0xB0, 0x01, 0x40], [0xC0, 0x05]]
        for message in played:
            self.driver.execute_script("window.__standInMidi.play(arguments[0])", message)
        listed = [r.get_attribute("data-text") for r in self.driver.find_elements(By.CSS_SELECTOR, "#live-table tbody tr")]
        expected = [rulecheck_map(rules, " ".join(f"{b:02X}" for b in m) + "\n")[0] for m in played]
        self.assertEqual(listed, expected)
        self.assertEqual(self.driver.execute_script("return window.__standInMidi.output.sent"),
                         [[0x91, 0x3C, 0x64], [0x90, 0x3C, 0x64], [0xC0, 0x05]])

    def test_a_recipe_fills_in_into_free_rows_with_the_checkers_verdict(self):
        self.open(rules_link(["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]))
        self.view("recipes")
        recipe = self.driver.find_element(By.CSS_SELECTOR, "section[data-recipe='Note range split to two channels']")
        split = recipe.find_element(By.CSS_SELECTOR, "input[data-name='split']")
        split.send_keys(Keys.CONTROL, "a")
        split.send_keys("48")
        recipe.find_element(By.TAG_NAME, "button").click()
        self.settle()
        self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in range(1, 6)],
                         ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "1,NoteOn,*,47,*,*,n,2,*,*,*,*,*",
                          "1,NoteOff,*,47,*,*,n,2,*,*,*,*,*", "1,NoteOn,48,*,*,*,n,3,*,*,*,*,*",
                          "1,NoteOff,48,*,*,*,n,3,*,*,*,*,*"])
        result = recipe.find_element(By.CLASS_NAME, "recipe-result").text
        self.assertIn("Written into Rule 2, Rule 3, Rule 4, Rule 5", result)
        # Rule 1 takes every Note On of channel 1 before the recipe's rules: the verdict says so at once.
        self.assertIn("problem", result)
        self.shot("recipes")
        # A value outside its kind writes nothing.
        upper = recipe.find_element(By.CSS_SELECTOR, "input[data-name='upper']")
        upper.send_keys(Keys.CONTROL, "a")
        upper.send_keys("17")
        self.assertIn("a channel from 1 to 16", recipe.find_element(By.CLASS_NAME, "recipe-result").text)
        self.assertFalse(recipe.find_element(By.TAG_NAME, "button").is_enabled())
        # The program changes of one channel only, or of every channel with *.
        drums = self.driver.find_element(By.CSS_SELECTOR, "section[data-recipe='Program changes to drum notes']")
        caught = drums.find_element(By.CSS_SELECTOR, "input[data-name='from']")
        self.assertEqual(caught.get_attribute("value"), "*")
        self.assertIn("channel the program changes come on (1 to 16, or * for every channel)", drums.text)
        caught.send_keys(Keys.CONTROL, "a")
        caught.send_keys("3")
        self.assertEqual([rule.text for rule in drums.find_elements(By.CSS_SELECTOR, ".recipe-rules code")],
                         ["3,ProgChg,1,8,*,*,y,10,NoteOn,36,43,100,100", "3,ProgChg,1,8,*,*,n,10,NoteOff,36,43,0,0"])

    # --- Pelwick ---

    def test_pelwicks_demo_scenario_sends_what_sehost_prints(self):
        run = subprocess.run([str(TOOLS / "sehost"), "Pelwick", str(SCENARIOS / "demo-converter.txt")],
                             capture_output=True, text=True, check=True)
        # The time and the bytes; the page shows the words as its own columns.
        expected = [line.replace(" pin 5:", "").split("  ")[0] for line in run.stdout.splitlines()
                    if " pin 5: " in line]
        self.assertTrue(expected)
        self.open()
        self.view("pelwick")
        self.by_id("pw-demo").click()
        rows = self.driver.find_elements(By.CSS_SELECTOR, "#pw-table tbody tr")
        shown = [" ".join(c.text for c in r.find_elements(By.TAG_NAME, "td")[:2]) for r in rows]
        self.assertEqual(shown, expected)
        dots = self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot circle")
        self.assertEqual(len(dots), len(expected))
        self.shot("pelwick")
        # A voltage above 1.0 gives a value outside 0 to 127, marked in plot and list.
        params = self.by_id("pw-value-params")
        params.clear()
        params.send_keys("0 1.5 0 512")
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#pw-table tr.outside"))
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot rect[fill='#b3261e']"))
        self.shot("pelwick-outside")


    def test_pelwicks_rate_and_repeats_are_what_sehost_sends(self):
        # A 2 Hz sine from 0 to 1 for one second, in blocks of 64 at 44100 Hz.
        values = [struct.unpack("f", struct.pack("f", 0.5 * (1 + math.sin(2.0 * math.pi * 2.0 * t / 44100.0))))[0]
                  for t in range(44100)]
        scenario = ["pins 7", "samplerate 44100", "blocksize 64", "open", "pin 0 0 2 0", "pin 0 3 2 0",
                    "pin 0 4 0 0", "pin 0 6 0 0", "pin 0 2 0 7", "audio 0 1",
                    "audio 3 " + " ".join(f"{v:.9g}" for v in values)]
        scenario += [f"process {min(64, 44100 - start)} {start}" for start in range(0, 44100, 64)]
        run = subprocess.run([str(TOOLS / "sehost"), "Pelwick", "-"], input="\n".join(scenario) + "\n",
                             capture_output=True, text=True, check=True)
        sent = [line.split(": ", 1)[1] for line in run.stdout.splitlines() if " pin 5: " in line]
        repeats = sum(1 for before, now in zip(sent, sent[1:]) if before == now)
        self.assertGreater(repeats, 0)
        self.open()
        self.view("pelwick")
        for name, value in [("pw-length", "44100"), ("pw-value-kind", "sine"), ("pw-value-params", "2 0 1")]:
            self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input', { bubbles: true }))",
                                       self.by_id(name), value)
        summary = self.by_id("pw-summary").text
        self.assertIn(f"Pelwick sent {len(sent)} messages in 1 s (44100 samples): {len(sent)} a second.", summary)
        self.assertIn(f"{repeats} of the {len(sent)} repeat the message before byte for byte", summary)
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#pw-table tr.repeat")), repeats)
        # Too many for a mark each: a step line and a tick each, repeats in their own row.
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot circle"), [])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot line.tick.repeat")), repeats)
        self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot polyline.sent-steps"))
        # The time axis over samples 0 to 44099 in round steps.
        self.assertEqual([t.text for t in self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot text.time-label")],
                         ["0", "10000", "20000", "30000", "40000"])
        self.assertEqual(max(int(line.split()[2], 16) for line in sent), 126)
        peak = self.by_id("pw-peak").text
        self.assertIn("No message sends 127, though Value CV reaches 1.0 at sample 5512", peak)
        self.assertIn("is 0.99999851 (sample 5504), sent as 126", peak)
        self.shot("pelwick-rate")

    # --- the page never waits, and bounds what it is given ---

    def test_typing_shows_the_last_verdict_marked_until_the_newest_one_comes(self):
        # Every rule catches every message and sends notes: the heaviest analysis we keep.
        heavy = ["*,*,*,*,*,*,y,*,NoteOn,0,63,*,*,<,>"] * 5 + ["*,*,*,*,*,*,y,*,NoteOff,0,63,*,*,<,>"] * 4
        self.open(rules_link(heavy))
        before = self.by_id("verdict").text
        asked = self.driver.execute_script("return analysis.requests")
        # The worker's answers are held back, so that the wait is as long as the test needs.
        self.driver.execute_script("""
            analysis.lastCost = Infinity;  // however fast this machine is
            const deliver = analysis.worker.onmessage;
            window.heldVerdicts = [];
            window.releaseVerdicts = () => { analysis.worker.onmessage = deliver; heldVerdicts.forEach(deliver); };
            analysis.worker.onmessage = (event) => heldVerdicts.push(event);""")
        # Three keystrokes in one go: the page answers each at once, from the
        # text, and keeps the last verdict, marked, until the newest is worked out.
        seen = self.driver.execute_async_script("""
            const [texts, done] = arguments;
            const box = document.getElementById('rule-10');
            for (const text of texts) { box.value = text; box.dispatchEvent(new Event('input', { bubbles: true })); }
            const mark = document.querySelector('#rule-row-1 .updating-mark');
            const shown = () => getComputedStyle(mark).display === 'none' ? 'hidden' : 'shown';
            const atOnce = shown();
            // The mark waits a moment, so that a quick verdict does not flicker.
            setTimeout(() => done([document.body.dataset.analysis, atOnce, shown(),
                document.getElementById('verdict').textContent,
                Array.from(document.querySelectorAll('#rule-row-10 .pieces .piece')).map(p => p.firstChild.textContent).join('')]), 150);""",
            ["*,Ctrl,1,1,0,127,n,*,*,*,*,127,0", "*,Ctrl,1,1,0,127,n,*,*,*,*,127,1", "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"])
        self.assertEqual(seen, ["updating", "hidden", "shown", before, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"])
        self.driver.execute_script("releaseVerdicts()")
        self.settle()
        # The first keystroke's verdict was under way; the second was overtaken by the third and never asked for.
        self.assertEqual(self.driver.execute_script("return analysis.requests") - asked, 2)
        self.assertEqual(self.driver.find_element(By.CSS_SELECTOR, "#rule-row-1 .updating-mark").value_of_css_property("display"), "none")
        self.assertIn("does not end it", self.by_id("rule-10-verdict").text)

    def test_a_cheap_verdict_is_drawn_before_the_keystroke_is_painted(self):
        self.open(rules_link(["*,Ctrl,1,1,0,127,n,*,*,*,*,127,0"]))
        # Cheap the last time: the next is worked out on the page, before the
        # frame that shows the keystroke (a microtask queued after the
        # keystroke runs after it, and still before any paint).
        seen = self.driver.execute_async_script("""
            const done = arguments[0];
            analysis.lastCost = 0;  // however loaded this machine is
            const before = analysis.inline;
            const box = document.getElementById('rule-1');
            box.value = '*,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*';
            box.dispatchEvent(new Event('input', { bubbles: true }));
            queueMicrotask(() => done([analysis.inline - before, document.body.dataset.analysis,
                document.getElementById('rule-1-verdict').textContent]));""")
        self.assertEqual(seen[:2], [1, "current"])
        self.assertIn("does not end it", seen[2])
        # A set loaded whole (a link here, a file alike) owes nothing to what
        # the last verdict cost: it is worked out in the worker.
        on_page = self.driver.execute_async_script("""
            const done = arguments[0];
            analysis.lastCost = 0;
            const before = analysis.inline;
            window.addEventListener('hashchange', () => queueMicrotask(() => done(analysis.inline - before)), { once: true });
            location.hash = '#rules=' + encodeURIComponent('1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*');""")
        self.assertEqual(on_page, 0)
        self.settle()
        self.assertIn("does not end it", self.by_id("rule-1-verdict").text)

    def test_only_the_pictures_whose_rule_changed_are_drawn_again(self):
        self.open(rules_link(["*,Ctrl,1,1,0,127,n,*,*,*,*,127,0", "*,Ctrl,7,7,10,20,n,*,*,*,*,200,300"]))
        self.view("pictures")
        self.driver.execute_script("document.querySelectorAll('figure.scaling').forEach(f => { f.__kept = true; })")
        self.set_rule(2, "*,Ctrl,7,7,10,20,n,*,*,*,*,20,30")
        kept = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('figure.scaling')).map(f => [f.dataset.rule, f.dataset.byte, Boolean(f.__kept)])")
        # Rule 2's second byte is rescaled anew; its first byte, passed on, is as it was.
        self.assertEqual(kept, [["1", "1", True], ["1", "2", True], ["2", "1", True], ["2", "2", False]])

    def test_a_view_switched_back_to_is_drawn_again_only_where_its_input_changed(self):
        self.open(rules_link(["*,Ctrl,7,7,10,20,n,*,*,*,*,200,300", "5,PitchB,*,*,*,*,n,6,*,127,0,127,0"]))
        self.view("pictures")
        self.view("pelwick")
        mark = """document.querySelectorAll('figure.scaling, figure.bend, #pw-plot svg, #pw-table tr')
                    .forEach(e => { e.__kept = true; });
                  return engineGiven.calls;"""
        kept = """return Array.from(document.querySelectorAll(arguments[0])).map(e => Boolean(e.__kept));"""
        calls = self.driver.execute_script(mark)
        for view in ["rules", "pictures", "messages", "pelwick", "recipes", "pictures"]:
            self.view(view)
        # Nothing changed: no plot asked of the engine again, none replaced.
        self.assertEqual(self.driver.execute_script("return engineGiven.calls"), calls)
        for shown in ["figure.scaling", "figure.bend", "#pw-plot svg", "#pw-table tr"]:
            with self.subTest(shown=shown):
                self.assertEqual(set(self.driver.execute_script(kept, shown)), {True})
        # A link read while the Pictures view shows redraws the plots of its texts, bends too.
        self.driver.execute_script("location.hash = arguments[0]", "#rules=" + urllib.parse.quote(
            "\n".join(["*,Ctrl,7,7,10,20,n,*,*,*,*,200,300", "5,PitchB,*,*,*,*,n,6,*,127,0,127,0",
                       "*,PitchB,*,*,*,*,n,*,*,*,*,0,63"]), safe=""))
        self.settle()
        self.assertEqual([f.get_attribute("data-rule") for f in self.driver.find_elements(By.CSS_SELECTOR, "figure.bend")],
                         ["2", "3"])
        self.view("pelwick")
        self.driver.execute_script("arguments[0].value = '3'; arguments[0].dispatchEvent(new Event('input', { bubbles: true }))",
                                   self.by_id("pw-channel"))
        self.assertEqual(self.driver.execute_script(kept, "#pw-plot svg"), [False])
        self.assertEqual(self.by_id("pw-table").find_element(By.CSS_SELECTOR, "tbody td:nth-child(3)").text, "3")

    def test_a_box_in_a_view_left_and_shown_again_keeps_its_caret(self):
        # Leaving a view drops the page's selection inside it; its boxes keep their own.
        self.open()
        self.view("messages")
        box = self.by_id("messages")
        self.driver.execute_script("arguments[0].focus(); arguments[0].value = '90 3C 64\\n80 3C 00\\n';"
                                   "arguments[0].setSelectionRange(3, 5); arguments[0].dispatchEvent(new Event('input'))", box)
        self.view("rules")
        self.assertEqual(self.driver.execute_script("return getSelection().rangeCount"), 0)
        self.view("messages")
        self.assertEqual(self.driver.execute_script(
            "arguments[0].focus(); return [arguments[0].selectionStart, arguments[0].selectionEnd]", box), [3, 5])

    def test_what_the_module_cannot_hold_is_told_and_the_rest_stays_current(self):
        messages = "90 3C 64\nB0 01 40\n"
        cases = [
            # the text set, the text the page keeps, the row's words
            ("*,NoteOn,*,*,*,*,n,5,*,*,*,*,*<lone>", "*,NoteOn,*,*,*,*,n,5,*,*,*,*,*\ufffd", "lone UTF-16 surrogate"),
            ("*,NoteOn,*,*,*,*,n,6,*,*,*,*,*\u0000,<", "*,NoteOn,*,*,*,*,n,6,*,*,*,*,*\u0000,<", "NUL character at column 31"),
        ]
        for text, kept, words in cases:
            with self.subTest(words=words):
                self.open()
                self.view("messages")
                self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                           self.by_id("messages"), messages)
                self.set_rule(1, text)
                self.set_rule(2, "*,Ctrl,*,*,*,*,n,3,*,*,*,*,*")
                self.assertEqual(self.by_id("rule-1").get_attribute("value"), kept)
                self.assertIn(words, self.by_id("rule-1-note").get_attribute("textContent"))
                # The map, the link and the verdict follow both rules, as the module holds them.
                module_text = kept.split("\0")[0]
                self.settle()  # the table is drawn a slice at a time
                listed = [r.get_attribute("data-text") for r in self.driver.find_elements(By.CSS_SELECTOR, "#map-table tbody tr")]
                self.assertEqual(listed, rulecheck_map([module_text, "*,Ctrl,*,*,*,*,n,3,*,*,*,*,*"], messages))
                link = urllib.parse.unquote(self.driver.current_url.split("#rules=")[1])
                self.assertEqual(link, module_text + "\n*,Ctrl,*,*,*,*,n,3,*,*,*,*,*")
                self.assertTrue(self.driver.find_elements(By.CSS_SELECTOR, "#rule-row-2.is-clean, #rule-row-2.has-warnings"))

    def test_an_over_long_rule_is_read_as_the_module_keeps_it_and_says_so(self):
        long_rule = "*,Ctrl,*,*,*,*,n,2,*,*,*,*,*" + " " * 60000 + ",>"
        self.open(rules_link([long_rule, "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]))
        pieces = self.driver.execute_script(
            "return Array.from(document.querySelectorAll('#rule-row-1 .pieces .piece')).map(p => p.firstChild.textContent).join('')")
        self.assertEqual(pieces, long_rule[:128])
        self.assertIn("over-long: 60030 characters", self.by_id("rule-row-1").text)
        self.assertIn("the text is 60030 characters long", self.by_id("rule-1-verdict").text)
        self.type_rule(2, "1,NoteOff,*,*,*,*,n,2,NoteOff,*,*,*,*")
        self.assertIn("does nothing", self.by_id("rule-1-verdict").text)
        self.shot("rules-over-long")

    def test_inputs_far_past_what_the_module_reads_cost_a_keystroke_no_more_than_the_rules(self):
        self.open(rules_link(["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]))
        self.driver.execute_script("""
            const give = (id, text) => { const box = document.getElementById(id); box.value = text;
              box.dispatchEvent(new Event('input', { bubbles: true })); box.dispatchEvent(new Event('change', { bubbles: true })); };
            give('rule-9', '1,NoteOn,' + '7'.repeat(3500000));
            give('messages', '90 3C 64\\n'.repeat(200000));
            give('examples', '90 3C 64 -> 90 3D 64\\n'.repeat(10000));""")
        self.settle()
        self.assertIn("is 3500009 characters long: the page reads its first 1024", self.by_id("rule-9-note").text)
        self.assertIn("over-long: 3500009 characters", self.by_id("rule-row-9").text)
        self.assertIn("the text is 3500009 characters long", self.by_id("rule-9-verdict").text)
        self.assertIn("line 129: more than 128 pairs", self.by_id("examples-result").text)
        self.view("messages")
        for _ in range(200):  # the rest of the list is counted a slice at a time
            if "holds 200000 messages" in self.by_id("map-bound").text:
                break
            time.sleep(0.05)
        self.assertIn("holds 200000 messages; only the first 2000 are mapped and shown", self.by_id("map-bound").text)
        self.view("rules")
        # A keystroke in another row hands the engine the rules as the module
        # reads them, the list's first messages and the pairs it takes: not
        # the 3.5 M characters, the 1.8 M of the list (more than a slice to
        # count) or the 210 K of pairs.
        given = self.driver.execute_script("""
            engineGiven.bytes = 0;
            const box = document.getElementById('rule-1');
            box.value = '1,NoteOn,*,*,*,*,n,3,NoteOn,*,*,*,*';
            box.dispatchEvent(new Event('input', { bubbles: true }));
            box.dispatchEvent(new Event('change', { bubbles: true }));
            return engineGiven.bytes;""")
        self.assertLess(given, 100000)
        self.settle()
        self.assertIn("the text is 3500009 characters long", self.by_id("rule-9-verdict").text)
        link = urllib.parse.unquote(self.driver.current_url.split("#rules=")[1])
        self.assertEqual(len(link.split("\n")[8]), 1024)

    def test_long_lists_and_runs_stop_at_their_bounds_and_say_so(self):
        self.open()
        self.view("messages")
        self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input'))",
                                   self.by_id("messages"), "90 3C 64\n" * 100000)
        self.assertIn("holds 100000 messages; only the first 2000", self.by_id("map-bound").text)
        self.settle()  # the table is drawn a slice at a time
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#map-table tbody tr")), 2000)
        self.view("pelwick")
        for name, value in [("pw-blocksize", "1"), ("pw-length", "480000"), ("pw-value-kind", "sine"),
                            ("pw-value-params", "2000 0 1")]:
            self.driver.execute_script("arguments[0].value = arguments[1]; arguments[0].dispatchEvent(new Event('input', { bubbles: true }))",
                                       self.by_id(name), value)
        bound = self.by_id("pw-bound").text
        self.assertIn("Ran the first 48000 of 480000 samples", bound)
        self.assertIn("the plot and the list show the first 2000", bound)
        self.assertFalse(self.by_id("pw-error").is_displayed())
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#pw-table tbody tr")), 2000)
        # Far too close for a dot each: a tick each, and the count and rate in words.
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot circle"), [])
        self.assertEqual(len(self.driver.find_elements(By.CSS_SELECTOR, "#pw-plot line.tick")), 2000)
        self.assertIn("Pelwick sent 48000 messages", self.by_id("pw-summary").text)
        self.shot("pelwick-bounded")

    # --- sharing ---

    def test_a_link_brings_rules_back_and_runs_nothing_it_holds(self):
        hostile = ['<img src=x onerror="window.__ran=1">,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*',
                   '*,<script>window.__ran=2</script>,*,*,*,*,n,*,*,*,*,*,*',
                   '', '"quoted" & <b>bold</b> \u00e9\u4e2d',
                   "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]
        self.open(rules_link(hostile))
        for number, text in enumerate(hostile, start=1):
            self.assertEqual(self.by_id(f"rule-{number}").get_attribute("value"), text)
            if text:
                pieces = self.driver.execute_script(
                    "return Array.from(document.querySelectorAll(`#rule-row-${arguments[0]} .pieces .piece`))"
                    ".map(p => p.firstChild.textContent).join('')", number)
                self.assertEqual(pieces, text)
        self.assertIsNone(self.driver.execute_script("return window.__ran"))
        self.assertEqual(self.driver.find_elements(By.CSS_SELECTOR, "main img, main script, main b"), [])
        # The page's address now holds the rules: opened afresh, it brings them back.
        kept = self.driver.current_url
        self.open(kept)
        self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in range(1, 6)], hostile)
        self.assertIsNone(self.driver.execute_script("return window.__ran"))

    def test_a_bad_link_says_so_and_changes_no_rule(self):
        mine = ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]
        self.open(rules_link(mine))
        self.assertEqual(self.by_id("status").text, "Rules loaded from the link.")
        cases = [  # the link's fragment, words of its notice
            ("#rules=" + urllib.parse.quote("\n".join(["*"] * 11), safe=""), "ten rules"),
            ("#rules=%E0%A4%A", "damaged"),
            ("#other", "#rules="),
            ("#rules=" + "x" * 200000, "far too many"),
            # A NUL would end the text where the engine reads it, and drop the rules after it.
            ("#rules=" + urllib.parse.quote(mine[0] + "\n*,Ct\0rl\n" + mine[0], safe=""), "NUL character (%00) at line 2, column 5"),
        ]
        for fragment, words in cases:
            with self.subTest(fragment=fragment[:40]):
                self.driver.execute_script("location.hash = arguments[0]", fragment)
                time.sleep(0.1)
                notice = self.by_id("notice")
                self.assertTrue(notice.is_displayed())
                self.assertIn("unchanged", notice.text)
                self.assertIn(words, notice.text)
                self.assertNotIn("Rules loaded", self.by_id("status").text)
                self.assertEqual(self.by_id("rule-1").get_attribute("value"), mine[0])
                self.assertEqual(self.by_id("rule-2").get_attribute("value"), "")

    def test_a_rules_file_loads_as_rulecheck_reads_it_and_eleven_rules_change_nothing(self):
        self.open()
        with tempfile.TemporaryDirectory() as folder:
            good = pathlib.Path(folder, "rules.txt")
            good.write_bytes(b"# two rules\r\n1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*\r\n\r\n<b>x</b>\r\n")
            self.by_id("load-file").send_keys(str(good))
            for _ in range(50):
                if self.by_id("rule-2").get_attribute("value"):
                    break
                time.sleep(0.05)
            self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in range(1, 4)],
                             ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "<b>x</b>", ""])
            self.assertEqual(self.by_id("status").text, "Rules loaded from the file rules.txt.")
            # Files that are no text are refused with rulecheck's own cause and fix, and
            # the status no longer tells of the file loaded before.
            refused = [  # the file, its bytes, words of the cause
                ("nul.txt", b"1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*\n*,Ctrl\0,*\n", "line 2, column 7: a NUL"),
                ("utf16.txt", "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*\n".encode("utf-16-le"),
                 "(a UTF-16 file without its byte order mark?); save the file as UTF-8"),
                ("latin1.txt", "*,Ctrl,*,*,*,*,n,*,*,*,*,*,*\n# Lautstärke\n".encode("latin-1"), "byte E4 is not UTF-8"),
            ]
            for name, data, words in refused:
                with self.subTest(name=name):
                    bad = pathlib.Path(folder, name)
                    bad.write_bytes(data)
                    check = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(bad)],
                                           capture_output=True, text=True, check=False)
                    cause = check.stderr.strip().split(f"{bad}: ", 1)[1]
                    self.by_id("load-file").send_keys(str(bad))
                    time.sleep(0.3)
                    self.assertIn(words, cause)
                    self.assertIn(f"The file {name} cannot be loaded: {cause}. Your rules are unchanged.",
                                  self.by_id("notice").text)
                    self.assertNotIn("Rules loaded", self.by_id("status").text)
                    self.assertEqual(self.by_id("rule-2").get_attribute("value"), "<b>x</b>")
            eleven = pathlib.Path(folder, "eleven.txt")
            eleven.write_text("*,Ctrl,*,*,*,*,n,*,*,*,*,*,*\n" * 11)
            self.by_id("load-file").send_keys(str(eleven))
            time.sleep(0.3)
            self.assertIn("ten rules, and 11 were given", self.by_id("notice").text)
            self.assertEqual(self.by_id("rule-1").get_attribute("value"), "1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*")
            # Saved, with empty rows between rules: rulecheck reads the same rules from the
            # file, each under its pin's number, and the page loads them back into their rows.
            self.settle()
            self.type_rule(5, "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*")
            saved = pathlib.Path(folder, "saved")
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(saved)})
            self.by_id("save-file").click()
            for _ in range(100):
                if (saved / "rules.txt").exists():
                    break
                time.sleep(0.05)
            check = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(saved / "rules.txt")],
                                   capture_output=True, text=True, check=False)
            self.assertEqual([line for line in check.stdout.splitlines() if line.startswith("Rule ")],
                             ["Rule 1: 1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "Rule 2: <b>x</b>",
                              "Rule 5: *,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*"])
            self.assertIn('2 empty rows kept as "-" lines', self.by_id("status").text)
            self.by_id("clear-rules").click()
            self.by_id("load-file").send_keys(str(saved / "rules.txt"))
            for _ in range(50):
                if self.by_id("rule-5").get_attribute("value"):
                    break
                time.sleep(0.05)
            self.assertEqual([self.by_id(f"rule-{n}").get_attribute("value") for n in range(1, 7)],
                             ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*", "<b>x</b>", "", "",
                              "*,Ctrl,1,1,*,*,n,*,Discard,*,*,*,*", ""])

    # --- a recording ---
    def test_a_midi_file_maps_draws_and_downloads_as_rulecheck_writes_it_and_a_bad_one_is_refused(self):
        def track(events):
            return b"MTrk" + len(events).to_bytes(4, "big") + events
        # Format 1: a tempo track, then notes on channels 1 and 3 with running status,
        # a controller and a bend. The rule moves channel 1's Note Ons to channel 2:
        # the first note ends with a Note On of velocity 0, which moves with it; the
        # second's Note Off stays behind, and that note hangs in the mapped file.
        tempo = track(b"\x00\xff\x51\x03\x07\xa1\x20" + b"\x00\xff\x2f\x00")
        notes = track(b"\x00\x90\x3c\x64" + b"\x60\x3c\x00" + b"\x00\x40\x64" + b"\x60\x80\x40\x00"
                      + b"\x00\x92\x30\x50" + b"\x00\xb2\x07\x64" + b"\x60\xe2\x00\x40"
                      + b"\x30\x82\x30\x00" + b"\x00\xff\x2f\x00")
        song = b"MThd" + (6).to_bytes(4, "big") + b"\x00\x01\x00\x02\x00\x60" + tempo + notes
        rules = ["1,NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]
        self.open(rules_link(rules))
        self.view("messages")
        with tempfile.TemporaryDirectory() as folder:
            folder = pathlib.Path(folder)
            (folder / "song.mid").write_bytes(song)
            (folder / "rules.txt").write_text(rules[0] + "\n")
            check = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(folder / "rules.txt"), "--map",
                                    str(folder / "song.mid"), "--out", str(folder / "expected.mid")],
                                   capture_output=True, text=True, check=False)
            self.assertIn(check.returncode, (0, 1), check.stderr)
            self.by_id("recording-file").send_keys(str(folder / "song.mid"))
            self.wait_for_recording()
            self.assertTrue(self.by_id("recording-error").get_attribute("hidden"))
            # The rolls: three notes each, the second moved one hanging where it starts.
            self.assertEqual([self.by_id(r).get_attribute("data-notes") for r in ("roll-in", "roll-out")], ["3", "3"])
            self.assertEqual([self.by_id(r).get_attribute("data-hanging") for r in ("roll-in", "roll-out")], ["0", "1"])
            # The summary is rulecheck's, line for line.
            told = check.stdout.splitlines()
            told = told[told.index(f"mapping {folder / 'song.mid'}:") + 1:-1]
            self.assertIn("notes that never end: 1; the first: Note On, channel 2, note 64", "\n".join(told))
            self.assertEqual(self.by_id("recording-summary").text.splitlines(), told)
            self.assertIn("channel 2", self.by_id("roll-legend").text)
            self.shot("recording")
            downloads = folder / "downloads"
            self.driver.execute_cdp_cmd("Browser.setDownloadBehavior", {"behavior": "allow", "downloadPath": str(downloads)})
            self.by_id("recording-download").click()
            for _ in range(100):
                if (downloads / "mapped.mid").exists() and (downloads / "mapped.mid").stat().st_size:
                    break
                time.sleep(0.05)
            time.sleep(0.1)
            self.assertEqual((downloads / "mapped.mid").read_bytes(), (folder / "expected.mid").read_bytes())
            # Played to the output: the module's messages, in the file's order.
            self.by_id("midi-connect").click()
            Select(self.by_id("midi-output")).select_by_value("out-1")
            self.by_id("recording-play").click()
            played = ["90 3C 64", "90 3C 00", "90 40 64", "80 40 00", "92 30 50", "B2 07 64", "E2 00 40", "82 30 00"]
            for _ in range(100):
                if self.driver.execute_script("return document.body.dataset.played") == str(len(played)):
                    break
                time.sleep(0.05)
            sent = self.driver.execute_script("return window.__standInMidi.output.sent")
            expected = [m for line in rulecheck_map(rules, "".join(p + "\n" for p in played))
                        for m in line.split(" -> ")[1].split(", ")]
            self.assertEqual([" ".join(f"{b:02X}" for b in m) for m in sent], expected)
            # Dropped on the page: a .mid file is mapped as one opened, any other is turned away.
            drop = ("const data = new DataTransfer(); data.items.add(new File([new Uint8Array(arguments[0])], arguments[1]));"
                    "document.body.dispatchEvent(new DragEvent('drop', { dataTransfer: data, bubbles: true, cancelable: true }))")
            self.driver.execute_script(drop, list(song), "dropped.mid")
            self.wait_for_recording()
            self.assertTrue(self.by_id("recording-status").text.startswith("dropped.mid: 3 notes in, 3 out"))
            self.driver.execute_script(drop, list(song), "notes.txt")
            self.wait_for_recording()
            self.assertEqual(self.by_id("recording-error").text, "notes.txt: only a MIDI file (.mid) can be dropped here.")
            # A file that is no MIDI file: refused with the reader's byte offset and why,
            # as rulecheck tells it.
            bad = folder / "sound.mid"
            bad.write_bytes(b"RIFF\x04\x00\x00\x00WAVE")
            refusal = subprocess.run([str(TOOLS / "rulecheck"), "--file", str(folder / "rules.txt"), "--map", str(bad),
                                      "--out", str(folder / "never.mid")], capture_output=True, text=True, check=False)
            self.assertNotEqual(refusal.returncode, 0)
            cause = refusal.stderr.strip().split(f"{bad}: ", 1)[-1]
            self.by_id("recording-file").send_keys(str(bad))
            self.wait_for_recording()
            self.assertIn(cause, self.by_id("recording-error").text)
            self.assertIn("byte", self.by_id("recording-error").text)
            self.assertFalse(self.by_id("recording-result").is_displayed())

    def wait_for_advice(self):
        """Until every advice asked for is drawn: it is worked out in the worker."""
        for _ in range(600):
            if self.driver.execute_script("return document.body.dataset.advice") == "drawn":
                return
            time.sleep(0.02)
        self.fail("the advice never came")

    def wait_for_recording(self):
        for _ in range(200):
            if self.driver.execute_script("return document.body.dataset.recording") == "drawn":
                self.settle()
                self.driver.execute_script("document.body.dataset.recording = ''")
                return
            time.sleep(0.05)
        self.fail("the recording was never drawn: " + self.by_id("recording-status").text)

    def test_the_policy_lets_no_other_script_run(self):
        self.open(rules_link(["*,Ctrl,1,1,0,127,n,*,*,*,*,127,0"]))
        # Every view drawn under the policy, with nothing blocked or failing since the page opened.
        for view in ["messages", "pictures", "recipes", "pelwick", "rules"]:
            self.view(view)
        severe = [entry["message"] for entry in self.driver.get_log("browser") if entry["level"] == "SEVERE"]
        self.assertEqual(severe, [])
        policy = self.driver.find_element(By.CSS_SELECTOR, 'meta[http-equiv="Content-Security-Policy"]').get_attribute("content")
        self.assertIn("default-src 'none'", policy)
        self.assertNotIn("unsafe-inline", policy)
        # A script element that markup could bring in does not run.
        self.driver.execute_script("""
            const s = document.createElement('script'); s.textContent = 'window.__ran = 3';
            document.body.append(s);""")
        self.assertIsNone(self.driver.execute_script("return window.__ran"))


class NarrowWindow(unittest.TestCase):
    def test_a_narrow_window_needs_no_sideways_scrolling(self):
        SHOTS.mkdir(parents=True, exist_ok=True)
        driver = start_browser(width=400, height=900)
        try:
            driver.get(rules_link(["1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*"]))
            for _ in range(100):
                if driver.execute_script("return document.body.dataset.ready") == "true":
                    break
                time.sleep(0.05)
            width = driver.execute_script("return [document.documentElement.scrollWidth, window.innerWidth]")
            self.assertLessEqual(width[0], width[1])
            driver.save_screenshot(str(SHOTS / "rules-narrow.png"))
        finally:
            driver.quit()
            shutil.rmtree(driver.profile_dir, ignore_errors=True)


if __name__ == "__main__":
    unittest.main(verbosity=2)
