// The web pages of the two deliverables in headless Chromium (puppeteer-core, the installed
// browser): page size, first screen, time from a key event to the painted screen, CPU. Then
// the pages of a 752 KB and a 10 MB text, made here (the whole text in the page, read as
// one): `selfdoc html`'s time, page size, first screen, End and a find of a word only the
// last part holds, PgDn across a part's edge, and the page's JavaScript heap.
//
//   node page_bench.js SELFDOC BUILD_DIR [--seconds N]
//
// Goals: each page of a deliverable under 200 KB, under 90 KB gzipped.
"use strict";
const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const zlib = require("node:zlib");
const puppeteer = require("puppeteer-core");

const [selfdoc, buildDir] = process.argv.slice(2);
const secondsAt = process.argv.indexOf("--seconds");
const seconds = secondsAt > 0 ? Number(process.argv[secondsAt + 1]) : 5;
const work = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-page-bench-"));

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Milliseconds from the key event to the paint that the viewer made before it waited again.
async function keyToPaint(tab, key, times) {
  return tab.evaluate(async (key, times) => {
    const p = window.selfdocPage;
    const spans = [];
    for (let i = 0; i < times; i++) {
      const before = p.state.paints;
      const start = performance.now();
      window.dispatchEvent(new KeyboardEvent("keydown", { key }));
      await p.whenIdle();
      if (p.state.paints > before) spans.push(p.state.lastPaint - start);
    }
    return spans;
  }, key, times);
}

// Numbered lines of words, as a changelog has them, with "zanzibar" only in the third line
// from the end (as the browser test makes them).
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

// Milliseconds from typing a key script to the viewer waiting again with the screen painted.
async function scriptTime(tab, script) {
  return tab.evaluate(async (script) => {
    const p = window.selfdocPage;
    const start = performance.now();
    p.typeScript(script);
    await p.whenIdle();
    return p.state.lastPaint - start;
  }, script);
}

async function longTexts(browser) {
  for (const size of [752 * 1024, 10 * 1024 * 1024]) {
    const name = `long-${size >> 10}k`;
    const text = path.join(work, name + ".txt");
    fs.writeFileSync(text, wordsText(size));
    const page = path.join(work, name + ".html");
    const started = process.hrtime.bigint();
    execFileSync(selfdoc, ["html", text, "-o", page]);
    const writing = Number(process.hrtime.bigint() - started) / 1e6;
    const bytes = fs.readFileSync(page);
    const held = JSON.parse(/<script id="selfdoc-document" type="application\/octet-stream">(\{.*?\})<\/script>/s
      .exec(bytes.toString("latin1"))[1]);
    const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
    console.log(`${name}.html (${(size / 1024).toFixed(0)} KB text, ${held.parts.length} parts): ` +
                `${(bytes.length / 1024).toFixed(1)} KB, gzipped ${(gzipped / 1024).toFixed(1)} KB; html took ${writing.toFixed(0)} ms`);
    const firsts = [], ends = [], finds = [], edges = [];
    let heap = 0;
    for (let run = 0; run < 5; run++) {
      const tab = await browser.newPage();
      await tab.goto("file://" + page);
      await tab.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.paints > 0, { timeout: 60000 });
      await tab.evaluate(() => window.selfdocPage.whenIdle());
      firsts.push(await tab.evaluate(() => window.selfdocPage.state.lastPaint));
      ends.push(await scriptTime(tab, "End"));
      finds.push(await scriptTime(tab, 'Home F "zanzibar" Enter'));
      await scriptTime(tab, `Home ${Array(Math.ceil(held.parts[0][1] / 23) - 1).fill("PgDn").join(" ")}`);
      edges.push(await scriptTime(tab, "PgDn"));
      heap = Math.max(heap, (await tab.metrics()).JSHeapUsedSize);
      await tab.close();
    }
    console.log(`  medians of 5: first screen ${median(firsts).toFixed(1)} ms after the navigation started; ` +
                `End ${median(ends).toFixed(1)} ms; Home and F "zanzibar" ${median(finds).toFixed(1)} ms; ` +
                `PgDn into part 2 ${median(edges).toFixed(1)} ms; JavaScript heap ${(heap / 1048576).toFixed(1)} MB`);
  }
}

// The share of one core that the page's main thread used over `seconds`.
async function cpu(tab, seconds) {
  const before = (await tab.metrics()).TaskDuration;
  await new Promise((resolve) => setTimeout(resolve, seconds * 1000));
  return ((await tab.metrics()).TaskDuration - before) / seconds;
}

(async () => {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "selfdoc-chromium-"));
  const args = ["--no-first-run", "--disable-background-networking", "--disable-component-update", "--disable-sync"];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({ executablePath: "/usr/bin/chromium", headless: true, userDataDir: profile, args });
  try {
    for (const name of ["catalog", "manual"]) {
      const page = path.join(work, name + ".html");
      execFileSync(selfdoc, ["html", path.join(buildDir, name), "-o", page]);
      const bytes = fs.readFileSync(page);
      const gzipped = zlib.gzipSync(bytes, { level: 9 }).length;
      console.log(`${name}.html: ${(bytes.length / 1024).toFixed(1)} KB, gzipped ${(gzipped / 1024).toFixed(1)} KB ` +
                  `(goals: under 200 KB, under 90 KB)`);
      const tab = await browser.newPage();
      await tab.goto("file://" + page);
      await tab.waitForFunction(() => window.selfdocPage && window.selfdocPage.state.paints > 0);
      await tab.evaluate(() => window.selfdocPage.whenIdle());
      const first = await tab.evaluate(() => window.selfdocPage.state.lastPaint);
      console.log(`  first screen painted ${first.toFixed(1)} ms after the navigation started`);
      const pageDowns = await keyToPaint(tab, "PageDown", 20);
      await tab.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Home" })));
      await tab.evaluate(() => window.selfdocPage.whenIdle());
      const downs = await keyToPaint(tab, "ArrowDown", 60);
      console.log(`  PgDn: median ${median(pageDowns).toFixed(2)} ms, worst ${Math.max(...pageDowns).toFixed(2)} ms ` +
                  `(${pageDowns.length}); Down: median ${median(downs).toFixed(2)} ms, worst ` +
                  `${Math.max(...downs).toFixed(2)} ms (${downs.length}), key event to painted screen`);
      await tab.evaluate(() => window.selfdocPage.whenIdle());
      // Once the reader stops, the page tells a screen reader what changed and writes the
      // address, once; idle is what comes after.
      await new Promise((resolve) => setTimeout(resolve, 1000));
      const idle = await cpu(tab, seconds);
      await tab.evaluate(() => window.dispatchEvent(new KeyboardEvent("keydown", { key: "s", code: "KeyS", altKey: true })));
      const scrolling = await cpu(tab, seconds);
      console.log(`  CPU of the page's thread: ${(idle * 100).toFixed(2)} % idle, ` +
                  `${(scrolling * 100).toFixed(2)} % while scrolling by itself (${seconds} s each)`);
      await tab.close();
    }
    await longTexts(browser);
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
