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
//   keys      (also) the browser's own keys stay the browser's, and every key once the
//             document ended
//   services  writing out downloads the text as it reads (the stored bytes as a second
//             choice) and says why a name is refused, PRN prints it, ~/X shows the path of a
//             command that could not be run, #line=N opens at line N, and a page fetches
//             nothing, opens with the network off and names no http: or https: address
//   printing  Ctrl+P prints the text as it reads and T PRN the text as stored, first line to
//             last on many pages (read back from the PDF by poppler's pdftotext)
//   layout    zoom from 100 to 500 % keeps the screen in view and never smaller, in whole
//             device pixels a cell with equal glyphs alike; a phone upright and sideways
//             has 44-pixel keys, Esc apart, types a find and a line number, swipes sideways
//   address   the address follows the view, a changed hash moves it, Back and Forward keep
//             the place; a long wheel flick goes its whole way
//   access    the rows that changed are announced, the text as it reads is in the page (the
//             browser's find, JavaScript off), forced colours and reduced motion, a damaged
//             page says what is wrong
//   crafted   texts that try to end the element they stand in or put markup or script into
//             the page stay text: the page's text, its download and its screen are what text
//             and play give, with JavaScript on and off
//   embed     `html --fragment` in another page takes keys and the wheel only while it has
//             the focus and leaves the host page's address alone
//   long      a 752 KB and a 10 MB text read as one: End shows the last line, F finds a word
//             only the last part holds, go to line reaches a line of the third part, the keys cross
//             the parts' edges both ways, the address names the whole text's line
//   plain     plain texts show as the file says: tildes of logs, dotfiles, terminfo, Lua and
//             git; a 5,000-byte line and a 90 KB one-line file to their last bytes; --wrap 78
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

function page(file, name, args = []) {
  const out = path.join(workDir, name + ".html");
  execFileSync(selfdoc, ["html", file, "-o", out, ...args]);
  return out;
}

