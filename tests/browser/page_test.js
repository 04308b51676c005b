// `selfdoc html` pages in headless Chromium, driven by puppeteer-core (which never fetches a
// browser of its own), each compared with `selfdoc play` on the same file.
//
//   node page_test.js SELFDOC SCREENS_DIR WORK_DIR PART
//
// PART is one of:
//   screens   every golden case that needs no command, no timed key and no other machine
//             set-up ends with play's screen, attributes and cursor; the page's text equals
//             the cells
//   keys      a key of every family typed into the page gives the word play reads for it
//   timing    automatic scrolling steps at the period of the PC's tick, 8 ticks and, after
//             Del, 16
//   services  writing out downloads the text, PRN prints it, ~/X shows the path of a command
//             that could not be run, #line=N opens at line N, and a page fetches nothing,
//             opens with the network off and names no http: or https: address
// Exit 77 (skipped) only where no Chromium is installed.
"use strict";
const assert = require("node:assert/strict");
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const [selfdoc, screensDir, workDir, part] = process.argv.slice(2);
const chromium = ["/usr/bin/chromium", "/usr/bin/chromium-browser"].find((p) => fs.existsSync(p));
if (!chromium) {
  console.log("SKIP: no chromium on this machine (Debian package chromium)");
  process.exit(77);
}
const puppeteer = require("puppeteer-core");

const tickMs = 65536000 / 1193182;
fs.mkdirSync(workDir, { recursive: true });

function play(file, args) {
  return execFileSync(selfdoc, ["play", file, ...args], { encoding: "utf8", maxBuffer: 1 << 26 });
}

function page(file, name) {
  const out = path.join(workDir, name + ".html");
  execFileSync(selfdoc, ["html", file, "-o", out]);
  return out;
}

function pack(docFile, title, name) {
  const out = path.join(workDir, name + ".sdx");
  execFileSync(selfdoc, ["pack", docFile, "-o", out, "--title", title, "--cp437"]);
  return out;
}

