// The web pages of the two deliverables in headless Chromium (puppeteer-core, the installed
// browser): page size, first screen, time from a key event to the painted screen, CPU.
//
//   node page_bench.js SELFDOC BUILD_DIR [--seconds N]
//
// Goals: each page under 200 KB, under 90 KB gzipped.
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
  } finally {
    await browser.close();
    fs.rmSync(profile, { recursive: true, force: true });
    fs.rmSync(work, { recursive: true, force: true });
  }
})().catch((error) => {
  console.error(error.message);
  process.exit(1);
});
