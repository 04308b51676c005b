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
  // Sideways moves of the viewer are 20 columns.
  const sidewaysColumns = 20;

  // The engine first: it inflates while the rest of the page is made and read.
  const decode = (base64) => {
    if (Uint8Array.fromBase64) return Uint8Array.fromBase64(base64);
    const binary = atob(base64), bytes = new Uint8Array(binary.length);
    for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    return bytes;
  };
  const inflate = (bytes) =>
    new Response(new Blob([bytes]).stream().pipeThrough(new DecompressionStream("gzip"))).arrayBuffer();
  const inflated = inflate(decode(selfdocWasm));
  const font = decode(selfdocFont);  // 16 rows a glyph
  const canvas = document.getElementById("screen");
  let context = canvas.getContext("2d");
  let image = null, pixels = null;
  const pc = document.getElementById("pc");
  const stage = document.getElementById("stage");
  // Embedded in another page (`selfdoc html --fragment`), the document takes the width it is
  // given, keys and the wheel only while it has the focus, and leaves the page's address alone.
  const embedded = document.getElementById("selfdoc").dataset.selfdocEmbedded === "yes";
  const hasFocus = () => !embedded || stage.contains(document.activeElement);
  const bar = document.getElementById("bar");
  const keyBar = document.getElementById("keys");
  const typing = document.getElementById("typing");
  const textLayer = document.getElementById("text");
  const cursorElement = document.getElementById("cursor");
  const note = document.getElementById("note");
  const changes = document.getElementById("changes");
  const rowElements = [];
  for (let r = 0; r < rows; r++) rowElements.push(textLayer.appendChild(document.createElement("div")));

  const cells = new Uint8Array(columns * rows * 2);
  const shown = new Uint8Array(cells.length).fill(0xFF);
  let cursor = { row: 0, column: 0 };
  let blinkOff = false;
  let blinking = false;  // some cell has the blink bit
  let glyphs = null;  // the 256 glyphs as characters, for the page's text
  const reducedMotion = window.matchMedia("(prefers-reduced-motion: reduce)");

  const typed = [];     // the keyboard buffer
  const forWait = [];   // keys typed only when the viewer waits for one
  let linesToCome = 0;  // wheel lines not yet in the buffer: + forward, - back
  let wake = null;
  let idleWaiters = [];
  let idle = false;
  let engine = null;
  let readable = "";    // the text as it reads, as the page carries it
  let parts = null;     // a text longer than one document: its parts (see partsOf)
  let printingOut = false;

  const state = { ended: null, refused: null, keyLog: [], downloads: [], prints: [], paints: 0, lastPaint: 0,
                  announced: "", scale: null };

  // ---- The screen ----

  // The glyphs at the canvas's cell size. Every cell is a whole number of device pixels, so
  // every glyph is drawn alike. From 9 x 16 pixels up, the canvas keeps the VGA's pixels and
  // the browser widens them to whole device pixels; below, each canvas pixel is lit where
  // any of the font's pixels it stands for is, so that no stroke of a glyph is lost.
  let glyphWidth = cellWidth, glyphHeight = cellHeight, glyphMasks = null, glyphMade = null;
  function makeGlyphs(width, height) {
    glyphWidth = width;
    glyphHeight = height;
    glyphMasks = new Uint8Array(256 * width * height);
    glyphMade = new Uint8Array(256);  // each glyph is made when first drawn
    canvas.width = columns * width;
    canvas.height = rows * height;
    context = canvas.getContext("2d");
    image = context.createImageData(canvas.width, canvas.height);
    pixels = new Uint32Array(image.data.buffer);
    shown.fill(0xFF);
  }

  // The font's pixel (x, y) of glyph g: the ninth column repeats the eighth for the
  // line-drawing glyphs 0xC0 to 0xDF, so that lines join.
  const fontPixel = (g, x, y) => {
    const bits = font[g * cellHeight + y];
    return x < 8 ? (bits >> (7 - x)) & 1 : g >= 0xC0 && g <= 0xDF ? bits & 1 : 0;
  };
  function makeGlyph(g) {
    const width = glyphWidth, height = glyphHeight;
    let at = g * width * height;
    for (let y = 0; y < height; y++) {
      const y0 = Math.floor((y * cellHeight) / height), y1 = Math.max(y0 + 1, Math.ceil(((y + 1) * cellHeight) / height));
      for (let x = 0; x < width; x++) {
        const x0 = Math.floor((x * cellWidth) / width), x1 = Math.max(x0 + 1, Math.ceil(((x + 1) * cellWidth) / width));
        let lit = 0;
        for (let sy = y0; sy < y1; sy++) for (let sx = x0; sx < x1; sx++) lit |= fontPixel(g, sx, sy);
        glyphMasks[at++] = lit;
      }
    }
    glyphMade[g] = 1;
  }
  makeGlyphs(cellWidth, cellHeight);

  function drawCell(index) {
    const character = cells[index * 2], attribute = cells[index * 2 + 1];
    const background = palette[(attribute >> 4) & 7];
    const foreground = attribute & 0x80 && blinkOff ? background : palette[attribute & 15];
    const w = glyphWidth, h = glyphHeight, stride = columns * w, out = pixels;
    let at = Math.floor(index / columns) * h * stride + (index % columns) * w;
    if (w === cellWidth && h === cellHeight) {
      // The VGA's own pixels, straight from the font.
      const ninth = character >= 0xC0 && character <= 0xDF;
      for (let y = 0; y < cellHeight; y++, at += stride) {
        const bits = font[character * cellHeight + y];
        for (let x = 0; x < 8; x++) out[at + x] = bits & (0x80 >> x) ? foreground : background;
        out[at + 8] = ninth && bits & 1 ? foreground : background;
      }
      return;
    }
    if (!glyphMade[character]) makeGlyph(character);
    const masks = glyphMasks;
    let mask = character * w * h;
    for (let y = 0; y < h; y++, at += stride) {
      for (let x = 0; x < w; x++) out[at + x] = masks[mask++] ? foreground : background;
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
    cursorElement.style.top = ((cursor.row * cellHeight + cursorLine) * 100) / (rows * cellHeight) + "%";
    cursorElement.style.display = "block";
  }

  // Draws the cells that changed (with `blinks`, the blinking ones too) and puts only the rows
  // drawn on the canvas; then the text rows that changed and the cursor. Gives the rows whose
  // text changed.
  function draw(blinks) {
    const changedRows = new Set();
    let top = rows, bottom = -1;
    blinking = false;
    for (let i = 0; i < columns * rows; i++) {
      const changed = cells[i * 2] !== shown[i * 2] || cells[i * 2 + 1] !== shown[i * 2 + 1];
      const cellBlinks = (cells[i * 2 + 1] & 0x80) !== 0;
      blinking ||= cellBlinks;
      const row = Math.floor(i / columns);
      if (changed && cells[i * 2] !== shown[i * 2]) changedRows.add(row);
      if (changed || (blinks && cellBlinks)) {
        drawCell(i);
        top = Math.min(top, row);
        bottom = Math.max(bottom, row);
      }
    }
    shown.set(cells);
    if (bottom >= top) {
      context.putImageData(image, 0, 0, 0, top * glyphHeight, canvas.width, (bottom - top + 1) * glyphHeight);
    }
    for (const r of changedRows) {
      let line = "";
      for (let c = 0; c < columns; c++) line += glyphs[cells[(r * columns + c) * 2]];
      rowElements[r].textContent = line;
    }
    placeCursor();
    return changedRows;
  }

  // ---- Size: the screen in whole device pixels a cell, as large as the window allows ----

  const keyRowWidth = 150;  // CSS pixels that the keys take beside the screen
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    const width = embedded ? stage.parentElement.clientWidth : document.documentElement.clientWidth;
    const height = embedded ? Math.min(window.innerHeight, Math.round((width * 3) / 4)) : window.innerHeight;
    if (width === 0 || height === 0) return;
    // The screen is 4:3 and starts at the top, so that its title bar is always in view: as
    // tall as the window where it is wide enough, else as wide. The keys go beside it where
    // room is left, else below it (a window of 4:3 or wider then has them a scroll away), so
    // that the screen never gives up room to them and zoom never makes it smaller.
    // (The window's CSS size is rounded to whole CSS pixels; its device pixels are whole.)
    const fitHeight = Math.floor(Math.round(height * ratio) / rows);
    const fitWidth = Math.floor(Math.round(width * ratio) / columns);
    const cellH = Math.max(1, Math.min(fitHeight, Math.floor((fitWidth * columns * 3) / (4 * rows))));
    const cellW = Math.max(1, Math.min(fitWidth, Math.round((cellH * 4 * rows) / (3 * columns))));
    const beside = width - (columns * cellW) / ratio >= keyRowWidth;
    const w = Math.min(cellW, cellWidth), h = Math.min(cellH, cellHeight);
    if (w !== glyphWidth || h !== glyphHeight) {
      makeGlyphs(w, h);
      if (glyphs) draw(false);
    }
    const cssWidth = (columns * cellW) / ratio, cssHeight = (rows * cellH) / ratio;
    pc.style.width = cssWidth + "px";
    pc.style.height = cssHeight + "px";
    // On a whole device pixel, so that every cell starts on one.
    const left = beside ? 0 : Math.round(((width - cssWidth) / 2) * ratio) / ratio;
    pc.style.left = left + "px";
    pc.style.top = "0px";
    if (beside) {
      Object.assign(bar.style, { left: cssWidth + "px", top: "0px", width: width - cssWidth + "px", height: height + "px",
                                 minHeight: "0px" });
      stage.style.height = height + "px";
    } else {
      // Down to the window's bottom edge where it has room, so that the paging keys sit there.
      Object.assign(bar.style, { left: "0px", top: cssHeight + "px", width: width + "px", height: "auto",
                                 minHeight: Math.max(0, height - cssHeight) + "px" });
      stage.style.height = Math.max(height, cssHeight + bar.offsetHeight) + "px";
    }
    state.scale = { cellWidth: cellW, cellHeight: cellH, ratio, beside, canvas: [canvas.width, canvas.height] };
    fitText();
  }

  function fitText() {
    const box = pc.getBoundingClientRect();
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
    if (!(idle || state.ended !== null || state.refused !== null) || typed.length || forWait.length || linesToCome) return;
    const waiters = idleWaiters;
    idleWaiters = [];
    for (const w of waiters) w();
  }

  function typeKey(word) {
    if (!word || state.ended !== null) return;
    if (printingOut) endPrintingOut();  // a browser that tells no end of printing
    state.keyLog.push(word);
    if (typed.length < bufferSize) typed.push(word);
    wakeUp();
  }

  // The wheel's lines go into the buffer as the viewer empties it, so that a long flick
  // scrolls its whole distance.
  function feedLines() {
    while (linesToCome && typed.length < bufferSize && state.ended === null) {
      typed.push(engine._selfdocNamedKey(linesToCome > 0 ? 1 : 0, 0));
      linesToCome -= Math.sign(linesToCome);
    }
    if (state.ended !== null) linesToCome = 0;
  }

  // Tells a screen reader what changed, politely: the rows whose text changed, not the whole
  // screen, once the viewer waits for the reader again (not at every step of scrolling by
  // itself).
  let announceRows = new Set(), announceTimer = null;
  function announce() {
    asking();
    if (announceTimer !== null || !announceRows.size) return;
    announceTimer = setTimeout(() => {
      announceTimer = null;
      const lines = [...announceRows].sort((a, b) => a - b).map((r) => rowElements[r].textContent.trimEnd())
        .filter((line) => line.length);
      announceRows = new Set();
      state.announced = lines.join("\n");
      changes.textContent = state.announced;
    }, 150);
  }

  const decodeStored = (bytes) => {
    let text = "";
    for (const b of bytes) text += b === 0x0A ? "\n" : b === 0x0D ? "" : glyphs[b];
    return text;
  };

  function offerDownload(name, bytes, type) {
    const url = URL.createObjectURL(new Blob([bytes], { type }));
    const link = document.createElement("a");
    link.href = url;
    link.download = name;
    link.click();
    setTimeout(() => URL.revokeObjectURL(url), 1000);
  }

  function say(text, ...buttons) {
    note.textContent = text;
    for (const [label, action] of buttons) {
      const button = note.appendChild(document.createElement("button"));
      button.type = "button";
      button.textContent = label;
      button.addEventListener("click", action);
    }
  }

  const page = {
    typedKey: () => (typed.length ? typed[0] : -1),
    takeTypedKey: () => { typed.shift(); feedLines(); },
    takeKeyForWait: () => (forWait.length ? forWait.shift() : -1),
    sleep: (until, isIdle) => new Promise((resolve) => {
      let timer = null;
      wake = () => { if (timer !== null) clearTimeout(timer); idle = false; resolve(); };
      if (until >= 0) timer = setTimeout(wakeUp, Math.max(0, until - performance.now()));
      idle = isIdle;
      if (isIdle) {
        // Once the reader stops for a moment: a key held down neither waits for the
        // address nor floods the browser with it.
        if (followTimer === null) followTimer = setTimeout(followReader, 250);
        announce();
      }
      settleIdle();
    }),
    paint: (memory, row, column) => {
      cells.set(memory);
      cursor = { row, column };
      const changedRows = draw(false);
      if (state.paints) for (const r of changedRows) announceRows.add(r);  // the first screen is read as the page opens
      else setTimeout(makeKeys, 0);
      state.paints++;
      state.lastPaint = performance.now();
    },
    // The viewer writes the whole text as stored: the page offers it as it reads, in UTF-8
    // with LF line ends, as `selfdoc text` writes it, and the stored bytes as a second choice.
    download: (name, bytes) => {
      const utf8 = parts ? parts.utf8 : new TextEncoder().encode(readable);
      offerDownload(name, utf8, "text/plain;charset=utf-8");
      state.downloads.push({ name, size: utf8.length, form: "text" });
      say(`${name}: the text as it reads, in UTF-8. `, ["Download the stored bytes instead", () => {
        offerDownload(name, bytes, "application/octet-stream");
        state.downloads.push({ name, size: bytes.length, form: "stored" });
      }]);
    },
    print: (bytes) => {
      const text = decodeStored(bytes);
      document.getElementById("printout").textContent = text;
      state.prints.push(text);
      setTimeout(() => {
        // The print dialogue shows the printout until it closes; later, the browser's own
        // printing (Ctrl+P) prints the text as it reads again.
        printingOut = true;
        document.body.classList.add("printing-out");
        window.print();
      }, 0);
    },
    refusedName: (why) => say(why),
    // A text in parts: part k's lines, and its stored text (what 0) or its title (what 1).
    partLines: (k) => parts.list[k].lines,
    partBytes: (k, what) => {
      try {
        return what === 1 ? decode(parts.list[k].title) : partText(k);
      } catch (error) {
        damaged("This page cannot show its document: " + error.message);
        return new Uint8Array(0);
      }
    },
    ended: (exitCode) => {
      state.ended = exitCode;
      typed.length = 0;
      linesToCome = 0;
      pc.setAttribute("aria-label", "The document's screen, as it ended");
      say("The document has ended; the keys are the browser's again. ", ["Read it again", () => location.reload()]);
      settleIdle();
    },
    refused: (message) => {
      state.refused = message;
      damaged("This page holds no document that can be shown: " + message);
      settleIdle();
    },
  };

  function endPrintingOut() {
    printingOut = false;
    document.body.classList.remove("printing-out");
  }
  // Printed, the text as it reads shows whole, folded or not.
  // (The text stands after the scripts: it is looked up once the page has been read.)
  const reading = () => document.getElementById("reading") || {};
  let readingWasOpen = true;
  window.addEventListener("beforeprint", () => { readingWasOpen = reading().open; reading().open = true; });
  window.addEventListener("afterprint", () => {
    reading().open = readingWasOpen;
    endPrintingOut();
  });

  // A damaged page says what is wrong where the screen would be.
  function damaged(message) {
    const damage = document.getElementById("damage");
    damage.textContent = message + "\n\nThe text as it reads, if the page still holds it, is below the screen.";
    damage.style.display = "block";
    document.getElementById("selfdoc").classList.add("ready");
    state.refused = message;
  }

  // ---- The address follows the reader ----

  // PAGE.html#line=N: opened, or the hash changed, the view goes to line N as go to line
  // does; as the reader moves, the address says the top line, replacing the entry (the
  // history keeps the place without a step for every key).
  let shownLine = 0;
  const hashLine = () => {
    // The go-to-line prompt of a text in parts takes ten digits; the viewer's own, four.
    const line = (parts ? /^#line=([0-9]{1,10})$/ : /^#line=([0-9]{1,5})$/).exec(location.hash);
    return line && Number(line[1]) > 0 ? Number(line[1]) : 0;
  };
  function goToLine(line) {
    forWait.push(engine._selfdocCharacterKey(0x6E));
    for (const digit of String(line)) forWait.push(engine._selfdocCharacterKey(digit.charCodeAt(0)));
    forWait.push(engine._selfdocAsciiKey(0x0D));
    wakeUp();
  }
  let followTimer = null;
  function followReader() {
    followTimer = null;
    if (!engine || state.ended !== null || embedded) return;
    const line = engine._selfdocTopLine();
    if (!line || line === shownLine) return;
    shownLine = line;
    if (hashLine() === line || (line === 1 && !location.hash)) return;
    history.replaceState(history.state, "", line === 1 ? location.pathname + location.search : "#line=" + line);
  }
  window.addEventListener("hashchange", () => {
    const line = hashLine();
    if (engine && line && line !== shownLine && state.ended === null && !embedded) {
      shownLine = line;
      goToLine(line);
    }
  });

  // ---- Keys, wheel and touch ----

  const named = { ArrowUp: 0, ArrowDown: 1, ArrowRight: 2, ArrowLeft: 3, Home: 4, End: 5, Insert: 6, Delete: 7,
                  PageUp: 8, PageDown: 9, Clear: 10 };
  for (const f of [1, 2, 3, 4, 7, 8, 9, 10]) named["F" + f] = 10 + f;
  const asciiNamed = { Enter: 0x0D, Backspace: 0x08, Escape: 0x1B };
  // The letters the viewer acts on with Alt (S scrolls by itself, K shows the hidden message,
  // and with a hotkey on the letter alone Alt still reaches its command). Ctrl reaches the
  // viewer only with S: the other Ctrl letters do what the letters alone do, and stay the
  // browser's.
  const viewerAlt = new Set(["s", "k", "t", "c", "n", "u", "q"]);

  function modifiers(event) {
    return (event.shiftKey ? 1 : 0) | (event.altKey ? 2 : 0) | (event.ctrlKey ? 4 : 0);
  }

  // The key word of a key event, 0 when the page leaves the key to the browser: zoom (Ctrl
  // with +, - and 0), history (Alt with the arrows), reload (Ctrl+R, F5), the address bar
  // (Ctrl+L, Alt+D, F6), focus (Tab, Shift+Tab), full screen and the tools (F11, F12), and
  // every key the viewer does not use.
  function keyWord(event) {
    const key = event.key;
    if (event.metaKey) return 0;
    const letter = /^Key([A-Z])$/.test(event.code) ? event.code[3].toLowerCase()
                 : /^Digit([0-9])$/.test(event.code) ? event.code[5] : key.length === 1 ? key.toLowerCase() : "";
    if (key in named) return event.altKey || event.ctrlKey ? 0 : engine._selfdocNamedKey(named[key], modifiers(event));
    if (key in asciiNamed) return event.altKey || event.ctrlKey ? 0 : engine._selfdocAsciiKey(asciiNamed[key]);
    if ([...key].length !== 1) return 0;
    const code = key.codePointAt(0);
    if (event.ctrlKey && event.altKey) return engine._selfdocCharacterKey(code);  // AltGr
    if (event.altKey) return viewerAlt.has(letter) ? engine._selfdocAltKey(letter.charCodeAt(0)) : 0;
    if (event.ctrlKey) return letter === "s" ? engine._selfdocCtrlKey(0x73) : 0;
    return engine._selfdocCharacterKey(code);
  }

  // Keys reach the viewer while it runs and the page, not a control of the browser's or a
  // button, has them; the reader's typing field types into the viewer.
  function takesKeys(event) {
    if (!engine || state.ended !== null || state.refused !== null || event.isComposing || event.defaultPrevented) return false;
    const target = event.target;
    if (target === typing) return true;
    if (target instanceof HTMLElement && target.closest("button, a, input, textarea, select, [contenteditable]")) {
      return event.key !== "Enter" && event.key !== " ";
    }
    return true;
  }

  const keyTarget = embedded ? stage : window;
  if (embedded) {
    stage.tabIndex = 0;
    stage.setAttribute("aria-label", "The document: click or focus it to give it the keys");
  }
  keyTarget.addEventListener("keydown", (event) => {
    if (!takesKeys(event)) return;
    const word = keyWord(event);
    if (!word) return;
    event.preventDefault();
    typeKey(word);
  });

  // Phones: the typing field opens the on-screen keyboard; what it takes goes to the viewer
  // and the field stays empty.
  // A phone's keyboard may send no key event for Backspace and Enter, only what they would
  // do to the field.
  typing.addEventListener("beforeinput", (event) => {
    const word = { deleteContentBackward: () => engine._selfdocAsciiKey(0x08),
                   insertLineBreak: () => engine._selfdocAsciiKey(0x0D) }[event.inputType];
    if (!word || !engine || state.ended !== null) return;
    event.preventDefault();
    typeKey(word());
  });
  typing.addEventListener("input", () => {
    if (engine && state.ended === null) {
      for (const character of typing.value) typeKey(engine._selfdocCharacterKey(character.codePointAt(0)));
    }
    typing.value = "";
  });

  const lineHeight = () => pc.getBoundingClientRect().height / rows;
  // Up and down by lines; sideways (a tilting wheel, a touchpad) by 20 columns.
  let wheelRest = 0, wheelAcross = 0;
  pc.addEventListener("wheel", (event) => {
    if (!engine || state.ended !== null || event.ctrlKey || !hasFocus()) return;  // Ctrl with the wheel zooms
    event.preventDefault();
    wheelRest += event.deltaMode === 1 ? event.deltaY : event.deltaMode === 2 ? event.deltaY * 23 : event.deltaY / lineHeight();
    const whole = Math.trunc(wheelRest);
    wheelRest -= whole;
    linesToCome += whole;
    const columnWidth = pc.getBoundingClientRect().width / columns;
    wheelAcross += (event.deltaMode === 0 ? event.deltaX / columnWidth : event.deltaX) / sidewaysColumns;
    while (Math.abs(wheelAcross) >= 1) {
      typeKey(engine._selfdocNamedKey(wheelAcross > 0 ? 2 : 3, 0));
      wheelAcross -= Math.sign(wheelAcross);
    }
    feedLines();
    wakeUp();
  }, { passive: false });

  // One finger: up and down by lines, sideways by 20 columns; two fingers are the browser's
  // pinch.
  let touchAt = null;
  pc.addEventListener("touchstart", (event) => {
    touchAt = event.touches.length === 1 ? { x: event.touches[0].clientX, y: event.touches[0].clientY } : null;
  }, { passive: true });
  pc.addEventListener("touchmove", (event) => {
    if (!engine || touchAt === null || event.touches.length !== 1 || state.ended !== null) return;
    const step = lineHeight(), across = (pc.getBoundingClientRect().width / columns) * sidewaysColumns;
    const x = event.touches[0].clientX, y = event.touches[0].clientY;
    // A finger moving up pulls the text up: the next lines come in; moving left, the columns
    // on the right.
    while (Math.abs(touchAt.y - y) >= step) {
      typeKey(engine._selfdocNamedKey(touchAt.y > y ? 1 : 0, 0));
      touchAt.y += touchAt.y > y ? -step : step;
    }
    while (Math.abs(touchAt.x - x) >= across) {
      typeKey(engine._selfdocNamedKey(touchAt.x > x ? 2 : 3, 0));
      touchAt.x += touchAt.x > x ? -across : across;
    }
  }, { passive: true });
  pc.addEventListener("touchend", () => { touchAt = null; });

  // The keys a touch screen lacks and those the browser keeps (F5, F6), in groups: the
  // function keys with Esc at the top, which ends the document and so stands apart from the
  // paging keys (and on a touch screen acts only at a second tap); the paging and cursor keys
  // at the bottom, where a thumb reaches.
  const key = (n) => () => engine._selfdocNamedKey(n, 0);
  const ascii = (b) => () => engine._selfdocAsciiKey(b);
  const character = (c) => () => engine._selfdocCharacterKey(c.charCodeAt(0));
  // With Alt, so that a hotkey the document puts on the letter does not take it.
  const alt = (c) => () => engine._selfdocAltKey(c.charCodeAt(0));
  const groups = [
    [...Array.from({ length: 10 }, (_, i) => ["F" + (i + 1), key(11 + i)]), ["Esc", ascii(0x1B), "Esc: end the document", "end"]],
    [["Home", key(4)], ["End", key(5)], ["Find", alt("f")], ["Line", alt("n"), "Go to line"], ["Ins", key(6)],
     ["Del", key(7)], ["Ctrl+S", () => engine._selfdocCtrlKey(0x73), "Scroll by itself"],
     ["Y", character("y"), "Yes", "answer"], ["N", character("n"), "No", "answer"]],
    [["PgUp", key(8)], ["PgDn", key(9)], ["↑", key(0), "Up"], ["↓", key(1), "Down"], ["←", key(3), "Left 20 columns"],
     ["→", key(2), "Right 20 columns"], ["Space", character(" ")], ["Enter", ascii(0x0D)]],
  ];
  let escArmed = null;
  // Made once the first screen is painted, which they would only delay.
  function makeKeys() {
    for (const entries of groups) {
      const group = keyBar.appendChild(document.createElement("div"));
      group.className = "group";
      for (const [label, word, name, kind] of entries) {
        const button = group.appendChild(document.createElement("button"));
        button.type = "button";
        button.textContent = label;
        if (name) button.setAttribute("aria-label", name);
        if (kind) button.className = kind;
        // The keyboard stays with the page: a click on a key does not take the focus.
        button.tabIndex = -1;
        button.addEventListener("mousedown", (event) => event.preventDefault());
        button.addEventListener("click", (event) => {
          if (!engine || state.ended !== null) return;
          if (kind === "end" && event.pointerType === "touch" && escArmed !== button) {
            escArmed = button;
            button.textContent = "Esc again: end";
            setTimeout(() => { escArmed = null; button.textContent = label; }, 3000);
            return;
          }
          typeKey(word());
        });
      }
    }
    document.getElementById("selfdoc").classList.add("ready");
    layout();
  }

  // Y and N stand out while the status row asks a yes or no question.
  const asking = () => keyBar.classList.toggle("asking", /\(Y\/N\)|\bY\/N\b|yes or no/i.test(rowElements[24].textContent));

  const fullscreen = document.getElementById("fullscreen");
  if (!document.fullscreenEnabled) fullscreen.hidden = true;
  fullscreen.addEventListener("mousedown", (event) => event.preventDefault());  // the keys stay the viewer's
  fullscreen.addEventListener("click", () => {
    if (document.fullscreenElement) document.exitFullscreen();
    else stage.requestFullscreen().catch(() => {});
  });
  document.addEventListener("fullscreenchange", () => {
    fullscreen.textContent = document.fullscreenElement ? "Leave full screen" : "Full screen";
  });

  // Blinking text only where a cell blinks, not while the page is hidden, and not for a
  // reader who asked for less motion (the blinking text then stays lit).
  setInterval(() => {
    if (!engine || !blinking || document.hidden) return;
    const off = !blinkOff && !reducedMotion.matches;
    if (off === blinkOff) return;
    blinkOff = off;
    draw(true);
  }, textBlinkMs);
  window.addEventListener("resize", layout);
  // A zoom that leaves the window's size in CSS pixels changes the device pixel ratio alone.
  let ratioQuery = null;
  const watchRatio = () => {
    ratioQuery = window.matchMedia(`(resolution: ${window.devicePixelRatio}dppx)`);
    ratioQuery.addEventListener("change", () => { layout(); watchRatio(); }, { once: true });
  };
  watchRatio();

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
    topLine: () => (engine ? engine._selfdocTopLine() : 0),
  };

  // ---- Start ----


  // The file's bytes: as they stand in base64, or made from the text as it reads by the edits
  // that follow the mark (see cli/page_document.hh).
  function documentBytes(encoded) {
    if (!encoded.startsWith("~")) return decode(encoded);
    return edited(decode(encoded.slice(1)), new TextEncoder().encode(readable.replaceAll("\n", "\r\n")));
  }

  // A text in parts: for each part, the UTF-8 bytes of its stretch of the text as it reads,
  // its lines, its title and its edits (both in base64); the page opens at part `first`.
  function partsOf(encoded) {
    const { first, parts: list } = JSON.parse(encoded);
    let at = 0;
    const made = { first, utf8: new TextEncoder().encode(readable), made: null,
                   list: list.map(([length, lines, title, edits]) => ({ from: (at += length) - length, length, lines, title, edits })) };
    if (!made.list.length || at !== made.utf8.length) throw new Error("the text as it reads was changed or cut short: the page is damaged");
    return made;
  }
  // Part k's stored text, made from its stretch of the text when first asked for (the last
  // one made is kept: the engine asks for its size, then its bytes).
  function partText(k) {
    if (parts.made && parts.made.k === k) return parts.made.bytes;
    const part = parts.list[k];
    const stretch = parts.utf8.subarray(part.from, part.from + part.length);
    let lineEnds = 0;
    for (const b of stretch) if (b === 0x0A) lineEnds++;
    const text = new Uint8Array(stretch.length + lineEnds);
    for (let i = 0, j = 0; i < stretch.length; i++) {
      if (stretch[i] === 0x0A) text[j++] = 0x0D;
      text[j++] = stretch[i];
    }
    parts.made = { k, bytes: edited(decode(part.edits), text) };
    return parts.made.bytes;
  }

  // Bytes made from `text` (its LFs as CR LF) by the edits: the text's length, then edits
  // that each copy bytes of that text, skip bytes of it and put bytes in.
  function edited(edits, text) {
    const out = new Uint8Array(text.length + edits.length);  // what the edits can give at most
    let at = 0, from = 0, length = 0;
    const count = () => {
      let value = 0;
      for (let shift = 0; shift < 35; shift += 7) {
        if (at >= edits.length) throw new Error("the document's edits end early");
        const byte = edits[at++];
        value += (byte & 0x7F) * 2 ** shift;
        if (!(byte & 0x80)) return value;
      }
      throw new Error("the document's edits hold a bad count");
    };
    if (count() !== text.length) throw new Error("the text as it reads was changed or cut short: the page is damaged");
    while (at < edits.length) {
      const copy = count(), skip = count(), insert = count();
      if (from + copy + skip > text.length || at + insert > edits.length) {
        throw new Error("the document's edits do not fit the text as it reads: the page was changed");
      }
      out.set(text.subarray(from, from + copy), length);
      out.set(edits.subarray(at, at + insert), length + copy);
      length += copy + insert;
      from += copy + skip;
      at += insert;
    }
    return out.subarray(0, length);
  }

  const parsed = document.readyState === "loading"
    ? new Promise((resolve) => document.addEventListener("DOMContentLoaded", resolve, { once: true }))
    : Promise.resolve();
  inflated.then((wasmBinary) => createSelfdocEngine({ page, wasmBinary })).then(async (module) => {
    await parsed;
    engine = module;
    glyphs = Array.from(engine.UTF8ToString(engine._selfdocGlyphs()));
    layout();
    const element = document.getElementById("selfdoc-document");
    const reading = document.getElementById("reading-text");
    if (!element || !reading) throw new Error("the page lacks its document; it may have been cut short");
    readable = reading.textContent;
    const encoded = element.textContent.trim();
    if (encoded.startsWith("{")) parts = partsOf(encoded);
    const bytes = parts ? null : documentBytes(encoded);
    const line = embedded ? 0 : hashLine();
    if (line) {
      shownLine = line;
      goToLine(line);
    }
    if (parts) {
      engine.ccall("selfdocRunParts", null, ["number", "number"], [parts.list.length, parts.first], { async: true });
    } else {
      engine.ccall("selfdocRun", null, ["array", "number"], [bytes, bytes.length], { async: true });
    }
  }).catch((error) => damaged("This page cannot show its document: " + (error && error.message ? error.message : error)));
})();
