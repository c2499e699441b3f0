// SPDX-License-Identifier: MIT
// The page's side of the forms layer: the program's windows as elements of the page, made,
// moved and drawn as the backend (forms/web/*.cpp) asks, and the browser's input turned into
// events in one queue. Nothing here runs the program's code: every event waits in the queue
// until the program's message loop takes it, as a desktop program's messages wait for theirs.
// Each element the backend holds is a number, its index in nodes. (Emscripten's minifier
// breaks destructuring, so there is none.)
var page = (function () {
  const nodes = [null];
  const queue = [];
  let wake = null; // ends the message loop's sleep
  let desktop = null; // where the windows stand
  let active = null; // the window the keys go to
  let topZ = 1; // the stacking order of windows: the last shown on top
  const boxes = []; // the message boxes open, the last on top

  const Click = 1, Chosen = 2, Closing = 3, Typed = 5, Repaint = 6, Answer = 7;

  function post(kind, number) {
    queue.push([kind, number | 0]);
    if (wake) {
      const w = wake;
      wake = null;
      w();
    }
  }

  function add(node) {
    nodes.push(node);
    node.dataset.id = nodes.length - 1;
    return nodes.length - 1;
  }

  function make(tag, className, parent) {
    const node = document.createElement(tag);
    if (className)
      node.className = className;
    if (parent)
      parent.appendChild(node);
    return node;
  }

  function frameOf(node) {
    return node && node.closest ? node.closest(".frame") : null;
  }

  // ---- The message loop ----

  function next() {
    return queue.shift() || null;
  }

  // Until an event comes or ms pass; at once when one is waiting.
  function sleep(ms) {
    if (queue.length)
      return Promise.resolve();
    return new Promise(resolve => {
      const timer = setTimeout(() => { wake = null; resolve(); }, ms);
      wake = () => { clearTimeout(timer); resolve(); };
    });
  }

  // What the work (an EM_ASYNC_JS function's) gives, or failed when it throws or its promise is
  // rejected: the program's stack set aside for the wait is taken up again only when the
  // promise is kept, and would otherwise stay aside for good. The error goes to the console.
  async function answer(work, failed) {
    try {
      return await work();
    } catch (error) {
      console.error(error);
      return failed;
    }
  }

  // ---- Windows ----

  function activate(frame) {
    if (active === frame)
      return;
    if (active)
      active.classList.remove("active");
    active = frame;
    if (frame)
      frame.classList.add("active");
  }

  function raise(frame) {
    frame.style.zIndex = String(++topZ);
  }

  // The pointer pressed on the element followed until it is let go: move gets how far it went
  // from where it was pressed, in the desktop's pixels.
  function follow(element, pressed, move) {
    pressed.preventDefault();
    const scale = desktopScale();
    element.setPointerCapture(pressed.pointerId);
    const moved = e => move(Math.round((e.clientX - pressed.clientX) / scale), Math.round((e.clientY - pressed.clientY) / scale));
    const end = () => {
      element.removeEventListener("pointermove", moved);
      element.removeEventListener("pointerup", end);
      element.removeEventListener("pointercancel", end);
    };
    element.addEventListener("pointermove", moved);
    element.addEventListener("pointerup", end);
    element.addEventListener("pointercancel", end);
  }

  // Dragged by its caption bar, as a window is.
  function draggable(frame, caption) {
    caption.addEventListener("pointerdown", event => {
      if (event.button !== 0 || event.target.closest("button"))
        return;
      const left = frame.offsetLeft, top = frame.offsetTop;
      follow(caption, event, (dx, dy) => {
        frame.style.left = left + dx + "px";
        frame.style.top = Math.max(0, top + dy) + "px";
      });
    });
  }

  // A sizeable window's edges and corners take the pointer and change the size of its client
  // area, and its place when they are the left or top ones, as a desktop's frame does; the
  // program draws it anew at its new size.
  function resizable(frame) {
    const grip = 4; // the frame's border and padding
    const edges = event => {
      const r = frame.getBoundingClientRect(), g = grip * desktopScale();
      return {left: event.clientX < r.left + g, right: event.clientX >= r.right - g,
              top: event.clientY < r.top + g, bottom: event.clientY >= r.bottom - g};
    };
    const cursor = e => (e.top ? "n" : e.bottom ? "s" : "") + (e.left ? "w" : e.right ? "e" : "");
    frame.addEventListener("pointermove", event => {
      if (event.target === frame)
        frame.style.cursor = cursor(edges(event)) ? cursor(edges(event)) + "-resize" : "";
    });
    frame.addEventListener("pointerdown", event => {
      const e = edges(event);
      if (event.button !== 0 || event.target !== frame || !cursor(e))
        return;
      const id = Number(frame.dataset.id), client = nodes[id + 1];
      const left = frame.offsetLeft, top = frame.offsetTop;
      const width = parseInt(client.style.width) || 0, height = parseInt(client.style.height) || 0;
      follow(frame, event, (dx, dy) => {
        const w = Math.max(100, width + (e.right ? dx : e.left ? -dx : 0));
        const h = Math.max(0, height + (e.bottom ? dy : e.top ? -dy : 0));
        if (e.left)
          frame.style.left = left + width - w + "px";
        if (e.top)
          frame.style.top = top + height - h + "px";
        setClientSize(id, w, h);
        post(Repaint);
      });
    });
  }

  // A window: its caption bar (icon, title, close button), the place for a menu bar, and its
  // client area with a canvas the graphic controls are drawn on. Its client area's number is
  // the window's plus one.
  function newForm(sizeable) {
    const frame = make("div", "frame" + (sizeable ? " sizeable" : ""), desktop);
    frame.setAttribute("role", "dialog");
    frame.tabIndex = -1;
    frame.hidden = true;
    const caption = make("div", "caption", frame);
    const icon = make("canvas", "icon", caption);
    icon.width = icon.height = 0;
    const title = make("span", "title", caption);
    title.id = "title" + nodes.length;
    frame.setAttribute("aria-labelledby", title.id);
    // A fixed window has the title bar's buttons and its system menu (the icon); a sizeable one
    // has its caption only.
    if (!sizeable) {
      const button = (name, label, act) => {
        const b = make("button", "titlebutton " + name, caption);
        b.type = "button";
        b.tabIndex = -1;
        b.setAttribute("aria-label", label);
        b.addEventListener("click", act);
        return b;
      };
      button("minimise", "Свернуть", () => minimise(frame, !frame.classList.contains("minimised")));
      button("maximise", "Развернуть", () => maximise(frame, !frame.classList.contains("maximised")));
      button("close", "Закрыть", () => post(Closing, frame.dataset.id));
      icon.addEventListener("click", event => {
        event.stopPropagation();
        systemMenu(frame);
      });
    }
    caption.addEventListener("dblclick", event => {
      if (!sizeable && !event.target.closest("button"))
        maximise(frame, !frame.classList.contains("maximised"));
    });
    draggable(frame, caption);
    if (sizeable)
      resizable(frame);
    const client = make("div", "client", frame);
    const canvas = make("canvas", "", client);
    canvas.setAttribute("aria-hidden", "true");
    make("div", "parts", client);
    frame.addEventListener("pointerdown", () => { activate(frame); raise(frame); }, true);
    frame.addEventListener("focusin", event => {
      activate(frame);
      if (event.target.classList.contains("control"))
        frame.focused = event.target; // the control the window gives the keys to
    });
    const id = add(frame);
    add(client);
    return id;
  }

  // Maximised, the window fills the page and its client area grows, the controls keeping their
  // places; restored, it has its place and size again.
  function maximise(frame, on) {
    if (frame.classList.contains("maximised") === on)
      return;
    const id = Number(frame.dataset.id), client = nodes[id + 1];
    minimise(frame, false);
    if (on) {
      frame.restore = {left: frame.style.left, top: frame.style.top, width: client.style.width, height: client.style.height};
      frame.classList.add("maximised");
      const scale = desktopScale();
      const decoration = [frame.offsetWidth - client.offsetWidth, frame.offsetHeight - client.offsetHeight];
      const room = [document.documentElement.clientWidth / scale, window.innerHeight / scale];
      frame.style.left = frame.style.top = "0px";
      client.style.width = Math.max(client.offsetWidth, Math.floor(room[0] - decoration[0])) + "px";
      client.style.height = Math.max(client.offsetHeight, Math.floor(room[1] - decoration[1])) + "px";
    } else {
      frame.classList.remove("maximised");
      Object.assign(frame.style, {left: frame.restore.left, top: frame.restore.top});
      Object.assign(client.style, {width: frame.restore.width, height: frame.restore.height});
    }
    sizeCanvas(client);
    post(Repaint);
  }

  // Minimised, only the caption bar stays, until it is restored.
  function minimise(frame, on) {
    frame.classList.toggle("minimised", on);
    if (on && frame.contains(document.activeElement))
      frame.focus({preventScroll: true});
  }

  function systemMenu(frame) {
    closeMenus();
    let menu = frame.querySelector(":scope > .menu.system");
    if (!menu) {
      menu = make("div", "menu system", frame);
      menu.setAttribute("role", "menu");
      const entries = [
        ["Восстановить", "", () => { minimise(frame, false); maximise(frame, false); }],
        ["Свернуть", "", () => minimise(frame, true)],
        ["Развернуть", "", () => maximise(frame, true)],
        ["Закрыть", "Alt+F4", () => post(Closing, frame.dataset.id)],
      ];
      for (const entry of entries) {
        const label = entry[0], shortcut = entry[1], act = entry[2];
        const item = make("div", "item", menu);
        item.setAttribute("role", "menuitem");
        item.tabIndex = -1;
        make("span", "label", item).textContent = label;
        if (shortcut)
          make("span", "shortcut", item).textContent = shortcut;
        item.addEventListener("click", event => {
          event.stopPropagation();
          closeMenus();
          act();
        });
      }
    }
    menu.hidden = false;
    menu.querySelector(".item").focus({preventScroll: true});
  }

  function clientCanvas(client) {
    return client.querySelector(":scope > canvas");
  }

  function sizeCanvas(client) {
    const canvas = clientCanvas(client);
    const ratio = pixelRatio();
    const width = parseInt(client.style.width) || 0, height = parseInt(client.style.height) || 0;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
  }

  function setClientSize(id, width, height) {
    const client = nodes[id + 1];
    client.style.width = width + "px";
    client.style.height = height + "px";
    sizeCanvas(client);
    fitDesktop();
  }

  function moveForm(id, left, top) {
    nodes[id].style.left = left + "px";
    nodes[id].style.top = top + "px";
    fitDesktop();
  }

  function setTitle(id, text) {
    const frame = nodes[id];
    frame.querySelector(".title").textContent = text;
    if (frame === desktop.querySelector(".frame"))
      document.title = text; // the main window's title is the page's
  }

  function showForm(id, visible) {
    const frame = nodes[id];
    if (!visible) {
      frame.hidden = true;
      if (active === frame)
        activate(null);
      return;
    }
    frame.hidden = false;
    raise(frame);
    activate(frame);
    if (!frame.contains(document.activeElement))
      frame.focus({preventScroll: true});
    fitDesktop();
  }

  // The frame's place and size in the page, shown or not.
  function framePlace(id) {
    const frame = nodes[id];
    const hidden = frame.hidden;
    if (hidden) { // measured where it would be, unseen
      frame.style.visibility = "hidden";
      frame.hidden = false;
    }
    const place = [frame.offsetLeft, frame.offsetTop, frame.offsetWidth, frame.offsetHeight];
    if (hidden) {
      frame.hidden = true;
      frame.style.visibility = "";
    }
    return place;
  }

  // ---- Scale: the screen's pixels to the page's, and a page narrower than its windows ----

  function pixelRatio() {
    return (window.devicePixelRatio || 1) * desktopScale();
  }

  function desktopScale() {
    return desktop ? Number(desktop.dataset.scale || 1) : 1;
  }

  // On a screen narrower than the windows (a phone's), they are shown smaller to fit, from the
  // leftmost and the topmost of them, and their canvases drawn anew with the pixels they then
  // cover.
  function fitDesktop() {
    if (!desktop)
      return;
    let left = Infinity, top = Infinity, right = 0, bottom = 0;
    for (const frame of desktop.querySelectorAll(":scope > .frame")) {
      if (frame.hidden)
        continue;
      left = Math.min(left, frame.offsetLeft);
      top = Math.min(top, frame.offsetTop);
      right = Math.max(right, frame.offsetLeft + frame.offsetWidth);
      bottom = Math.max(bottom, frame.offsetTop + frame.offsetHeight);
    }
    const room = document.documentElement.clientWidth;
    const fits = right <= room || right === 0;
    const scale = fits ? 1 : room / (right - left);
    const shift = fits ? [0, 0] : [-left * scale, -top * scale];
    desktop.style.height = Math.ceil(fits ? bottom : (bottom - top) * scale) + "px";
    desktop.style.transform = fits ? "" : "translate(" + shift[0] + "px, " + shift[1] + "px) scale(" + scale + ")";
    if (Number(desktop.dataset.scale || 1) === scale)
      return;
    desktop.dataset.scale = String(scale);
    rescale();
  }

  function rescale() {
    for (const client of desktop.querySelectorAll(".client"))
      sizeCanvas(client);
    for (const canvas of desktop.querySelectorAll("canvas[data-image]"))
      showImage(canvas, Number(canvas.dataset.image), parseInt(canvas.style.width) || 0, parseInt(canvas.style.height) || 0);
    post(Repaint);
  }

  // ---- Drawing ----

  let paint = null; // the client area being drawn: its context and the part drawn

  function beginPaint(client, left, top, width, height) {
    const context = clientCanvas(nodes[client]).getContext("2d");
    paint = {context, area: [left, top, width, height]};
    context.save();
    clip(left, top, width, height);
  }

  function endPaint() {
    paint.context.restore();
    paint = null;
  }

  function clip(left, top, width, height) {
    const c = paint.context, a = paint.area;
    const ratio = pixelRatio();
    c.restore();
    c.save();
    c.setTransform(ratio, 0, 0, ratio, 0, 0);
    const x0 = Math.max(left, a[0]), y0 = Math.max(top, a[1]);
    const x1 = Math.min(left + width, a[0] + a[2]), y1 = Math.min(top + height, a[1] + a[3]);
    c.beginPath();
    c.rect(x0, y0, Math.max(0, x1 - x0), Math.max(0, y1 - y0));
    c.clip();
  }

  function fillRect(left, top, width, height, colour) {
    paint.context.fillStyle = colour;
    paint.context.fillRect(left, top, width, height);
  }

  // One pixel wide, both ends drawn.
  function drawLine(x0, y0, x1, y1, colour) {
    const c = paint.context;
    if (x0 === x1 || y0 === y1) {
      c.fillStyle = colour;
      c.fillRect(Math.min(x0, x1), Math.min(y0, y1), Math.abs(x1 - x0) + 1, Math.abs(y1 - y0) + 1);
      return;
    }
    c.strokeStyle = colour;
    c.lineWidth = 1;
    c.beginPath();
    c.moveTo(x0 + 0.5, y0 + 0.5);
    c.lineTo(x1 + 0.5, y1 + 0.5);
    c.stroke();
  }

  // ---- Pictures ----

  const images = [null]; // by number: {bitmap, keyed, width, height, twinPath, twin, twinKeyed}

  // The bitmap with the colour of its bottom-left pixel see-through.
  function keyed(bitmap) {
    const canvas = document.createElement("canvas");
    canvas.width = bitmap.width;
    canvas.height = bitmap.height;
    const c = canvas.getContext("2d");
    c.drawImage(bitmap, 0, 0);
    const data = c.getImageData(0, 0, canvas.width, canvas.height);
    const p = data.data, key = (canvas.height - 1) * canvas.width * 4;
    for (let i = 0; i < p.length; i += 4)
      if (p[i] === p[key] && p[i + 1] === p[key + 1] && p[i + 2] === p[key + 2])
        p[i + 3] = 0;
    c.putImageData(data, 0, 0);
    return canvas;
  }

  // "/assets/board.jpg" -> "/assets/board@2x.jpg": the picture with twice the pixels each way.
  function twinOf(path) {
    const dot = path.lastIndexOf(".");
    return dot > path.lastIndexOf("/") ? path.slice(0, dot) + "@2x" + path.slice(dot) : path + "@2x";
  }

  // The browser's decoding of the program's pictures (pictures.cpp), started at the first ask
  // for every file in their folder, but for the twins where the screen has one pixel to the
  // page's: it decodes them side by side while the program makes its windows, and each
  // picture the program then asks for is ready or nearly. A file that is no picture the
  // browser knows gives null.
  let decoded = null; // path -> promise of its image
  function decodeFile(path) {
    const start = file => {
      let bytes;
      try {
        bytes = FS.readFile(file);
      } catch (error) {
        return Promise.resolve(null);
      }
      return createImageBitmap(new Blob([bytes]), {premultiplyAlpha: "none", colorSpaceConversion: "none"}).catch(() => null);
    };
    if (!decoded) {
      decoded = new Map();
      const folder = path.slice(0, path.lastIndexOf("/") + 1), names = FS.readdir(folder);
      for (const name of names)
        if (FS.isFile(FS.stat(folder + name).mode) && (pixelRatio() > 1 || !names.some(n => twinOf(folder + n) === folder + name)))
          decoded.set(folder + name, start(folder + name));
    }
    if (!decoded.has(path))
      decoded.set(path, start(path));
    return decoded.get(path);
  }

  // The twin decoded and kept; false when it is no picture of twice the size.
  async function decodeTwin(entry) {
    const twin = await decodeFile(entry.twinPath);
    if (!twin || twin.width !== 2 * entry.width || twin.height !== 2 * entry.height)
      return false;
    entry.twinKeyed = entry.keyed ? keyed(twin) : null;
    entry.twin = twin;
    return true;
  }

  // The picture at the path; 0 when it is no picture, or its twin with twice the pixels, if
  // it has one, does not match. The twin is decoded with it where the screen has more than
  // one pixel to the page's, and elsewhere when first drawn on such a screen.
  async function decode(path, bitmap) {
    const image = await decodeFile(path);
    if (!image)
      return 0;
    const entry = {bitmap: image, width: image.width, height: image.height, keyed: bitmap ? keyed(image) : null,
                   twinPath: FS.analyzePath(twinOf(path)).exists ? twinOf(path) : null, twin: null, twinKeyed: null};
    if (entry.twinPath && pixelRatio() > 1 && !await decodeTwin(entry))
      return 0;
    images.push(entry);
    return images.length - 1;
  }

  // What the screen shows of the picture (its see-through copy where asked): the twin where
  // there is more than one pixel to the page's. A twin not decoded yet (the screen changed
  // since the start) is decoded then, the picture meanwhile shown from its own pixels, and
  // everything drawn again once it is there.
  function pixels(image, transparent) {
    const twin = pixelRatio() > 1 && image.twinPath;
    if (twin && !image.twin && !image.decodingTwin)
      image.decodingTwin = decodeTwin(image).then(done => done && rescale());
    if (transparent && image.keyed)
      return twin && image.twin ? image.twinKeyed : image.keyed;
    return twin && image.twin ? image.twin : image.bitmap;
  }

  // Scaled onto the target, from the twin where the screen has more than one pixel to the
  // page's.
  function drawImage(id, left, top, width, height, transparent) {
    const c = paint.context;
    c.imageSmoothingEnabled = true;
    c.imageSmoothingQuality = "high";
    c.drawImage(pixels(images[id], transparent), left, top, width, height);
  }

  // A metafile's shapes (metafile.cpp) mapped from its bounds onto the target, clipped to it.
  function drawShapes(numbers, left, top, width, height) {
    const c = paint.context;
    const colour = value => "rgb(" + (value & 255) + "," + (value >> 8 & 255) + "," + (value >> 16 & 255) + ")";
    c.save();
    c.beginPath();
    c.rect(left, top, width, height);
    c.clip();
    c.translate(left, top);
    c.scale(width / numbers[2], height / numbers[3]);
    c.translate(-numbers[0], -numbers[1]);
    c.lineCap = c.lineJoin = "round";
    for (let i = 4; i < numbers.length;) {
      const flags = numbers[i], pen = numbers[i + 1], penWidth = numbers[i + 2], brush = numbers[i + 3];
      const count = numbers[i + 4];
      i += 5;
      c.beginPath();
      for (let k = 0; k < count; ++k, i += 2)
        k ? c.lineTo(numbers[i], numbers[i + 1]) : c.moveTo(numbers[i], numbers[i + 1]);
      if (flags & 1) {
        c.closePath();
        if (flags & 4) {
          c.fillStyle = colour(brush);
          c.fill(flags & 8 ? "nonzero" : "evenodd");
        }
      }
      if (flags & 2) {
        c.strokeStyle = colour(pen);
        // 0: one pixel wide at any scale
        c.lineWidth = penWidth || 1 / Math.abs(c.getTransform().a / pixelRatio());
        c.stroke();
      }
    }
    c.restore();
  }

  function imageSize(id) {
    return images[id].width | images[id].height << 16;
  }

  // A picture drawn on a canvas element of its own size (a button's glyph, a window's icon).
  function showImage(canvas, id, width, height) {
    const ratio = pixelRatio();
    canvas.dataset.image = id; // shown again when the screen's pixels change
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    canvas.width = Math.round(width * ratio);
    canvas.height = Math.round(height * ratio);
    if (!id)
      return;
    const c = canvas.getContext("2d");
    c.imageSmoothingQuality = "high";
    c.drawImage(pixels(images[id], true), 0, 0, canvas.width, canvas.height);
  }

  // ---- Text ----

  let measurer = null;

  function measureContext(font) {
    if (!measurer)
      measurer = document.createElement("canvas").getContext("2d");
    measurer.font = font;
    return measurer;
  }

  function lineHeight(c) {
    const m = c.measureText("Ay");
    return Math.round(m.fontBoundingBoxAscent + m.fontBoundingBoxDescent);
  }

  // The lines the text takes within width, broken at spaces when it wraps (a word longer than
  // the width keeps a line of its own), and at its line ends.
  function lines(c, text, width, wrap) {
    const result = [];
    for (const paragraph of text.split(/\r?\n/)) {
      if (!wrap) {
        result.push(paragraph);
        continue;
      }
      let line = "";
      for (const word of paragraph.split(" ")) {
        const tried = line ? line + " " + word : word;
        if (line && c.measureText(tried).width > width) {
          result.push(line);
          line = word;
        } else {
          line = tried;
        }
      }
      result.push(line);
    }
    return result;
  }

  function drawText(text, font, colour, left, top, width, wrap) {
    const c = paint.context;
    c.font = font;
    c.fillStyle = colour;
    c.textBaseline = "alphabetic";
    const ascent = Math.round(c.measureText("Ay").fontBoundingBoxAscent);
    const height = lineHeight(c);
    let y = top;
    for (const line of lines(c, text, width, wrap)) {
      c.fillText(line, left, y + ascent);
      y += height;
    }
  }

  function measureText(text, font, width, wrap) {
    const c = measureContext(font);
    const all = lines(c, text, width, wrap);
    let widest = 0;
    for (const line of all)
      widest = Math.max(widest, Math.ceil(c.measureText(line).width));
    return widest | (all.length * lineHeight(c)) << 16;
  }

  // ---- Native controls ----

  function newControl(kind) {
    let node;
    if (kind === 0) {
      node = make("button", "control button");
      node.type = "button";
      make("canvas", "glyph", node).hidden = true;
      make("span", "text", node);
      node.addEventListener("click", () => post(Click, node.dataset.id));
    } else if (kind === 1) {
      node = make("input", "control edit");
      node.type = "text";
      node.spellcheck = false;
      node.autocomplete = "off";
      node.addEventListener("input", () => post(Typed, node.dataset.id));
      // Pasted as typed, whoever pastes, so what the box keeps is decided in one place.
      node.addEventListener("paste", event => {
        event.preventDefault();
        const text = (event.clipboardData || window.clipboardData).getData("text") || "";
        node.setRangeText(text, node.selectionStart, node.selectionEnd, "end");
        post(Typed, node.dataset.id);
      });
    } else {
      node = make("div", "control grid");
      node.setAttribute("role", "table");
      node.tabIndex = 0;
    }
    node.style.display = "none";
    return add(node);
  }

  function destroy(id) {
    const node = nodes[id];
    if (node && node.parentNode)
      node.remove();
    nodes[id] = null;
  }

  function setParent(id, client) {
    const node = nodes[id];
    if (client)
      nodes[client].appendChild(node);
    else
      node.remove();
  }

  function setBounds(id, left, top, width, height) {
    const s = nodes[id].style;
    s.left = left + "px";
    s.top = top + "px";
    s.width = width + "px";
    s.height = height + "px";
  }

  function setVisible(id, visible) {
    const node = nodes[id];
    if (!visible && node.contains(document.activeElement)) {
      const frame = frameOf(node);
      if (frame)
        frame.focus({preventScroll: true});
    }
    node.style.display = visible ? "" : "none";
  }

  function setEnabled(id, enabled) {
    const node = nodes[id];
    if (!enabled && node.contains(document.activeElement)) {
      const frame = frameOf(node);
      if (frame)
        frame.focus({preventScroll: true});
    }
    node.disabled = !enabled;
    node.classList.toggle("disabled", !enabled);
  }

  function setFont(id, font, colour) {
    const s = nodes[id].style;
    s.font = font;
    s.color = colour;
  }

  function setText(id, text) {
    const node = nodes[id];
    if (node.classList.contains("frame"))
      setTitle(id, text);
    else if (node.classList.contains("button"))
      node.querySelector(".text").textContent = text;
    else if (node.classList.contains("edit"))
      node.value = text;
  }

  function boxText(id) {
    return nodes[id].value;
  }

  // What the box keeps of what was typed, with the caret where it was.
  function keepText(id, text, caret) {
    const node = nodes[id];
    if (node.value === text)
      return;
    node.value = text;
    if (document.activeElement === node)
      node.setSelectionRange(caret, caret);
  }

  function caret(id) {
    return nodes[id].selectionStart | 0;
  }

  function setTabOrder(ids) {
    ids.forEach((id, order) => { nodes[id].dataset.tab = order; });
  }

  function setFocus(id) {
    const node = nodes[id];
    const frame = node.classList.contains("frame") ? node : frameOf(node);
    if (frame)
      activate(frame);
    node.focus({preventScroll: true});
  }

  function setAccessible(id, name, text) {
    const node = nodes[id];
    const attribute = name ? "aria-label" : "aria-description";
    if (text)
      node.setAttribute(attribute, text);
    else
      node.removeAttribute(attribute);
  }

  function setGlyph(id, image, width, height) {
    const canvas = nodes[id].querySelector(".glyph");
    canvas.hidden = !image;
    showImage(canvas, image, width, height);
  }

  // The height a box takes for its font, its edge included.
  function autoHeight(id) {
    const probe = make("input", "control edit", desktop);
    probe.style.font = nodes[id].style.font;
    probe.style.height = "auto";
    probe.style.visibility = "hidden";
    const height = probe.offsetHeight;
    probe.remove();
    return height;
  }

  // The grid's cells, as the layer lays them out: each "x y width height fixed vertLine
  // horzLine" and its text, in rows.
  function setCells(id, cells) {
    const grid = nodes[id];
    grid.textContent = "";
    let row = null, rowTop = -1;
    for (const cell of cells) {
      const x = cell[0], y = cell[1], width = cell[2], height = cell[3], fixed = cell[4], vert = cell[5];
      const horz = cell[6], header = cell[7], text = cell[8];
      if (y !== rowTop) {
        row = make("div", "row", grid);
        row.setAttribute("role", "row");
        rowTop = y;
      }
      const node = make("div", "cell" + (fixed ? " fixed" : ""), row);
      node.setAttribute("role", header ? "columnheader" : fixed ? "rowheader" : "cell");
      Object.assign(node.style, {left: x + "px", top: y + "px", width: width + "px", height: height + "px"});
      if (vert)
        node.style.borderRightWidth = "1px";
      if (horz)
        node.style.borderBottomWidth = "1px";
      node.textContent = text;
    }
  }

  // ---- What a screen reader reads of the graphic controls ----

  // Each: "left top width height role" with its name and description; they are not drawn.
  function setParts(client, parts) {
    const holder = nodes[client].querySelector(":scope > .parts");
    // Changed in place, not made anew: a screen reader keeps its place on a part whose
    // description a move changed.
    while (holder.children.length > parts.length)
      holder.lastChild.remove();
    parts.forEach((p, i) => {
      const left = p[0], top = p[1], width = p[2], height = p[3], role = p[4], name = p[5], description = p[6];
      const part = holder.children[i] || make("div", "part", holder);
      Object.assign(part.style, {left: left + "px", top: top + "px", width: width + "px", height: height + "px"});
      const attributes = {role: role === "img" ? "img" : null, "aria-label": role === "img" ? name : null,
                          "aria-description": description || null};
      for (const key in attributes)
        if (part.getAttribute(key) !== attributes[key])
          attributes[key] === null ? part.removeAttribute(key) : part.setAttribute(key, attributes[key]);
      const text = role === "img" ? "" : name;
      if (part.textContent !== text)
        part.textContent = text;
    });
  }

  // ---- Menus ----

  function newMenu(bar) {
    const menu = make("div", bar ? "menubar" : "menu");
    menu.setAttribute("role", bar ? "menubar" : "menu");
    if (!bar)
      menu.hidden = true;
    return add(menu);
  }

  const commands = [null]; // by number: {item, id}

  function newCommand() {
    commands.push({});
    return commands.length - 1;
  }

  function closeMenus() {
    for (const open of document.querySelectorAll(".menu:not([hidden])")) {
      open.hidden = true;
      const opener = open.previousElementSibling;
      if (opener)
        opener.setAttribute("aria-expanded", "false");
    }
  }

  function openMenu(item, focusFirst) {
    closeMenus();
    const menu = item.nextElementSibling;
    if (!menu || !menu.classList.contains("menu"))
      return;
    menu.hidden = false;
    item.setAttribute("aria-expanded", "true");
    if (focusFirst) {
      const first = menu.querySelector(".item");
      if (first)
        first.focus({preventScroll: true});
    }
  }

  function setItem(item, menu, command, opens, caption, shortcut, code) {
    item.textContent = "";
    make("span", "label", item).textContent = caption;
    if (shortcut)
      make("span", "shortcut", item).textContent = shortcut;
    item.dataset.command = command;
    item.dataset.shortcut = code;
    if (shortcut)
      item.setAttribute("aria-keyshortcuts", shortcut);
    if (opens) {
      item.setAttribute("aria-haspopup", "menu");
      item.setAttribute("aria-expanded", "false");
      item.after(nodes[opens]);
    }
  }

  function appendItem(menu, command, opens, caption, shortcut, code) {
    const holder = nodes[menu];
    const bar = holder.classList.contains("menubar");
    const slot = bar ? make("div", "slot", holder) : holder;
    const item = make("div", "item", slot);
    item.setAttribute("role", "menuitem");
    item.tabIndex = -1;
    setItem(item, holder, command, opens, caption, shortcut, code);
    item.addEventListener("click", event => {
      event.stopPropagation();
      if (item.getAttribute("aria-haspopup")) {
        if (item.getAttribute("aria-expanded") === "true")
          closeMenus();
        else
          openMenu(item, false);
        return;
      }
      closeMenus();
      post(Chosen, item.dataset.command);
    });
    item.addEventListener("pointerenter", () => {
      const open = document.querySelector(".menubar .item[aria-expanded=true]");
      if (bar && open && open !== item)
        openMenu(item, false);
    });
  }

  function itemsOf(menu) {
    return Array.from(nodes[menu].querySelectorAll(":scope > .item, :scope > .slot > .item"));
  }

  function changeItem(menu, position, command, opens, caption, shortcut, code) {
    setItem(itemsOf(menu)[position], nodes[menu], command, opens, caption, shortcut, code);
  }

  function setMenu(form, bar) {
    const frame = nodes[form];
    const old = frame.querySelector(":scope > .menubar");
    if (old)
      old.remove();
    if (bar)
      frame.querySelector(".caption").after(nodes[bar]);
  }

  // ---- Keys ----

  // The key as the layer codes it, by its place on the keyboard whatever the layout: a
  // letter's and a digit's code is its Latin character's.
  function keyCode(event) {
    const code = event.code || "";
    let m;
    if ((m = /^F(\d+)$/.exec(code)))
      return 0x6F + Number(m[1]);
    if ((m = /^Key([A-Z])$/.exec(code)) || (m = /^Digit(\d)$/.exec(code)))
      return m[1].charCodeAt(0);
    if (code === "Enter" || code === "NumpadEnter")
      return 0x0D;
    if (code === "Tab")
      return 0x09;
    return event.keyCode & 0xFF;
  }

  // With Shift, Ctrl and Alt, as a menu's shortcut is stored.
  function shortcutOf(event) {
    let code = keyCode(event);
    if (event.shiftKey)
      code |= 0x2000;
    if (event.ctrlKey)
      code |= 0x4000;
    if (event.altKey)
      code |= 0x8000;
    return code;
  }

  function tabChain(frame) {
    const controls = Array.from(frame.querySelectorAll(".client > .control"))
      .filter(node => node.style.display !== "none" && !node.disabled);
    const order = node => node.dataset.tab === undefined ? 1e9 : Number(node.dataset.tab);
    return controls.sort((a, b) => order(a) - order(b) || Number(a.dataset.id) - Number(b.dataset.id));
  }

  function focusNext(frame, backwards) {
    const chain = tabChain(frame);
    if (!chain.length)
      return;
    const at = chain.indexOf(document.activeElement);
    const next = at < 0 ? (backwards ? chain.length - 1 : 0) : (at + (backwards ? chain.length - 1 : 1)) % chain.length;
    chain[next].focus({preventScroll: true});
    if (chain[next].select)
      chain[next].select(); // as every box does when Tab reaches it
  }

  function onKeyDown(event) {
    const box = boxes[boxes.length - 1];
    if (box) {
      boxKey(box, event);
      return;
    }
    if (event.key === "Escape") {
      closeMenus();
      return;
    }
    const menuItem = event.target.closest && event.target.closest(".menu .item, .menubar .item");
    if (menuItem && menuKey(menuItem, event))
      return;
    const frame = active;
    if (!frame)
      return;
    const bar = frame.querySelector(":scope > .menubar");
    if (bar && !event.repeat) {
      const code = shortcutOf(event);
      for (const item of bar.querySelectorAll(".item[data-shortcut]"))
        if (Number(item.dataset.shortcut) === code && code) {
          event.preventDefault();
          closeMenus();
          post(Chosen, item.dataset.command);
          return;
        }
    }
    if (event.key === "F10" || (event.key === "Alt" && bar)) {
      if (bar) {
        event.preventDefault();
        bar.querySelector(".item").focus({preventScroll: true});
      }
      return;
    }
    if (event.key === "Tab" && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      focusNext(frame, event.shiftKey);
      return;
    }
    const target = event.target;
    if (target.classList && target.classList.contains("button") && (event.key === "Enter" || event.key === " ")) {
      event.preventDefault();
      if (!event.repeat && !target.disabled)
        target.click();
    }
  }

  // Arrows go along the menu bar and down a menu; Return chooses.
  function menuKey(item, event) {
    const inBar = !!item.closest(".menubar") && !item.closest(".menu");
    const siblings = inBar
      ? Array.from(item.closest(".menubar").querySelectorAll(":scope > .slot > .item"))
      : Array.from(item.parentNode.querySelectorAll(":scope > .item"));
    const at = siblings.indexOf(item);
    const step = k => siblings[(at + k + siblings.length) % siblings.length];
    let target = null;
    if ((inBar && event.key === "ArrowRight") || (!inBar && event.key === "ArrowDown"))
      target = step(1);
    else if ((inBar && event.key === "ArrowLeft") || (!inBar && event.key === "ArrowUp"))
      target = step(-1);
    else if (inBar && event.key === "ArrowDown") {
      openMenu(item, true);
      event.preventDefault();
      return true;
    } else if (event.key === "Enter" || event.key === " ") {
      event.preventDefault();
      item.click();
      if (item.getAttribute("aria-haspopup"))
        openMenu(item, true);
      return true;
    } else if (event.key === "Alt" || event.key === "F10") {
      event.preventDefault();
      closeMenus();
      const frame = frameOf(item);
      if (frame)
        frame.focus({preventScroll: true});
      return true;
    }
    if (!target)
      return false;
    event.preventDefault();
    const wasOpen = inBar && item.getAttribute("aria-expanded") === "true";
    target.focus({preventScroll: true});
    if (wasOpen)
      openMenu(target, false);
    return true;
  }

  function onKeyUp(event) {
    const target = event.target;
    if (event.key === " " && target.classList && target.classList.contains("button"))
      event.preventDefault(); // pressed already as the key went down
  }

  // ---- Message boxes ----

  // A box above every window, which takes every key and click of the page while it is open.
  // buttons: the caption and ID of each; the first is the default, the last answers Escape.
  function messageBox(text, caption, icon, buttons) {
    const shade = make("div", "shade", document.body);
    const frame = make("div", "frame box active", shade);
    frame.setAttribute("role", "alertdialog");
    frame.setAttribute("aria-modal", "true");
    const bar = make("div", "caption", frame);
    const title = make("span", "title", bar);
    title.textContent = caption;
    title.id = "box-title" + boxes.length;
    frame.setAttribute("aria-labelledby", title.id);
    const body = make("div", "body", frame);
    if (icon)
      make("div", "icon " + icon, body).setAttribute("aria-hidden", "true");
    const message = make("div", "message", body);
    message.textContent = text;
    message.id = "box-text" + boxes.length;
    frame.setAttribute("aria-describedby", message.id);
    const row = make("div", "buttons", frame);
    const box = {shade, frame, buttons: []};
    for (const b of buttons) {
      const label = b[0], answer = b[1];
      const button = make("button", "control button", row);
      button.type = "button";
      button.textContent = label;
      button.addEventListener("click", () => {
        shade.remove();
        boxes.splice(boxes.indexOf(box), 1);
        if (active)
          active.focus({preventScroll: true});
        post(Answer, answer);
      });
      box.buttons.push(button);
    }
    boxes.push(box);
    box.buttons[0].focus({preventScroll: true});
  }

  function boxKey(box, event) {
    const buttons = box.buttons;
    if (event.key === "Enter" && !event.repeat) {
      event.preventDefault();
      (buttons.includes(document.activeElement) ? document.activeElement : buttons[0]).click();
    } else if (event.key === "Escape") {
      event.preventDefault();
      buttons[buttons.length - 1].click();
    } else if (event.key === "Tab" || event.key.startsWith("Arrow")) {
      event.preventDefault();
      const at = buttons.indexOf(document.activeElement);
      const back = event.shiftKey || event.key === "ArrowLeft" || event.key === "ArrowUp";
      buttons[(at + (back ? buttons.length - 1 : 1)) % buttons.length].focus({preventScroll: true});
    } else if (event.key === " " && buttons.includes(event.target)) {
      event.preventDefault();
      if (!event.repeat)
        event.target.click();
    } else if (!event.target.closest || !event.target.closest(".box")) {
      event.preventDefault();
    }
  }

  // ---- Start ----

  function start() {
    desktop = document.getElementById("desktop");
    document.addEventListener("keydown", onKeyDown);
    document.addEventListener("keyup", onKeyUp);
    document.addEventListener("pointerdown", event => {
      if (!event.target.closest || !event.target.closest(".menu, .menubar"))
        closeMenus();
    });
    window.addEventListener("resize", fitDesktop);
    // A move to a screen of another scale (or the page zoomed): drawn anew for it.
    const watchRatio = () => {
      matchMedia("(resolution: " + window.devicePixelRatio + "dppx)").addEventListener("change", () => {
        rescale();
        watchRatio();
      }, {once: true});
    };
    watchRatio();
  }

  return {
    nodes, post, next, sleep, answer, start, newForm, setClientSize, moveForm, setTitle, showForm, framePlace,
    active: () => active, beginPaint, endPaint, clip, fillRect, drawLine, decode, drawImage, drawShapes,
    imageSize, showImage, drawText, measureText, newControl, destroy, setParent, setBounds, setVisible,
    setEnabled, setFont, setText, boxText, keepText, caret, setTabOrder, setFocus, setAccessible,
    setGlyph, autoHeight, setCells, setParts, newMenu, newCommand, appendItem, changeItem,
    setMenu, messageBox, maximise,
  };
})();

// The windows' text is measured as the program makes them: the face it is drawn in (forms.css),
// which the page fetches where the system has none like it, is ready before the program starts.
var fontsReady = Promise.all(["11px", "bold 11px"].map(font => document.fonts.load(font + ' "Liberation Sans"')))
  .catch(() => null);
Module.preRun = [].concat(Module.preRun || [], () => {
  addRunDependency("fonts");
  fontsReady.then(() => removeRunDependency("fonts"));
});