async function launch() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-chromium-"));
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: chromium, headless: true, userDataDir: profile, args });
  return {
    browser,
    async close() {
      await browser.close();
      fs.rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Opens a page and waits until its viewer waits for a key with none left (or has ended).
async function open(browser, file, hash = "", setUp = null) {
  const tab = await browser.newPage();
  const problems = [];
  tab.on("pageerror", (error) => problems.push(error.message));
  tab.on("console", (message) => { if (message.type() === "error") problems.push(message.text()); });
  if (setUp) await setUp(tab);
  await tab.goto("file://" + file + hash);
  await tab.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.paints > 0);
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  return { tab, problems };
}

// What the page shows, in play's terms: rows of glyphs (NUL as \u0000), attributes in hex,
// the cursor; and the page's own text.
async function screenOf(tab) {
  return tab.evaluate(() => {
    const p = window.selfdocPage;
    const cells = p.cells();
    const glyphs = p.glyphs();
    const rows = [], attrs = [];
    for (let r = 0; r < 25; r++) {
      let row = "", attr = "";
      for (let c = 0; c < 80; c++) {
        const i = (r * 80 + c) * 2;
        row += cells[i] === 0 ? "\u0000" : glyphs[cells[i]];
        attr += cells[i + 1].toString(16).toUpperCase().padStart(2, "0");
      }
      rows.push(row);
      attrs.push(attr);
    }
    const cursor = p.cursor();
    return { rows, attrs, cursor: [cursor.row, cursor.column], text: p.text() };
  });
}

function sameScreen(name, shown, played) {
  assert.deepEqual(shown.rows, played.rows, `${name}: the screen differs from play's`);
  assert.deepEqual(shown.attrs, played.attrs, `${name}: the attributes differ from play's`);
  assert.deepEqual(shown.cursor, played.cursor, `${name}: the cursor differs from play's`);
  assert.deepEqual(shown.text, played.rows.map((row) => row.replaceAll("\u0000", " ")),
                   `${name}: the page's text differs from its cells`);
}

// A golden case the page can run: no machine set-up (args), no timed key, no command, no
// printer, and a run that ends at a key read or by quitting.
function pageCases() {
  const cases = [];
  for (const area of fs.readdirSync(screensDir).sort()) {
    const areaDir = path.join(screensDir, area);
    if (!fs.statSync(areaDir).isDirectory()) continue;
    for (const name of fs.readdirSync(areaDir).sort()) {
      const dir = path.join(areaDir, name);
      const has = (f) => fs.existsSync(path.join(dir, f));
      if (!has("doc") || has("args") || has("lpt1") || has("lpt2")) continue;
      const keys = has("keys") ? fs.readFileSync(path.join(dir, "keys"), "utf8") : "";
      if (/wait:/i.test(keys.replace(/#.*$/gm, ""))) continue;
      if (/~\/x/i.test(fs.readFileSync(path.join(dir, "doc"), "latin1"))) continue;
      if (has("ended") && fs.readFileSync(path.join(dir, "ended"), "utf8").trim() === "tick-limit") continue;
      const title = has("title") ? fs.readFileSync(path.join(dir, "title"), "utf8").replace(/\r?\n$/, "") : "Test";
      cases.push({ name: `${area}/${name}`, dir, keys, title });
    }
  }
  return cases;
}

async function screensPart(browser) {
  const cases = pageCases();
  assert.ok(cases.length > 0, "no golden case found in " + screensDir);
  const queue = [...cases];
  const failures = [];
  async function worker() {
    for (let item = queue.shift(); item; item = queue.shift()) {
      const slug = item.name.replace("/", "-");
      try {
        const file = pack(path.join(item.dir, "doc"), item.title, slug);
        const played = JSON.parse(play(file, ["--keys", item.keys, "--screen", "json"]));
        const html = page(file, slug);
        const { tab, problems } = await open(browser, html);
        await tab.evaluate((keys) => { window.selfdocPage.typeScript(keys); }, item.keys);
        await tab.evaluate(() => window.selfdocPage.whenIdle());
        sameScreen(item.name, await screenOf(tab), played);
        const ended = await tab.evaluate(() => window.selfdocPage.state.ended);
        assert.equal(ended === null ? "waiting" : "quit", played.ended, `${item.name}: the run ended otherwise`);
        assert.deepEqual(problems, [], `${item.name}: the page reported errors`);
        await tab.close();
      } catch (error) {
        failures.push(error.message);
      }
    }
  }
  await Promise.all([worker(), worker(), worker(), worker()]);
  console.log(`${cases.length - failures.length} of ${cases.length} golden cases end as play ends them`);
  if (failures.length) throw new Error(failures.join("\n\n"));
}

async function keysPart(browser) {
  const text = path.join(workDir, "keys.txt");
  fs.writeFileSync(text, "Keys\r\nline two\r\n");
  // Each: the keys as puppeteer presses them (modifiers held), and play's token for them.
  const families = [
    [["ArrowUp"], "Up"], [["ArrowDown"], "Down"], [["ArrowLeft"], "Left"], [["ArrowRight"], "Right"],
    [["PageUp"], "PgUp"], [["PageDown"], "PgDn"], [["Home"], "Home"], [["End"], "End"],
    [["Insert"], "Ins"], [["Delete"], "Del"],
    ...Array.from({ length: 10 }, (_, i) => [["F" + (i + 1)], "F" + (i + 1)]),
    [["Alt", "KeyX"], "A-x"], [["Alt", "KeyJ"], "A-j"], [["Control", "KeyX"], "C-x"], [["Control", "KeyB"], "C-b"],
    [["KeyX"], "x"], [["Shift", "KeyX"], "X"], [["Digit7"], "7"], [["Space"], "Space"],
    [["Tab"], "Tab"], [["Backspace"], "Backspace"], [["Enter"], "Enter"], [["Escape"], "Esc"],
  ];
  const played = play(text, ["--keys", families.map(([, token]) => token).join(" "), "--screens", "each"])
    .trim().split("\n").map((line) => JSON.parse(line)).filter((step) => step.after === "key")
    .map((step) => Number(step.key));
  assert.equal(played.length, families.length, "play did not read every key");

  const { tab } = await open(browser, page(text, "keys"));
  for (const [keys] of families) {
    for (const key of keys) await tab.keyboard.down(key);
    for (const key of [...keys].reverse()) await tab.keyboard.up(key);
  }
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  const typed = await tab.evaluate(() => window.selfdocPage.state.keyLog);
  const name = (w) => "0x" + w.toString(16).toUpperCase().padStart(4, "0");
  families.forEach(([keys, token], i) => {
    assert.equal(name(typed[i] ?? 0), name(played[i]), `${keys.join("+")} (play's ${token}) gives another key word`);
  });
  assert.equal(typed.length, families.length, "the page typed more keys than were pressed");

  // A character outside ASCII comes as the PC's Alt and numeric pad type it, its code page
  // 437 byte with scan code 0.
  const { tab: other } = await open(browser, page(text, "keys-e"));
  await other.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "\u00e9" })));
  const accent = await other.evaluate(() => window.selfdocPage.state.keyLog);
  const playedAccent = JSON.parse(play(text, ["--keys", '"\u00e9"', "--screens", "each"]).split("\n")[0]).key;
  assert.equal(name(accent[0]), playedAccent, "\u00e9 gives another key word");
  console.log(`${families.length + 1} keys give play's key words`);
}