function pack(docFile, title, name) {
  const out = path.join(workDir, name + ".sdx");
  execFileSync(selfdoc, ["pack", docFile, "-o", out, "--title", title, "--cp437", "--markup"]);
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
  await tab.waitForSelector("#keys button", { timeout: 5000 }).catch(() => {});  // made after the first screen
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
    ...[1, 2, 3, 4, 7, 8, 9, 10].map((f) => [["F" + f], "F" + f]),  // F5 and F6 are the browser's
    [["Alt", "KeyK"], "A-k"],
    [["KeyX"], "x"], [["Shift", "KeyX"], "X"], [["Digit7"], "7"], [["Space"], "Space"],
    [["Backspace"], "Backspace"], [["Enter"], "Enter"], [["Escape"], "Esc"],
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

  // The browser keeps its own keys, and after the document has ended every key.
  const { tab: kept } = await open(browser, page(text, "keys-kept"));
  const refusedKeys = await kept.evaluate((keys) => keys.map((init) => {
    const event = new KeyboardEvent("keydown", { ...init, bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented ? JSON.stringify(init) : null;
  }).filter((taken) => taken), browserKeys);
  assert.deepEqual(refusedKeys, [], "the page took keys that are the browser's");
  assert.deepEqual(await kept.evaluate(() => window.selfdocPage.state.keyLog), [], "a browser key reached the viewer");
  await kept.keyboard.press("Escape");
  await kept.evaluate(() => window.selfdocPage.whenIdle());
  const afterEnd = await kept.evaluate(() => ["x", "PageDown", "Escape", " "].map((key) => {
    const event = new KeyboardEvent("keydown", { key, bubbles: true, cancelable: true });
    window.dispatchEvent(event);
    return event.defaultPrevented;
  }));
  assert.deepEqual(afterEnd, [false, false, false, false], "the page took keys after the document ended");
  const again = await kept.$$eval("#note button", (buttons) => buttons.map((b) => b.textContent));
  assert.deepEqual(again, ["Read it again"], "an ended document offers no way to read it again");
  console.log(`${browserKeys.length} browser keys stay the browser's, and every key once the document ended`);
}

// The keys the browser keeps (the README's table), as key events.
const browserKeys = [
  { key: "+", code: "Equal", ctrlKey: true, shiftKey: true }, { key: "=", code: "Equal", ctrlKey: true },
  { key: "-", code: "Minus", ctrlKey: true }, { key: "0", code: "Digit0", ctrlKey: true },
  { key: "+", code: "NumpadAdd", ctrlKey: true }, { key: "-", code: "NumpadSubtract", ctrlKey: true },
  { key: "ArrowLeft", code: "ArrowLeft", altKey: true }, { key: "ArrowRight", code: "ArrowRight", altKey: true },
  { key: "r", code: "KeyR", ctrlKey: true }, { key: "F5", code: "F5" }, { key: "F5", code: "F5", ctrlKey: true },
  { key: "l", code: "KeyL", ctrlKey: true }, { key: "d", code: "KeyD", altKey: true }, { key: "F6", code: "F6" },
  { key: "Tab", code: "Tab" }, { key: "Tab", code: "Tab", shiftKey: true },
  { key: "a", code: "KeyA", ctrlKey: true }, { key: "c", code: "KeyC", ctrlKey: true },
  { key: "f", code: "KeyF", ctrlKey: true }, { key: "p", code: "KeyP", ctrlKey: true },
  { key: "F11", code: "F11" }, { key: "F12", code: "F12" }, { key: "x", code: "KeyX", metaKey: true },
];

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

  // Writing out offers the text as it reads (UTF-8, LF) as a download of the name typed, and
  // the stored bytes as a second choice; PRN prints it.
  const readable = execFileSync(selfdoc, ["text", file]);
  const downloads = fs.mkdtempSync(path.join(workDir, "downloads-"));
  const { tab, problems } = await open(browser, html, "", async (t) => {
    await (await t.createCDPSession()).send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    await t.evaluateOnNewDocument(() => { window.print = () => {}; });
  });
  await tab.evaluate(() => window.selfdocPage.typeScript('T "PRN" Enter T "notes.txt" Enter'));
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  const downloaded = path.join(downloads, "notes.txt");
  for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await new Promise((r) => setTimeout(r, 50));
  assert.ok(fs.readFileSync(downloaded).equals(readable), "the download is not the text as `selfdoc text` writes it");
  await tab.click("#note button");
  const state = await tab.evaluate(() => window.selfdocPage.state);
  assert.deepEqual(state.downloads, [{ name: "notes.txt", size: readable.length, form: "text" },
                                     { name: "notes.txt", size: stored.length, form: "stored" }],
                   "writing out offered other downloads");
  assert.equal(state.prints.length, 1, "PRN did not print");
  assert.equal(state.prints[0], body.replaceAll("\r", ""), "PRN printed another text");
  const written = JSON.parse(play(file, ["--keys", 'T "PRN" Enter T "notes.txt" Enter', "--screen", "json",
                                         "--dir", fs.mkdtempSync(path.join(workDir, "play-"))]));
  sameScreen("write out", await screenOf(tab), written);
  assert.deepEqual(problems, [], "the page reported errors");

  // A name that a page cannot take says why beside the screen; the screen is the viewer's.
  for (const [name, why] of [["A:NOTES", "DOS refuses the name \"A:NOTES\""], ["CON", "a page has no CON device"]]) {
    await tab.evaluate((name) => window.selfdocPage.typeScript(`T Esc T "${name}" Enter`), name);
    await tab.evaluate(() => window.selfdocPage.whenIdle());
    const said = await tab.$eval("#note", (n) => n.textContent);
    assert.ok(said.includes(why), `writing out to ${name} says "${said}"`);
  }
  sameScreen("refused name", await screenOf(tab), written);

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

// The text of a printed PDF, page by page, as poppler's pdftotext reads it.
function printedPages(tab, name) {
  return (async () => {
    const pdf = path.join(workDir, name + ".pdf");
    await tab.pdf({ path: pdf, format: "A4" });
    return execFileSync("pdftotext", ["-layout", pdf, "-"], { encoding: "utf8" }).split("\f").filter((p) => p.trim());
  })();
}

async function printingPart(browser) {
  const lines = ["First ~1Fline~07 of the text", ...Array.from({ length: 1123 }, (_, i) => `line ${i + 2}`),
                 "Last line, 1125"];
  const docFile = path.join(workDir, "printing.txt");
  fs.writeFileSync(docFile, lines.join("\r\n") + "\r\n");
  const html = page(pack(docFile, "Printing", "printing"), "printing");
  const { tab, problems } = await open(browser, html, "", (t) => t.evaluateOnNewDocument(() => {
    window.printed = 0;
    window.print = () => { window.printed++; };  // the dialogue, as the page would open it
  }));

  // The browser's own printing: the whole text as it reads, black on white, on many pages.
  const check = (pages, first, what) => {
    const all = pages.join("\n");
    assert.ok(pages.length > 10, `${what} printed ${pages.length} pages`);
    assert.ok(pages[0].trimStart().startsWith(first), `${what}: the first page starts "${pages[0].trim().slice(0, 40)}"`);
    assert.ok(all.includes("Last line, 1125"), `${what}: the last line is not printed`);
    for (const n of [2, 500, 1124]) assert.match(all, new RegExp(`^\\s*line ${n}\\s*$`, "m"), `${what}: line ${n} is missing`);
  };
  check(await printedPages(tab, "ctrl-p"), "First line of the text", "Ctrl+P");

  // T and PRN: the text as stored, markup and all, every line from the first.
  await tab.evaluate(() => window.selfdocPage.typeScript('T "PRN" Enter'));
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  await tab.waitForFunction(() => window.printed === 1);
  check(await printedPages(tab, "prn"), "First ~1Fline~07 of the text", "T PRN");

  // Once the viewer has a key again, the browser's printing prints the text as it reads.
  await tab.keyboard.press("ArrowDown");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  check(await printedPages(tab, "ctrl-p-again"), "First line of the text", "Ctrl+P after T PRN");
  assert.deepEqual(problems, [], "the page reported errors");
  console.log("Ctrl+P prints the text as it reads and T PRN the text as stored, every line on many pages");
}

// The screen's box in device pixels, and the cell the page chose.
const boxOf = (tab) => tab.evaluate(() => {
  const box = document.getElementById("pc").getBoundingClientRect();
  const ratio = window.devicePixelRatio;
  return { top: box.top, left: box.left, width: box.width * ratio, height: box.height * ratio, ratio,
           innerHeight: window.innerHeight, innerWidth: window.innerWidth, scale: window.selfdocPage.state.scale };
});

// Whether every cell of row `row` (all holding one glyph and attribute) looks alike in the
// screenshot, pixel for pixel.
async function cellsAlike(browser, tab, row, cellsFrom, cellsTo) {
  const box = await boxOf(tab);
  const png = await tab.screenshot({ encoding: "base64" });
  const blank = await browser.newPage();
  const result = await blank.evaluate(async (png, box, row, from, to) => {
    const image = new Image();
    image.src = "data:image/png;base64," + png;
    await image.decode();
    const canvas = document.createElement("canvas");
    canvas.width = image.width;
    canvas.height = image.height;
    const context = canvas.getContext("2d");
    context.drawImage(image, 0, 0);
    const w = box.scale.cellWidth, h = box.scale.cellHeight;
    const x0 = Math.round(box.left * box.ratio), y0 = Math.round(box.top * box.ratio) + row * h;
    const cell = (c) => Array.from(context.getImageData(x0 + c * w, y0, w, h).data).join(",");
    const first = cell(from);
    const differing = [];
    for (let c = from + 1; c <= to; c++) if (cell(c) !== first) differing.push(c);
    return differing;
  }, png, box, row, cellsFrom, cellsTo);
  await blank.close();
  return result;
}

async function layoutPart(browser) {
  const docFile = path.join(workDir, "layout.txt");
  fs.writeFileSync(docFile, ["e".repeat(80), ...Array.from({ length: 300 }, (_, i) => `line ${i + 2} needle`)].join("\r\n") + "\r\n");
  const file = pack(docFile, "Layout", "layout");
  const html = page(file, "layout");

  // Zoom: the window keeps its device pixels while CSS pixels grow. The screen keeps its top
  // row in view and never shrinks; every cell is whole device pixels and alike.
  const { tab } = await open(browser, html);
  let last = 0;
  for (const zoom of [1, 1.25, 1.5, 2, 3, 4, 5]) {
    await tab.setViewport({ width: Math.round(1280 / zoom), height: Math.round(800 / zoom), deviceScaleFactor: zoom });
    await new Promise((r) => setTimeout(r, 100));
    const box = await boxOf(tab);
    assert.ok(box.top >= 0 && box.top + box.height / box.ratio <= box.innerHeight + 0.5,
              `at ${zoom * 100} % the screen is not within the window: ${JSON.stringify(box)}`);
    assert.ok(box.height >= last - 0.5, `at ${zoom * 100} % the screen shrank to ${box.height} device pixels from ${last}`);
    assert.ok(box.height >= 0.9 * 800 || box.width >= 0.9 * 1280, `at ${zoom * 100} % the screen does not fill the window`);
    assert.equal(Math.round(box.width), 80 * box.scale.cellWidth, `at ${zoom * 100} % a cell is not whole device pixels`);
    last = box.height;
  }
  await tab.setViewport({ width: 1280, height: 800, deviceScaleFactor: 1 });
  await new Promise((r) => setTimeout(r, 100));
  assert.deepEqual(await cellsAlike(browser, tab, 1, 0, 79), [], "equal glyphs are drawn differently at 1280 x 800");

  // A phone, upright and sideways: the keys a reader needs, 44 CSS pixels at least, Esc
  // away from the paging keys and only on a second tap; typing through the field.
  for (const [width, height] of [[390, 844], [844, 390]]) {
    const { tab: phone, problems } = await open(browser, html, "", (t) =>
      t.setViewport({ width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true }));
    // Two fingers are the browser's: the screen leaves pinch-zoom to it, and the page allows it.
    const pinch = await phone.evaluate(() => ({ action: getComputedStyle(document.getElementById("pc")).touchAction,
      viewport: document.querySelector('meta[name="viewport"]').content }));
    assert.ok(pinch.action.includes("pinch-zoom") && !/user-scalable\s*=\s*no|maximum-scale/.test(pinch.viewport),
              `pinch-zoom is blocked: ${JSON.stringify(pinch)}`);
    const boxes = await phone.$$eval("#bar button, #typing", (elements) => elements.filter((e) => e.offsetParent)
      .map((e) => { const b = e.getBoundingClientRect(); return { label: e.textContent, x: b.x, y: b.y, w: b.width, h: b.height }; }));
    for (const b of boxes) assert.ok(b.w >= 44 && b.h >= 44, `${width} x ${height}: "${b.label}" is ${b.w} x ${b.h}`);
    const at = (label) => boxes.find((b) => b.label === label);
    for (const label of ["Enter", "Space", "↑", "↓", "←", "→", "PgUp", "PgDn", "Find", "Line"]) assert.ok(at(label), `no ${label} key`);
    const esc = at("Esc");
    for (const label of ["PgUp", "PgDn"]) {
      const other = at(label);
      const apart = Math.max(esc.x - (other.x + other.w), other.x - (esc.x + esc.w), esc.y - (other.y + other.h), other.y - (esc.y + esc.h));
      assert.ok(apart >= 44, `${width} x ${height}: Esc is ${apart} px from ${label}`);
    }
    const tap = async (label) => {
      const b = boxes.find((x) => x.label === label);
      await phone.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
    };
    await tap("Esc");
    await phone.evaluate(() => window.selfdocPage.whenIdle());
    assert.equal(await phone.evaluate(() => window.selfdocPage.state.ended), null, "one tap on Esc ended the document");

    // Find and go to line, typed through the on-screen keyboard's field (an input event, as
    // a phone's keyboard sends it).
    const typeIn = (text) => phone.evaluate((text) => {
      const field = document.getElementById("typing");
      field.value = text;
      field.dispatchEvent(new InputEvent("input", { inputType: "insertText", data: text }));
    }, text);
    await phone.focus("#typing");
    await tap("Find");
    // Backspace as a phone's keyboard sends it: no key event, only a deletion of the field.
    await typeIn("line 2000");
    await phone.evaluate(() => document.getElementById("typing").dispatchEvent(
      new InputEvent("beforeinput", { inputType: "deleteContentBackward", cancelable: true })));
    await typeIn(" ");
    await tap("Enter");
    await phone.evaluate(() => window.selfdocPage.whenIdle());
    sameScreen(`${width} x ${height} find`, await screenOf(phone),
               JSON.parse(play(file, ["--keys", 'f "line 200 " Enter', "--screen", "json"])));
    await tap("Line");
    await typeIn("250");
    await tap("Enter");
    await phone.evaluate(() => window.selfdocPage.whenIdle());
    sameScreen(`${width} x ${height} go to line`, await screenOf(phone),
               JSON.parse(play(file, ["--keys", 'f "line 200 " Enter n "250" Enter', "--screen", "json"])));

    // A sideways swipe of 20 columns' width moves 20 columns.
    const pc = await boxOf(phone);
    const column = pc.width / pc.ratio / 80;
    const touch = await phone.touchscreen.touchStart(pc.left + 70 * column, pc.top + 100);
    for (let x = 70; x >= 40; x -= 5) await touch.move(pc.left + x * column, pc.top + 100);
    await touch.end();
    await phone.evaluate(() => window.selfdocPage.whenIdle());
    sameScreen(`${width} x ${height} swipe`, await screenOf(phone),
               JSON.parse(play(file, ["--keys", 'f "line 200 " Enter n "250" Enter Right', "--screen", "json"])));
    assert.deepEqual(problems, [], "the page reported errors");
    await phone.close();
  }
  console.log("zoom 100-500 %: the screen whole, in view and never smaller; a phone types, swipes and keeps Esc apart");
}

async function addressPart(browser) {
  const docFile = path.join(workDir, "address.txt");
  fs.writeFileSync(docFile, Array.from({ length: 400 }, (_, i) => `line ${i + 1}`).join("\r\n") + "\r\n");
  const file = pack(docFile, "Address", "address");
  const html = page(file, "address");
  const { tab } = await open(browser, html);
  const historyLength = await tab.evaluate(() => history.length);

  // The address follows the reader, replacing its entry.
  for (let i = 0; i < 4; i++) await tab.keyboard.press("PageDown");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  await tab.waitForFunction(() => location.hash === "#line=93", { timeout: 3000 })
    .catch(async () => assert.fail(`the address says ${await tab.evaluate(() => location.hash)}, not #line=93`));
  assert.equal(await tab.evaluate(() => history.length), historyLength, "moving added entries to the history");

  // A changed address moves the view.
  await tab.evaluate(() => { location.hash = "#line=300"; });
  await tab.waitForFunction(() => window.selfdocPage.topLine() === 300);
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  sameScreen("#line=300", await screenOf(tab), JSON.parse(play(file, ["--keys", 'n "300" Enter', "--screen", "json"])));

  // Away and Back from file://: the page opens at its place again.
  await tab.keyboard.press("ArrowDown");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  await tab.waitForFunction(() => location.hash === "#line=301");
  await tab.goto("file://" + path.join(workDir, "address.txt"));
  await tab.goBack();
  await tab.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.paints > 0);
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  assert.equal(await tab.evaluate(() => window.selfdocPage.topLine()), 301, "Back did not keep the place");
  await tab.goForward();
  await tab.goBack();
  await tab.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.paints > 0);
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  assert.equal(await tab.evaluate(() => window.selfdocPage.topLine()), 301, "Forward and Back did not keep the place");

  // A large flick of the wheel scrolls its whole distance, past the key buffer's 15.
  const { tab: wheel } = await open(browser, html);
  await wheel.evaluate(() => {
    document.getElementById("pc").dispatchEvent(new WheelEvent("wheel", { deltaY: 40, deltaMode: 1, bubbles: true, cancelable: true }));
  });
  await wheel.evaluate(() => window.selfdocPage.whenIdle());
  assert.equal(await wheel.evaluate(() => window.selfdocPage.topLine()), 41, "a flick of 40 lines did not scroll 40 lines");
  // Sideways, by 20 columns for every 20 columns' width.
  const columns = await wheel.evaluate(() => {
    const pc = document.getElementById("pc");
    pc.dispatchEvent(new WheelEvent("wheel", { deltaX: (pc.getBoundingClientRect().width / 80) * 45, bubbles: true, cancelable: true }));
    return window.selfdocPage.state.keyLog.slice(-2);
  });
  await wheel.evaluate(() => window.selfdocPage.whenIdle());
  assert.deepEqual(columns, [0x4D00, 0x4D00], "a sideways wheel of 45 columns did not give Right twice");
  console.log("the address follows the reader and moves the view; Back keeps the place; the wheel goes its whole way");
}

