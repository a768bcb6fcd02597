// The workbench page in Firefox: Debian's firefox-esr, headless, in a fresh
// profile with no network, driven over WebDriver BiDi by puppeteer-core (no
// browser of its own). Opens the page from disk under its own
// Content-Security-Policy, waits for the engine, types a rule with a trap and
// checks that its warning marks the trap's field, with nothing blocked or
// failing on the way. Leaves a screenshot for a person to look at.
//
// Settings (environment): WORKBENCH_PAGE, the page; WORKBENCH_SCREENSHOTS, the
// folder for the screenshot; FIREFOX, when not /usr/bin/firefox-esr.
import assert from "node:assert/strict";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";
import puppeteer from "puppeteer-core";

const page_file = path.resolve(process.env.WORKBENCH_PAGE);
const shots = process.env.WORKBENCH_SCREENSHOTS || "screenshots";
const firefox = process.env.FIREFOX || "/usr/bin/firefox-esr";

// Records what the policy blocks: Firefox reports it as an event on the
// document, not always in the console that BiDi forwards.
const RECORD_VIOLATIONS = `
  window.__violations = [];
  document.addEventListener("securitypolicyviolation",
    (e) => window.__violations.push(e.violatedDirective + " " + e.blockedURI));`;

const browser = await puppeteer.launch({
  browser: "firefox",
  executablePath: firefox,
  headless: true,
  // A fresh profile (puppeteer makes one and removes it); every request that
  // is not to a file goes to a proxy that is not there.
  extraPrefsFirefox: {
    "network.proxy.type": 1,
    "network.proxy.http": "127.0.0.1",
    "network.proxy.http_port": 9,
    "network.proxy.ssl": "127.0.0.1",
    "network.proxy.ssl_port": 9,
    "network.proxy.allow_hijacking_localhost": true,
  },
});

let failed = false;
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 1280, height: 1000 });
  const errors = [];
  page.on("console", (m) => { if (m.type() === "error") errors.push(m.text()); });
  page.on("pageerror", (e) => errors.push(String(e)));
  await page.evaluateOnNewDocument(RECORD_VIOLATIONS);

  await page.goto(pathToFileURL(page_file).href);
  await page.waitForSelector('body[data-ready="true"]', { timeout: 20000 })
    .catch(async () => {
      const status = await page.$eval("#status", (e) => e.textContent).catch(() => "(no status)");
      throw new Error("the page did not start: " + status);
    });

  // A space before the keyword of field 2.
  const box = await page.$("#rule-1");
  await box.click({ count: 3 });
  await page.keyboard.press("Backspace");
  await box.type("1, NoteOn,*,*,*,*,n,2,NoteOn,*,*,*,*");
  await page.waitForSelector("#rule-row-1 .warnings li", { timeout: 5000 });
  await page.waitForSelector('body[data-analysis="current"]', { timeout: 5000 });
  // The verdict came from the analysis worker, not from the page's own thread.
  assert.ok(await page.evaluate(() => analysis.worker !== null), "the analysis worker started");
  const warned = (selector) => page.$$eval(selector, (all) => all.map((e) => Number(e.dataset.field)));
  assert.deepEqual(await warned("#rule-row-1 .warnings li"), [2], "the warning list names field 2");
  assert.ok((await warned("#rule-row-1 .fields .warned")).includes(2), "the form marks field 2");
  assert.ok((await warned("#rule-row-1 .pieces .warned")).includes(2), "the text marks field 2");
  assert.equal(await page.$eval("#rule-1-field-2", (e) => e.getAttribute("aria-invalid")), "true");

  fs.mkdirSync(shots, { recursive: true });
  await page.screenshot({ path: path.join(shots, "firefox-rules.png"), fullPage: true });

  assert.deepEqual(await page.evaluate(() => window.__violations), [], "the policy blocked nothing");
  assert.deepEqual(errors, [], "no script error");

  // The recorder sees what the policy blocks: a script that markup could bring
  // in neither runs nor goes unreported.
  await page.evaluate(() => {
    const s = document.createElement("script");
    s.textContent = "window.__ran = 3";
    document.body.append(s);
  });
  await page.waitForFunction(() => window.__violations.length > 0, { timeout: 5000 });
  assert.equal(await page.evaluate(() => window.__ran), undefined, "an injected script ran");
  console.log("1 passed, 0 failed");
} catch (e) {
  failed = true;
  console.error(e);
  console.log("0 passed, 1 failed");
} finally {
  await browser.close();
}
process.exit(failed ? 1 : 0);