// The moments at which the top line of the text window changed, while the page scrolls by
// itself.
async function scrollSteps(tab, steps) {
  return tab.evaluate(async (steps) => {
    const p = window.selfdocPage;
    const moments = [];
    let last = p.text()[1];
    while (moments.length < steps) {
      await new Promise((resolve) => requestAnimationFrame(resolve));
      const top = p.text()[1];
      if (top !== last) moments.push(p.state.lastPaint);
      last = top;
    }
    return moments;
  }, steps);
}

async function timingPart(browser) {
  const lines = Array.from({ length: 200 }, (_, i) => `line ${i + 1}`).join("\r\n");
  const text = path.join(workDir, "scroll.txt");
  fs.writeFileSync(text, lines + "\r\n");
  const { tab } = await open(browser, page(text, "scroll"));
  for (const [label, keys, period] of [["Alt+S", ["Alt", "KeyS"], 8], ["Del", ["Delete"], 16]]) {
    for (const key of keys) await tab.keyboard.down(key);
    for (const key of [...keys].reverse()) await tab.keyboard.up(key);
    // A wake the browser serves late (a loaded machine) delays one step by more than a tick;
    // such a run of steps is measured again. A wrong period is off in every run.
    const runs = [];
    for (let attempt = 0; attempt < 3; attempt++) {
      // Steps come as the tick count enters the next block of P ticks, so the first step
      // after a change of P (or after the last run's steps) may come sooner; the ones after
      // it come a period apart.
      const moments = (await scrollSteps(tab, 7)).slice(1);
      const gaps = moments.slice(1).map((t, i) => t - moments[i]);
      const mean = (moments[moments.length - 1] - moments[0]) / gaps.length;
      const all = `gaps ${gaps.map((g) => g.toFixed(1)).join(" ")} ms`;
      const off = gaps.find((gap) => Math.abs(gap - period * tickMs) >= tickMs);
      if (off !== undefined) {
        runs.push(`a step came ${off.toFixed(1)} ms after the one before, more than a tick off ${period} ticks ` +
                  `(${(period * tickMs).toFixed(1)} ms); ${all}`);
      } else if (Math.abs(mean - period * tickMs) >= 10) {
        runs.push(`steps came every ${mean.toFixed(1)} ms, not every ${period} ticks; ${all}`);
      } else {
        runs.push(null);
        console.log(`${label}: steps every ${gaps.map((g) => g.toFixed(1)).join(", ")} ms for ${period} ticks`);
        break;
      }
    }
    for (const problem of runs.filter((r) => r !== null)) console.log(`${label}: measured again: ${problem}`);
    assert.ok(runs[runs.length - 1] === null, `after ${label}, in ${runs.length} runs of steps:\n  ${runs.join("\n  ")}`);
  }
}