async function accessPart(browser) {
  const docFile = path.join(workDir, "access.txt");
  fs.writeFileSync(docFile, ["~1EThe ~0Ffirst~1F line", ...Array.from({ length: 298 }, (_, i) => `line ${i + 2}`),
                             "The very last line, a rare word: zyzzyva"].join("\r\n") + "\r\n");
  const html = page(pack(docFile, "Access \x1b[31m", "access"), "access");

  // A screen reader hears the rows that changed, politely.
  const { tab } = await open(browser, html);
  assert.equal(await tab.$eval("#changes", (e) => e.getAttribute("aria-live")), "polite");
  await tab.keyboard.press("PageDown");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  await tab.waitForFunction(() => window.selfdocPage.state.announced !== "");
  const heard = await tab.$eval("#changes", (e) => e.textContent);
  assert.ok(heard.includes("line 24") && heard.includes("line 46"), `after PgDn the page announced "${heard.slice(0, 80)}"`);
  assert.ok(!heard.includes("Access"), "after PgDn the page announced the title bar, which did not change");

  // The whole text as it reads is in the page, and the browser's find finds its last line.
  assert.ok(await tab.evaluate(() => window.find("zyzzyva")), "the browser's find does not find the last line");
  const reading = await tab.$eval("#reading-text", (e) => e.textContent);
  assert.equal(reading, execFileSync(selfdoc, ["text", "--markup", docFile], { encoding: "utf8" }), "the page's text is not the text as it reads");
  const title = await tab.title();
  assert.ok(!/[\x00-\x1f]/.test(title), `the title holds control characters: ${JSON.stringify(title)}`);

  // Forced colours leave the screen's text layer clear, reduced motion stops the cursor.
  // (puppeteer's own call knows no forced-colors; the protocol does)
  await (await tab.createCDPSession()).send("Emulation.setEmulatedMedia", {
    features: [{ name: "forced-colors", value: "active" }, { name: "prefers-reduced-motion", value: "reduce" }] });
  const styles = await tab.evaluate(() => ({
    text: getComputedStyle(document.querySelector("#text div")).color,
    cursor: getComputedStyle(document.getElementById("cursor")).animationName,
  }));
  assert.equal(styles.text, "rgba(0, 0, 0, 0)", "forced colours paint the text layer");
  assert.equal(styles.cursor, "none", "the cursor blinks under reduced motion");

  // With JavaScript off: a short note and the text, no black screen.
  const off = await browser.newPage();
  await off.setJavaScriptEnabled(false);
  await off.goto("file://" + html);
  const seen = await off.evaluate(() => ({
    note: document.querySelector("noscript") !== null,
    stage: getComputedStyle(document.getElementById("stage")).display,
    text: document.body.innerText,
  }));
  assert.equal(seen.stage, "none", "with JavaScript off the black screen stays");
  assert.ok(seen.text.includes("takes JavaScript") && seen.text.includes("zyzzyva") && seen.text.includes("The first line"),
            "with JavaScript off the page shows no note or no text");

  // A damaged page says what is wrong where the screen would be.
  const damagedFile = path.join(workDir, "damaged.html");
  fs.writeFileSync(damagedFile, fs.readFileSync(html, "utf8").replace("line 150\n", "line 150 changed\n"));
  const broken = await browser.newPage();
  await broken.goto("file://" + damagedFile);
  await broken.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.refused !== null);
  const damage = await broken.$eval("#damage", (e) => ({ text: e.textContent, shown: e.getBoundingClientRect().height > 100 }));
  assert.ok(damage.shown && /cannot show its document/.test(damage.text), `a damaged page shows ${JSON.stringify(damage)}`);
  console.log("changes announced, the text in the page for find and without JavaScript, colours and motion as asked");
}

