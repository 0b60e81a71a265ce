// The page's side of the browser device (src/web): the canvas the PC's
// screen is drawn on, the keys, mouse and wheel as the page sees them, the
// sleep that gives the browser its thread while the program waits, and
// QUORBIT.CFG kept in the browser's own storage. Emscripten puts this
// before the program's script, inside its scope.

(function () {
  'use strict';

  // Where the program starts: its QUORBIT.CFG lives here, in IndexedDB.
  const home = '/quorbit';
  // Event kinds as the device numbers them (web/page.h).
  const KeyDown = 0, KeyUp = 1, PointerMove = 2, ButtonDown = 3, ButtonUp = 4, Wheel = 5, Blur = 6;
  // A wheel notch in pixels, lines and pages, as the browsers report them.
  const notch = [100, 3, 1];

  const page = {
    events: [],
    waker: null,
    canvas: null,
    context: null,
    image: null,
    frames: 0,        // pictures put on the canvas
    paintedAt: 0,     // performance.now() of the last one
    saves: 0,         // writes of the storage finished
    saving: null,     // the write under way, a promise
    saveAgain: false,
    finished: false,  // the program has ended
    wheelRest: 0,
  };
  Module.quorbitPage = page;

  function wake() {
    const waker = page.waker;
    page.waker = null;
    if (waker) waker();
  }

  function push(event) {
    page.events.push(event);
    wake();
  }

  // ---------------------------------------------------------- the calls

  page.nextEvent = function (fields, code, key, size) {
    const e = page.events.shift();
    if (!e) return 0;
    HEAP32.set([e.kind, e.x | 0, e.y | 0, e.button | 0, e.steps | 0, e.altGraph ? 1 : 0], fields >> 2);
    stringToUTF8(e.code || '', code, size);
    stringToUTF8(e.key || '', key, size);
    return 1;
  };

  // Resolves after ms, or at once when input comes.
  page.sleep = function (ms) {
    if (page.events.length) return Promise.resolve();
    return new Promise((resolve) => {
      const timer = setTimeout(() => {
        page.waker = null;
        resolve();
      }, ms);
      page.waker = () => {
        clearTimeout(timer);
        resolve();
      };
    });
  };

  page.paint = function (pixels, width, height, x, y, w, h) {
    const canvas = page.canvas;
    if (!canvas) return;
    if (canvas.width !== width || canvas.height !== height) {
      canvas.width = width;
      canvas.height = height;
      fit();
    }
    // The picture is the program's memory itself; a grown memory is a new
    // buffer.
    const image = page.image;
    if (!image || image.pixels !== pixels || image.data.buffer !== HEAPU8.buffer || image.width !== width ||
        image.height !== height) {
      const data = new ImageData(new Uint8ClampedArray(HEAPU8.buffer, pixels, width * height * 4), width, height);
      page.image = { pixels, width, height, data };
    }
    page.context.putImageData(page.image.data, 0, 0, x, y, w, h);
    page.frames++;
    page.paintedAt = performance.now();
  };

  let audio = null;
  page.beep = function () {
    try {
      audio = audio || new AudioContext();
      const tone = audio.createOscillator(), gain = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 896;
      gain.gain.value = 0.05;
      tone.connect(gain).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.2);
    } catch (e) {
      // A page without sound stays silent.
    }
  };

  page.ended = function () {
    page.finished = true;
    const status = document.getElementById('status');
    if (status) status.textContent = 'Quorbit has ended. Reload the page to start it again.';
  };

  // Resolves once what the program wrote is in the browser's storage.
  page.saved = function () {
    return page.saving ? page.saving.then(page.saved) : Promise.resolve(page.saves);
  };

  // ------------------------------------------------------------ storage

  function save() {
    if (page.saving) {
      page.saveAgain = true;
      return;
    }
    page.saving = new Promise((resolve) => {
      FS.syncfs(false, (error) => {
        if (error) console.error('quorbit: the settings could not be stored', error);
        page.saves++;
        page.saving = null;
        resolve();
        if (page.saveAgain) {
          page.saveAgain = false;
          save();
        }
      });
    });
  }

  function keepWrites() {
    // A file of the start directory closed after writing goes to IndexedDB.
    const close = FS.close;
    FS.close = function (stream) {
      const wrote = (stream.flags & 3) !== 0;
      const path = stream.path || '';
      close(stream);
      if (wrote && path.startsWith(home + '/')) save();
    };
    for (const name of ['rename', 'unlink']) {
      const call = FS[name];
      FS[name] = function (path) {
        const result = call.apply(FS, arguments);
        if (String(path).startsWith(home + '/')) save();
        return result;
      };
    }
  }

  Module.preRun = Module.preRun || [];
  Module.preRun.push(function () {
    FS.mkdir(home);
    FS.mount(IDBFS, {}, home);
    FS.chdir(home);
    keepWrites();
    addRunDependency('quorbit-storage');
    FS.syncfs(true, (error) => {
      if (error) console.error('quorbit: the stored settings could not be read', error);
      removeRunDependency('quorbit-storage');
    });
  });

  // --------------------------------------------------------------- input

  // The browser's own shortcuts a user needs: reload and close the tab.
  function browsersOwn(e) {
    const ctrl = e.ctrlKey || e.metaKey;
    if (e.metaKey) return true;
    if (e.code === 'F5') return true;
    if (ctrl && (e.code === 'KeyR' || e.code === 'KeyW' || e.code === 'F4')) return true;
    return false;
  }

  function key(kind, e) {
    if (browsersOwn(e)) return;
    e.preventDefault();
    push({ kind, code: e.code, key: e.key, altGraph: e.getModifierState && e.getModifierState('AltGraph') });
  }

  function where(e) {
    const r = page.canvas.getBoundingClientRect();
    return {
      x: Math.floor(((e.clientX - r.left) * page.canvas.width) / r.width),
      y: Math.floor(((e.clientY - r.top) * page.canvas.height) / r.height),
    };
  }

  // The DOM numbers the middle button 1 and the right one 2; the mouse
  // driver the other way round.
  const pcButton = [0, 2, 1];

  function pointer(kind, e) {
    const at = where(e);
    push({ kind, x: at.x, y: at.y, button: pcButton[e.button] });
  }

  // The canvas at the largest whole multiple of its pixels that fits.
  function fit() {
    const canvas = page.canvas;
    if (!canvas) return;
    const room = canvas.parentElement ? canvas.parentElement.clientWidth : window.innerWidth;
    const high = window.innerHeight - 48;
    const scale = Math.max(1, Math.floor(Math.min(room / canvas.width, high / canvas.height)));
    canvas.style.width = canvas.width * scale + 'px';
    canvas.style.height = canvas.height * scale + 'px';
  }

  function attach() {
    const canvas = document.getElementById('screen');
    page.canvas = canvas;
    page.context = canvas.getContext('2d');
    canvas.addEventListener('keydown', (e) => key(KeyDown, e));
    canvas.addEventListener('keyup', (e) => key(KeyUp, e));
    canvas.addEventListener('blur', () => push({ kind: Blur }));
    canvas.addEventListener('pointermove', (e) => pointer(PointerMove, e));
    canvas.addEventListener('pointerdown', (e) => {
      canvas.focus();
      canvas.setPointerCapture(e.pointerId);
      e.preventDefault();
      pointer(ButtonDown, e);
    });
    canvas.addEventListener('pointerup', (e) => pointer(ButtonUp, e));
    canvas.addEventListener('contextmenu', (e) => e.preventDefault());
    canvas.addEventListener(
      'wheel',
      (e) => {
        e.preventDefault();
        const turn = e.deltaY / (notch[e.deltaMode] || notch[0]);
        if (!Number.isFinite(turn)) return;
        // A turn the other way starts afresh: the rest of the last one
        // would swallow its first notch.
        if (Math.sign(turn) !== Math.sign(page.wheelRest)) page.wheelRest = 0;
        page.wheelRest += turn;
        const steps = Math.max(-100, Math.min(100, Math.trunc(page.wheelRest)));
        if (steps === 0) return;
        page.wheelRest -= steps;
        const at = where(e);
        push({ kind: Wheel, x: at.x, y: at.y, steps });
      },
      { passive: false }
    );
    window.addEventListener('resize', fit);
    fit();
    canvas.focus();
  }

  if (document.readyState === 'loading') document.addEventListener('DOMContentLoaded', attach);
  else attach();
})();