async function servicesPart(browser) {
  const docFile = path.join(workDir, "services.txt");
  const body = Array.from({ length: 300 }, (_, i) => `line ${i + 1}`).join("\r\n") + "\r\n";
  fs.writeFileSync(docFile, body);
  const file = pack(docFile, "Services", "services");
  const html = page(file, "services");
  const stored = execFileSync(selfdoc, ["extract", file]);

  // Writing out offers the text as a download of the name typed; PRN prints it.
  const { tab, problems } = await open(browser, html);
  await tab.evaluate(() => window.selfdocPage.typeScript('T "PRN" Enter T "notes.txt" Enter'));
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  const state = await tab.evaluate(() => window.selfdocPage.state);
  assert.deepEqual(state.downloads, [{ name: "notes.txt", size: stored.length }], "writing out gave another download");
  assert.equal(state.prints.length, 1, "PRN did not print");
  assert.equal(state.prints[0], body.replaceAll("\r", ""), "PRN printed another text");
  const written = JSON.parse(play(file, ["--keys", 'T "PRN" Enter T "notes.txt" Enter', "--screen", "json",
                                         "--dir", fs.mkdtempSync(path.join(workDir, "play-"))]));
  sameScreen("write out", await screenOf(tab), written);
  assert.deepEqual(problems, [], "the page reported errors");

  // A command cannot be run in a page: the screen shows what a PC shows when the
  // interpreter could not be loaded.
  const commandDoc = path.join(workDir, "command.txt");
  fs.writeFileSync(commandDoc, "Before\r\n~/X{dir}\r\nAfter\r\n");
  const { tab: command } = await open(browser, page(commandDoc, "command"));
  const failed = JSON.parse(play(commandDoc, ["--env", "COMSPEC=C:\\COMMAND.COM", "--exec-fails", "--screen", "json"]));
  sameScreen("~/X", await screenOf(command), failed);
  assert.ok(failed.rows.some((row) => row.includes("Press any key to continue")), "play showed no pause after ~/X");

  // PAGE.html#line=250 opens the page as go to line 250 would.
  const { tab: atLine } = await open(browser, html, "#line=250");
  sameScreen("#line=250", await screenOf(atLine), JSON.parse(play(file, ["--keys", 'n "250" Enter', "--screen", "json"])));

  // Nothing is fetched, and the page works with the network off.
  const page2 = fs.readFileSync(html, "latin1");
  assert.ok(!/https?:/i.test(page2), "the page names an http: or https: address");
  const requests = [];
  const { tab: offline, problems: offlineProblems } = await open(browser, html, "", async (t) => {
    await t.setOfflineMode(true);
    t.on("request", (request) => requests.push(request.url()));
  });
  const shown = await screenOf(offline);
  sameScreen("offline", shown, JSON.parse(play(file, ["--screen", "json"])));
  assert.deepEqual(requests.filter((url) => !url.startsWith("data:") && url !== "file://" + html), [],
                   "the page fetched something");
  assert.deepEqual(offlineProblems, [], "the page reported errors offline");
  console.log("download, print, command, #line= and offline as play and the design have them");
}

(async () => {
  const parts = { screens: screensPart, keys: keysPart, timing: timingPart, services: servicesPart };
  if (!parts[part]) throw new Error("unknown part " + part);
  const { browser, close } = await launch();
  try {
    await parts[part](browser);
  } finally {
    await close();
  }
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