// Lines that try to end the element the text stands in, or put markup, a reference or a place
// of the template into the page.
const craftedLines = [
  "</pre></details><script>window.injected = 1</script>",
  "</script><script>window.injected = 2</script></textarea></title></noscript>",
  "<img src=x onerror=\"window.injected = 3\"><!-- a comment never closed",
  "]]> <![CDATA[ x ]]> --> <? ?> <!DOCTYPE x>",
  "\"double\" 'single' `back` a=\"b\" c='d'",
  "&amp; &lt; &#39; &#x41; &copy &nbsp; && a&b &",
  "@SELFDOC_TEXT@ @SELFDOC_DOCUMENT@ @SELFDOC_TITLE@",
];

async function craftedPart(browser) {
  const crafted = Buffer.from(craftedLines.join("\n") + "\n");
  const texts = [["bom.txt", Buffer.concat([Buffer.from([0xEF, 0xBB, 0xBF]), crafted])],
                 ["bytes.txt", Buffer.concat([crafted, Buffer.from("NUL\0 \x01\x1b[31m\x7f a\rb \f\t\xff\xfe \xc3(\n", "latin1")])]];
  for (const [name, content] of texts) {
    const file = path.join(workDir, name);
    fs.writeFileSync(file, content);
    const html = page(file, "crafted-" + path.parse(name).name);
    const readable = execFileSync(selfdoc, ["text", file]);
    const off = await browser.newPage();
    await off.setJavaScriptEnabled(false);
    await off.goto("file://" + html);
    assert.equal(await off.$eval("#reading-text", (e) => e.textContent), readable.toString("utf8"),
                 `${name}: with JavaScript off the page's text is not what text gives`);
    await off.close();
    const downloads = fs.mkdtempSync(path.join(workDir, "downloads-"));
    const { tab, problems } = await open(browser, html, "", async (t) => {
      await (await t.createCDPSession()).send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });
    });
    const seen = await tab.evaluate(() => ({
      injected: typeof window.injected, images: document.images.length, refused: window.selfdocPage.state.refused,
      inside: document.getElementById("reading-text").children.length, text: document.getElementById("reading-text").textContent,
    }));
    assert.deepEqual({ ...seen, text: undefined }, { injected: "undefined", images: 0, refused: null, inside: 0, text: undefined },
                     `${name}: the text got out of its element`);
    assert.equal(seen.text, readable.toString("utf8"), `${name}: the page's text is not what text gives`);
    await sameAsPlay(tab, file, ["Home"]);
    await tab.evaluate(() => window.selfdocPage.typeScript('T "OUT.TXT" Enter'));
    await tab.evaluate(() => window.selfdocPage.whenIdle());
    const downloaded = path.join(downloads, "OUT.TXT");
    for (let i = 0; i < 100 && !fs.existsSync(downloaded); i++) await new Promise((r) => setTimeout(r, 50));
    assert.ok(fs.readFileSync(downloaded).equals(readable), `${name}: the download is not what text gives`);
    await tab.click("#note button");
    const packed = path.join(workDir, name + ".sdx");
    execFileSync(selfdoc, ["pack", file, "-o", packed]);
    assert.deepEqual((await tab.evaluate(() => window.selfdocPage.state.downloads)).map((d) => d.size),
                     [readable.length, execFileSync(selfdoc, ["extract", packed]).length], `${name}: T wrote other sizes`);
    assert.deepEqual(problems, [], `${name}: the page reported errors`);
    await tab.close();
  }
  console.log("texts that try to end their element or put markup in the page read as themselves");
}

