// Benchmarks of the web page in headless chromium (never run as tests):
//
//   node bench/page_bench.mjs        after scripts/web build
//
// - the first complete screen after load: from the navigation's start to the
//   picture of the installation question on the canvas (median of loads);
// - key to canvas: from the keydown event to the picture put on the canvas,
//   and to the next animation frame after it (the goal: within one, 16 ms);
// - idle on the desktop for 10 s: pictures put on the canvas, cells they
//   changed, and the main thread's busy time as chromium counts it;
// - the size of the page's files, plain and gzipped.
import { readFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

import { installed, launch, openPage, pageFolder } from '../tests/browser/page_driver.mjs';

const loads = Number(process.env.QUORBIT_BENCH_LOADS || 7);
const keys = Number(process.env.QUORBIT_BENCH_KEYS || 60);
const idleMs = 10000;

const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => `${x.toFixed(1)} ms`;

// Records, in the page, when each key came and when its picture went out.
function watchKeys() {
  const page = Module.quorbitPage;
  const canvas = document.getElementById('screen');
  page.bench = { pending: null, done: [] };
  canvas.addEventListener('keydown', (e) => (page.bench.pending = { key: e.timeStamp }), true);
  const paint = page.paint;
  page.paint = function (...args) {
    paint(...args);
    const b = page.bench.pending;
    if (!b || b.drawn) return;
    b.drawn = performance.now();
    requestAnimationFrame(() => {
      b.frame = performance.now();
      page.bench.done.push(b);
      page.bench.pending = null;
    });
  };
}

const { browser, server } = await launch();
try {
  // First complete screen.
  const first = [];
  for (let i = 0; i < loads; ++i) {
    const context = await browser.newContext();
    const screen = await openPage(context, server);
    await screen.waitForText('Install Quorbit?');
    first.push(await screen.page.evaluate(() => Module.quorbitPage.paintedAt));
    await context.close();
  }

  // Key to canvas, in the calculator: each digit and each N changes the
  // number shown.
  const context = await browser.newContext();
  const screen = await installed(context, server);
  await screen.calculator();
  await screen.page.evaluate(watchKeys);
  for (let i = 0; i < keys; ++i) {
    const before = await screen.page.evaluate(() => Module.quorbitPage.bench.done.length);
    await screen.page.keyboard.press(i % 2 ? 'n' : '7');
    await screen.page.waitForFunction((n) => Module.quorbitPage.bench.done.length > n, before);
  }
  const done = await screen.page.evaluate(() => Module.quorbitPage.bench.done);
  const drawn = done.map((b) => b.drawn - b.key), frame = done.map((b) => b.frame - b.key);
  await screen.page.keyboard.press('Escape');
  await screen.waitFor((s) => !s.text.includes('DECIMAL'));

  // Idle on the desktop.
  const cdp = await context.newCDPSession(screen.page);
  await cdp.send('Performance.enable');
  const busy = async () =>
    (await cdp.send('Performance.getMetrics')).metrics.find((m) => m.name === 'TaskDuration').value;
  await screen.page.evaluate(() => {
    const page = Module.quorbitPage;
    page.cells = 0;
    const paint = page.paint;
    page.paint = function (pixels, width, height, x, y, w, h) {
      paint(pixels, width, height, x, y, w, h);
      page.cells += (w / 8) * (h / (height / Module._quorbit_video_lines()));
    };
  });
  const frames0 = await screen.page.evaluate(() => Module.quorbitPage.frames);
  const busy0 = await busy();
  await screen.page.waitForTimeout(idleMs);
  const busy1 = await busy();
  const idle = await screen.page.evaluate(() => ({ frames: Module.quorbitPage.frames, cells: Module.quorbitPage.cells }));
  await context.close();

  // The files.
  const size = (name) => {
    const bytes = readFileSync(join(pageFolder, name));
    return { plain: bytes.length, gzip: gzipSync(bytes, { level: 9 }).length };
  };
  const files = ['quorbit.wasm', 'quorbit.js', 'quorbit.data', 'index.html'].map((name) => ({ name, ...size(name) }));
  const total = (k) => files.reduce((sum, f) => sum + f[k], 0);
  const kB = (n) => `${(n / 1024).toFixed(1)} kB`;

  console.log(`first complete screen after load (${loads} loads): median ${ms(median(first))}, ` +
              `best ${ms(Math.min(...first))}, worst ${ms(Math.max(...first))}`);
  console.log(`key to canvas (${done.length} keys): drawn median ${ms(median(drawn))}, worst ${ms(Math.max(...drawn))}; ` +
              `next frame median ${ms(median(frame))}, worst ${ms(Math.max(...frame))}; ` +
              `${frame.filter((t) => t <= 16.7).length} of ${frame.length} within 16.7 ms`);
  console.log(`idle on the desktop, ${idleMs / 1000} s: ${idle.frames - frames0} pictures, ${idle.cells} cells, ` +
              `main thread busy ${ms((busy1 - busy0) * 1000)}`);
  for (const f of files) console.log(`  ${f.name.padEnd(13)} ${kB(f.plain).padStart(10)}  gzip ${kB(f.gzip).padStart(9)}`);
  console.log(`  ${'all'.padEnd(13)} ${kB(total('plain')).padStart(10)}  gzip ${kB(total('gzip')).padStart(9)}`);
} finally {
  await browser.close();
  server.close();
}
