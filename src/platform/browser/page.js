// The page around the engine: it paints the PC's text screen on the canvas in the VGA's
// colours and glyphs, keeps the screen's text in the page as text, turns key, wheel and touch
// events into BIOS key words, and serves the machine's waits, downloads and printing. It
// sends nothing anywhere.
"use strict";
(() => {
  const columns = 80, rows = 25, cellWidth = 9, cellHeight = 16;
  const palette = [0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA, 0xAA5500, 0xAAAAAA,
                   0x555555, 0x5555FF, 0x55FF55, 0x55FFFF, 0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF]
    .map((rgb) => 0xFF000000 | (rgb & 0xFF) << 16 | (rgb & 0xFF00) | rgb >> 16);  // ABGR in memory
  // The BIOS keyboard buffer holds 15 keys; more are lost, as on the PC.
  const bufferSize = 15;
  // The VGA blinks text every 16 frames, at 70 frames a second (the cursor, every 8, is the
  // page's CSS animation).
  const textBlinkMs = 16000 / 70;
  const cursorLine = 13;

  const font = Uint8Array.from(atob(selfdocFont), (c) => c.charCodeAt(0));  // 16 rows a glyph
  const canvas = document.getElementById("screen");
  const context = canvas.getContext("2d");
  const image = context.createImageData(canvas.width, canvas.height);
  const pixels = new Uint32Array(image.data.buffer);
  const textLayer = document.getElementById("text");
  const cursorElement = document.getElementById("cursor");
  const note = document.getElementById("note");
  const rowElements = [];
  for (let r = 0; r < rows; r++) rowElements.push(textLayer.appendChild(document.createElement("div")));

  const cells = new Uint8Array(columns * rows * 2);
  const shown = new Uint8Array(cells.length).fill(0xFF);
  let cursor = { row: 0, column: 0 };
  let blinkOff = false;
  let blinking = false;  // some cell has the blink bit
  let glyphs = null;  // the 256 glyphs as characters, for the page's text

  const typed = [];     // the keyboard buffer
  const forWait = [];   // keys typed only when the viewer waits for one
  let wake = null;
  let idleWaiters = [];
  let idle = false;
  let engine = null;

  const state = { ended: null, refused: null, keyLog: [], downloads: [], prints: [], paints: 0, lastPaint: 0 };

  function drawCell(index) {
    const character = cells[index * 2], attribute = cells[index * 2 + 1];
    const background = palette[(attribute >> 4) & 7];
    const foreground = attribute & 0x80 && blinkOff ? background : palette[attribute & 15];
    const x0 = (index % columns) * cellWidth, y0 = Math.floor(index / columns) * cellHeight;
    // The ninth column repeats the eighth for the line-drawing glyphs 0xC0 to 0xDF, so lines join.
    const ninth = character >= 0xC0 && character <= 0xDF;
    for (let y = 0; y < cellHeight; y++) {
      const bits = font[character * cellHeight + y];
      const row = (y0 + y) * canvas.width + x0;
      for (let x = 0; x < 8; x++) pixels[row + x] = bits & (0x80 >> x) ? foreground : background;
      pixels[row + 8] = ninth && bits & 1 ? foreground : background;
    }
  }

  function placeCursor() {
    if (cursor.row >= rows || cursor.column >= columns) {
      cursorElement.style.display = "none";
      return;
    }
    const attribute = cells[(cursor.row * columns + cursor.column) * 2 + 1];
    const rgb = palette[attribute & 15];
    cursorElement.style.background = `rgb(${rgb & 0xFF}, ${(rgb >> 8) & 0xFF}, ${(rgb >> 16) & 0xFF})`;
    cursorElement.style.left = (cursor.column * 100) / columns + "%";
    cursorElement.style.top = ((cursor.row * cellHeight + cursorLine) * 100) / canvas.height + "%";
    cursorElement.style.display = "block";
  }

  // Draws the cells that changed (with `blinks`, the blinking ones too) and puts only the rows
  // drawn on the canvas; then the text rows that changed and the cursor.
  function draw(blinks) {
    const changedRows = new Set();
    let top = rows, bottom = -1;
    blinking = false;
    for (let i = 0; i < columns * rows; i++) {
      const changed = cells[i * 2] !== shown[i * 2] || cells[i * 2 + 1] !== shown[i * 2 + 1];
      const cellBlinks = (cells[i * 2 + 1] & 0x80) !== 0;
      blinking ||= cellBlinks;
      const row = Math.floor(i / columns);
      if (changed) changedRows.add(row);
      if (changed || (blinks && cellBlinks)) {
        drawCell(i);
        top = Math.min(top, row);
        bottom = Math.max(bottom, row);
      }
    }
    shown.set(cells);
    if (bottom >= top) {
      context.putImageData(image, 0, 0, 0, top * cellHeight, canvas.width, (bottom - top + 1) * cellHeight);
    }
    for (const r of changedRows) {
      let line = "";
      for (let c = 0; c < columns; c++) line += glyphs[cells[(r * columns + c) * 2]];
      rowElements[r].textContent = line;
    }
    placeCursor();
  }

  function fitText() {
    const box = canvas.getBoundingClientRect();
    if (box.width === 0) return;
    textLayer.style.transform = "none";
    textLayer.style.width = "auto";
    const rowHeight = box.height / rows;
    textLayer.style.fontSize = rowHeight * 0.8 + "px";
    textLayer.style.lineHeight = rowHeight + "px";
    for (const element of rowElements) element.style.height = rowHeight + "px";
    const probe = document.createElement("span");
    probe.textContent = "M".repeat(columns);
    rowElements[0].appendChild(probe);
    const width = probe.getBoundingClientRect().width;
    probe.remove();
    if (width > 0) textLayer.style.transform = `scaleX(${box.width / width})`;
  }

  // ---- What the engine asks of the page ----

  function wakeUp() {
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  function settleIdle() {
    if (!(idle || state.ended !== null || state.refused !== null) || typed.length || forWait.length) return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
  }

  function typeKey(word) {
    if (!word) return;
    state.keyLog.push(word);
    if (typed.length < bufferSize) typed.push(word);
    wakeUp();
  }

  const page = {
    typedKey: () => (typed.length ? typed[0] : -1),
    takeTypedKey: () => { typed.shift(); },
    takeKeyForWait: () => (forWait.length ? forWait.shift() : -1),
    sleep: (until, isIdle) => new Promise((resolve) => {
      let timer = null;
      wake = () => { if (timer !== null) clearTimeout(timer); idle = false; resolve(); };
      if (until >= 0) timer = setTimeout(wakeUp, Math.max(0, until - performance.now()));
      idle = isIdle;
      settleIdle();
    }),
    paint: (memory, row, column) => {
      cells.set(memory);
      cursor = { row, column };
      draw(false);
      state.paints++;
      state.lastPaint = performance.now();
    },
    download: (name, bytes) => {
      const url = URL.createObjectURL(new Blob([bytes], { type: "application/octet-stream" }));
      const link = document.createElement("a");
      link.href = url;
      link.download = name;
      link.click();
      setTimeout(() => URL.revokeObjectURL(url), 1000);
      state.downloads.push({ name, size: bytes.length });
    },
    print: (bytes) => {
      let text = "";
      for (const b of bytes) text += b === 0x0A ? "\n" : b === 0x0D ? "" : glyphs[b];
      document.getElementById("printout").textContent = text;
      state.prints.push(text);
      setTimeout(() => window.print(), 0);
    },
    ended: (exitCode) => {
      state.ended = exitCode;
      note.textContent = "The document has ended. Reload the page to read it again.";
      settleIdle();
    },
    refused: (message) => {
      state.refused = message;
      note.textContent = "This page holds no document that can be shown: " + message;
      settleIdle();
    },
  };

  // ---- Keys, wheel and touch ----

  const named = { ArrowUp: 0, ArrowDown: 1, ArrowRight: 2, ArrowLeft: 3, Home: 4, End: 5, Insert: 6, Delete: 7,
                  PageUp: 8, PageDown: 9, Clear: 10 };
  for (let f = 1; f <= 10; f++) named["F" + f] = 10 + f;
  const asciiNamed = { Enter: 0x0D, Tab: 0x09, Backspace: 0x08, Escape: 0x1B };
  // Ctrl with these letters stays the browser's (select all, copy, find, print, and the window
  // and tab keys no page gets); the viewer reads each letter's scan code, so the letter alone
  // gives the same command.
  const browserCtrl = new Set(["a", "c", "f", "n", "p", "t", "w"]);

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  }

  // The key word of a key event, 0 when the page leaves the key to the browser.
  function keyWord(event) {
    const key = event.key;
    if (event.metaKey) return 0;
    if (key === "Tab" && event.shiftKey && !event.altKey && !event.ctrlKey) return engine._selfdocNamedKey(23, 1);
    if (key in named) return engine._selfdocNamedKey(named[key], modifiers(event));
    if (key in asciiNamed) {
      const byte = asciiNamed[key];
      if (event.altKey) return engine._selfdocAltKey(byte);
      if (event.ctrlKey) return engine._selfdocCtrlKey(byte);
      return engine._selfdocAsciiKey(byte);
    }
    if ([...key].length !== 1) return 0;
    const code = key.codePointAt(0);
    if (event.ctrlKey && event.altKey) return engine._selfdocCharacterKey(code);  // AltGr
    if (event.altKey || event.ctrlKey) {
      // The letter of the key itself, whatever the layout made of it with the modifier.
      const base = /^Key([A-Z])$/.test(event.code) ? event.code[3].toLowerCase()
                 : /^Digit([0-9])$/.test(event.code) ? event.code[5] : key;
      if (base.length !== 1 || base.charCodeAt(0) > 0x7E) return 0;
      if (event.altKey) return engine._selfdocAltKey(base.charCodeAt(0));
      if (browserCtrl.has(base.toLowerCase())) return 0;
      return engine._selfdocCtrlKey(base.charCodeAt(0));
    }
    return engine._selfdocCharacterKey(code);
  }

  window.addEventListener("keydown", (event) => {
    if (!engine || event.isComposing) return;
    const word = keyWord(event);
    if (!word) return;
    event.preventDefault();
    typeKey(word);
  });

  const pc = document.getElementById("pc");
  const lineKey = (down) => engine._selfdocNamedKey(down ? 1 : 0, 0);
  let wheelRest = 0;
  pc.addEventListener("wheel", (event) => {
    if (!engine) return;
    event.preventDefault();
    const lineHeight = pc.getBoundingClientRect().height / rows;
    wheelRest += event.deltaMode === 1 ? event.deltaY : event.deltaMode === 2 ? event.deltaY * 23 : event.deltaY / lineHeight;
    while (Math.abs(wheelRest) >= 1) {
      typeKey(lineKey(wheelRest > 0));
      wheelRest -= Math.sign(wheelRest);
    }
  }, { passive: false });
  let touchY = null;
  pc.addEventListener("touchstart", (event) => { touchY = event.touches[0].clientY; }, { passive: true });
  pc.addEventListener("touchmove", (event) => {
    if (!engine || touchY === null) return;
    event.preventDefault();
    const lineHeight = pc.getBoundingClientRect().height / rows;
    const y = event.touches[0].clientY;
    // A finger moving up pulls the text up: the next lines come in.
    while (Math.abs(touchY - y) >= lineHeight) {
      typeKey(lineKey(touchY > y));
      touchY += touchY > y ? -lineHeight : lineHeight;
    }
  }, { passive: false });
  pc.addEventListener("touchend", () => { touchY = null; });

  // The keys a touch screen or a browser that keeps a key lacks.
  const buttons = [["Esc", () => engine._selfdocAsciiKey(0x1B)], ["PgUp", () => engine._selfdocNamedKey(8, 0)],
    ["PgDn", () => engine._selfdocNamedKey(9, 0)], ["Home", () => engine._selfdocNamedKey(4, 0)],
    ["End", () => engine._selfdocNamedKey(5, 0)], ["Ins", () => engine._selfdocNamedKey(6, 0)],
    ["Del", () => engine._selfdocNamedKey(7, 0)], ["Ctrl+S", () => engine._selfdocCtrlKey(0x73)]];
  for (let f = 1; f <= 10; f++) buttons.push(["F" + f, () => engine._selfdocNamedKey(10 + f, 0)]);
  const keyBar = document.getElementById("keys");
  for (const [label, word] of buttons) {
    const button = keyBar.appendChild(document.createElement("button"));
    button.textContent = label;
    button.tabIndex = -1;
    button.addEventListener("click", () => { if (engine) typeKey(word()); });
  }

  // Blinking text only where a cell blinks, and not while the page is hidden.
  setInterval(() => {
    if (!engine || !blinking || document.hidden) return;
    blinkOff = !blinkOff;
    draw(true);
  }, textBlinkMs);
  window.addEventListener("resize", fitText);

  // ---- What a test or a script of the page's own may use ----

  window.selfdocPage = {
    state,
    // Types the keys of a `selfdoc play` key script, each when the viewer waits for a key.
    typeScript(script) {
      // Not through ccall, which while the viewer sleeps would wait for it to end.
      const bytes = new TextEncoder().encode(script);
      const buffer = engine._selfdocScriptBuffer(bytes.length);
      engine.HEAPU8.set(bytes, buffer);
      const count = engine._selfdocParseKeyScript(buffer);
      if (count < 0) throw new Error("the key script has a timed or a bad key");
      const list = [];
      for (let i = 0; i < count; i++) list.push(engine._selfdocParsedKey(i));
      forWait.push(...list);
      wakeUp();
      return list;
    },
    // Resolves once the viewer waits for a key with none left, or has ended.
    whenIdle: () => new Promise((resolve) => { idleWaiters.push(resolve); settleIdle(); }),
    cells: () => Array.from(cells),
    glyphs: () => glyphs,
    cursor: () => ({ ...cursor }),
    text: () => rowElements.map((element) => element.textContent),
  };

  // ---- Start ----

  const decode = (base64) => Uint8Array.from(atob(base64), (c) => c.charCodeAt(0));
  const inflate = (bytes) =>
    new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  inflate(decode(selfdocWasm)).then((wasmBinary) => createSelfdocEngine({ page, wasmBinary })).then((module) => {
    engine = module;
    glyphs = Array.from(engine.UTF8ToString(engine._selfdocGlyphs()));
    fitText();
    const encoded = document.getElementById("selfdoc-document").textContent.trim();
    const bytes = decode(encoded);
    // PAGE.html#line=N opens the page at line N, as go to line (N, the number, Enter) would.
    const line = /^#line=([0-9]{1,4})$/.exec(location.hash);
    if (line && Number(line[1]) > 0) {
      forWait.push(engine._selfdocCharacterKey(0x6E));
      for (const digit of String(Number(line[1]))) forWait.push(engine._selfdocCharacterKey(digit.charCodeAt(0)));
      forWait.push(engine._selfdocAsciiKey(0x0D));
    }
    engine.ccall("selfdocRun", null, ["array", "number"], [bytes, bytes.length], { async: true });
  });
})();