async function embedPart(browser) {
  const docFile = path.join(workDir, "embed.txt");
  fs.writeFileSync(docFile, Array.from({ length: 100 }, (_, i) => `line ${i + 1}`).join("\r\n") + "\r\n");
  const fragment = path.join(workDir, "embed-fragment.html");
  execFileSync(selfdoc, ["html", docFile, "-o", fragment, "--fragment"]);
  const piece = fs.readFileSync(fragment, "utf8");
  assert.ok(!/<html|<head|<title|<body/i.test(piece), "the fragment holds a page's own elements");
  const host = path.join(workDir, "embed-host.html");
  fs.writeFileSync(host, `<!DOCTYPE html><html><head><meta charset="utf-8"><title>A blog</title></head><body>
<h1>A blog</h1><p>Before. <input id="other"></p>${piece}<p style="height: 2000px">After.</p></body></html>`);
  const { tab, problems } = await open(browser, host);

  // The host page keeps its keys, its wheel and its address until the document has the focus.
  await tab.click("#other");
  await tab.keyboard.type("n2");
  await tab.keyboard.press("PageDown");
  const wheelTaken = () => tab.evaluate(() => {
    const event = new WheelEvent("wheel", { deltaY: 3, deltaMode: 1, bubbles: true, cancelable: true });
    document.getElementById("pc").dispatchEvent(event);
    return event.defaultPrevented;
  });
  assert.equal(await wheelTaken(), false, "the document took the wheel without the focus");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  assert.deepEqual(await tab.evaluate(() => window.selfdocPage.state.keyLog), [], "keys for the host page reached the viewer");
  assert.equal(await tab.$eval("#other", (e) => e.value), "n2", "the host page's field lost its keys");

  // Clicked, it has them.
  await tab.click("#pc");
  await tab.keyboard.press("PageDown");
  await tab.evaluate(() => window.selfdocPage.whenIdle());
  assert.equal(await tab.evaluate(() => window.selfdocPage.topLine()), 24, "PgDn did not reach the focused document");
  assert.equal(await tab.evaluate(() => location.hash), "", "the document changed the host page's address");
  const box = await boxOf(tab);
  assert.ok(box.width / box.ratio <= (await tab.evaluate(() => document.body.clientWidth)) + 0.5, "the document is wider than its place");
  assert.deepEqual(problems, [], "the page reported errors");
  console.log("a fragment in another page takes keys and the wheel only with the focus, and leaves its address");
}

// Markdown texts as pages: this project's README and architecture page, a few of the READMEs
// this machine's packages install (those that fit one document) and one written here, each
// as play shows it, then after F1 (the first chapter) and F1 again (the contents).
async function markdownPart(browser) {
  const source = path.resolve(screensDir, "..", "..");
  const written = path.join(workDir, "written.md");
  fs.writeFileSync(written, "# Written\n\nSome *text* and a ~ tilde.\n\n## First\n\n| a | b |\n|---|--:|\n" +
                            "| 1 | 2 |\n\n## Second\n\n- [x] done\n- [ ] open\n");
  const docs = "/usr/share/doc";
  const machine = (fs.existsSync(docs) ? fs.readdirSync(docs).sort() : [])
    .map((d) => path.join(docs, d, "README.md"))
    .filter((f) => fs.existsSync(f) && fs.statSync(f).size < 20000)
    .slice(0, 3);
  const texts = [path.join(source, "README.md"), path.join(source, "docs", "architecture.md"), written, ...machine];
  for (const [n, text] of texts.entries()) {
    const html = page(text, `markdown-${n}`);
    const { tab, problems } = await open(browser, html);
    const typed = [];
    for (const key of [null, "F1", "F1"]) {
      if (key) {
        typed.push(key);
        await tab.evaluate((k) => { window.selfdocPage.typeScript(k); }, key);
        await tab.evaluate(() => window.selfdocPage.whenIdle());
      }
      const played = JSON.parse(play(text, ["--keys", typed.join(" "), "--screen", "json"]));
      sameScreen(`${text} after '${typed.join(" ")}'`, await screenOf(tab), played);
    }
    assert.deepEqual(problems, [], `${text}: the page reported errors`);
    await tab.close();
  }
  console.log(`${texts.length} Markdown texts show in the page as play shows them: ${texts.join(", ")}`);
}

// Numbered lines of words, as a changelog has them, with "zanzibar" only in the third line
// from the end.
function wordsText(size) {
  const words = ["alpha", "beta", "gamma", "delta", "epsilon", "zeta", "theta"];
  const lines = [];
  let length = 0;
  for (let n = 1, seed = 7; length < size; n++) {
    seed = (seed * 1103515245 + 12345) % 2147483648;
    let line = `line ${n}:`;
    for (let w = 0; w < 3 + (seed >> 16) % 10; w++) line += " " + words[(seed >> (w + 3)) % words.length];
    lines.push(line);
    length += line.length + 1;
  }
  lines[lines.length - 3] += " zanzibar";
  return lines.join("\n") + "\n";
}

// The page and play after each step of keys typed one after another, the same screen.
async function sameAsPlay(tab, file, steps, args = []) {
  const typed = [];
  const screens = [];
  for (const keys of steps) {
    typed.push(keys);
    await tab.evaluate((k) => { window.selfdocPage.typeScript(k); }, keys);
    await tab.evaluate(() => window.selfdocPage.whenIdle());
    const shown = await screenOf(tab);
    sameScreen(`${path.basename(file)} after '${typed.join(" ")}'`, shown,
               JSON.parse(play(file, [...args, "--keys", typed.join(" "), "--screen", "json"])));
    screens.push(shown.rows);
  }
  return screens;
}

async function longPart(browser) {
  for (const size of [752 * 1024, 10 * 1024 * 1024]) {
    const name = `long-${size >> 10}k`;
    const text = path.join(workDir, name + ".txt");
    const content = wordsText(size);
    fs.writeFileSync(text, content);
    const lines = content.split("\n").length - 1;
    const html = page(text, name);
    // Where the third part begins, as the page holds its parts.
    const held = JSON.parse(/<script id="selfdoc-document" type="application\/octet-stream">(\{.*?\})<\/script>/s
      .exec(fs.readFileSync(html, "latin1"))[1]);
    assert.ok(held.parts.length >= 3, `${name}: the page holds ${held.parts.length} parts`);
    const part3 = held.parts[0][1] + held.parts[1][1] + 1;
    const inPart3 = part3 + 100;
    const { tab, problems } = await open(browser, html);
    const firstPageDowns = Array(Math.ceil(held.parts[0][1] / 23)).fill("PgDn").join(" ");
    const [end, found, goneTo, backOver, onOver] = await sameAsPlay(tab, text, [
      "End", 'Home F "zanzibar" Enter', `N "${inPart3}" Enter`, `N "${part3}" Enter Up`, `Home ${firstPageDowns}`]);
    assert.ok(end[23].startsWith(`line ${lines}:`), `${name}: End shows |${end[23].trim()}|, not the last line`);
    assert.match(end[0], new RegExp(` of ${lines}\\b`), `${name}: End's title does not say the whole text's lines`);
    assert.ok(found[1].startsWith(`line ${lines - 2}:`) && found[1].includes(" zanzibar"),
              `${name}: F "zanzibar" shows |${found[1].trim()}|`);
    assert.ok(goneTo[1].startsWith(`line ${inPart3}:`), `${name}: going to line ${inPart3} shows |${goneTo[1].trim()}|`);
    assert.match(goneTo[0], new RegExp(`lines ${part3}-`), `${name}: line ${inPart3} is not shown in part 3`);
    assert.ok(backOver[23].startsWith(`line ${part3 - 1}:`),
              `${name}: Up on part 3's first page ends on |${backOver[23].trim()}|, not part 2's last line`);
    assert.ok(onOver[0].includes(`lines ${held.parts[0][1] + 1}-`), `${name}: PgDn did not go on into part 2`);
    // Writing out gives the whole text, as it reads and, the second choice, as stored.
    await tab.evaluate(() => { window.selfdocPage.typeScript('T "WHOLE.TXT" Enter'); });
    await tab.evaluate(() => window.selfdocPage.whenIdle());
    await tab.evaluate(() => document.querySelector("#note button").click());
    assert.deepEqual((await tab.evaluate(() => window.selfdocPage.state.downloads)).map((d) => [d.form, d.size]),
                     [["text", content.length], ["stored", content.length + lines]], `${name}: T did not write the whole text`);
    // The go-to-line prompt waits for the reader between keys (the page's thread given back).
    for (const key of ["n", ..."2500", "Enter"]) {
      await tab.keyboard.press(key);
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
    await tab.evaluate(() => window.selfdocPage.whenIdle());
    assert.equal(await tab.evaluate(() => window.selfdocPage.topLine()), 2500, `${name}: N typed key by key went elsewhere`);
    assert.deepEqual(problems, [], `${name}: the page reported errors`);
    await tab.close();
    // The address names the whole text's line, and opens the page there (past 99999 too).
    for (const line of [inPart3, lines - 30]) {
      const { tab: again } = await open(browser, html, `#line=${line}`);
      assert.equal(await again.evaluate(() => window.selfdocPage.topLine()), line, `${name}: #line=${line} opened elsewhere`);
      await again.evaluate(() => window.selfdocPage.typeScript("Down"));
      await again.evaluate(() => window.selfdocPage.whenIdle());
      await again.waitForFunction((l) => location.hash === `#line=${l}`, { timeout: 3000 }, line + 1)
        .catch(async () => assert.fail(`${name}: the address says ${await again.evaluate(() => location.hash)}`));
      await again.close();
    }
  }
  console.log("a 752 KB and a 10 MB text read as one in the page, as play shows them");
}

async function plainPart(browser) {
  // Tildes that are no markup, each in a text of its kind: every line shows as the file has it.
  const tildes = [
    ["dpkg.log", "2024-05-02 10:01:07 upgrade libssl3:amd64 3.0.11-1~deb12u1 3.0.11-1~deb12u2\n" +
                 "2024-05-02 10:01:08 status half-configured libssl3:amd64 3.0.11-1~deb12u2\n"],
    [".bashrc", "[ -f ~/.bash_aliases ] && . ~/.bash_aliases\nexport PATH=~/.local/bin:$PATH\n"],
    ["xterm.terminfo", "xterm-new|modern xterm,\n\tkdch1=\\E[3~~, kend=\\EOF, khome=\\EOH,\n"],
    ["compare.lua", "if a ~= b then\n  print(\"differ\")\nend\n"],
    ["git.txt", "git rebase -i HEAD~1\ngit diff HEAD~3..HEAD~1 -- src\n"],
  ];
  for (const [name, content] of tildes) {
    const file = path.join(workDir, name);
    fs.writeFileSync(file, content);
    const { tab, problems } = await open(browser, page(file, "plain-" + name));
    const [rows] = await sameAsPlay(tab, file, ["Home"]);
    content.trimEnd().split("\n").forEach((line, i) => {
      assert.equal(rows[i + 1].trimEnd(), line.replaceAll("\t", "        "), `${name}: row ${i + 1} is not the file's line`);
    });
    assert.deepEqual(problems, [], `${name}: the page reported errors`);
    await tab.close();
  }

  // A 5,000-byte line, folded, and a 90 KB one-line file (two parts): the reader reaches the
  // last bytes sideways, in the page as in play.
  const words = ["lorem", "ipsum", "dolor", "sit", "amet", "consectetur"];
  let long = "";
  for (let i = 0; long.length < 4990; i++) long += words[(i * 7) % words.length] + " ";
  let json = "";
  for (let i = 0; json.length < 90 * 1024; i++) json += `{"k":${i},"v":"${words[i % words.length]}"},`;
  const lines = [["line5000.txt", "before\n" + long.slice(0, 4990) + "LAST-BYTES\nafter\n", "Home"],
                 ["oneline.json", "[" + json + "\"LAST-BYTES\"]", "End"]];
  for (const [name, content, start] of lines) {
    const file = path.join(workDir, name);
    fs.writeFileSync(file, content);
    let rights = 0;
    const keys = () => [start, ...Array(rights).fill("Right")].join(" ");
    while (rights < 80 && !play(file, ["--keys", keys()]).includes("LAST-BYTES")) rights++;
    assert.ok(rights < 80, `${name}: play never shows the last bytes`);
    const { tab, problems } = await open(browser, page(file, "plain-" + name));
    const [shown] = await sameAsPlay(tab, file, [keys()]);
    assert.ok(shown.some((row) => row.includes("LAST-BYTES")), `${name}: the page does not show the last bytes`);
    assert.deepEqual(problems, [], `${name}: the page reported errors`);
    await tab.close();
  }

  // --wrap 78: a paragraph a line, folded at word boundaries within 78 columns.
  const prose = path.join(workDir, "prose.txt");
  const paragraph = Array.from({ length: 60 }, (_, i) => words[(i * 5) % words.length] + i).join(" ");
  fs.writeFileSync(prose, paragraph + "\n\n" + paragraph + "\n");
  const { tab, problems } = await open(browser, page(prose, "plain-prose", ["--wrap", "78"]));
  const [rows] = await sameAsPlay(tab, prose, ["Home"], ["--wrap", "78"]);
  const body = rows.slice(1, 24).map((row) => row.trimEnd());
  assert.ok(body.every((row) => row.length <= 78), "--wrap 78: a row is longer than 78 columns");
  assert.equal(body.slice(0, body.indexOf("")).join(" "), paragraph, "--wrap 78: the paragraph's words are not kept");
  assert.deepEqual(problems, [], "--wrap 78: the page reported errors");
  console.log(`${tildes.length} texts with tildes, a 5,000-byte line, a 90 KB one-line file and --wrap 78 show as the file says`);
}

(async () => {
  const parts = { long: longPart, plain: plainPart, markdown: markdownPart, screens: screensPart, keys: keysPart, timing: timingPart, services: servicesPart,
                  printing: printingPart, layout: layoutPart, address: addressPart, access: accessPart,
                  crafted: craftedPart, embed: embedPart };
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
