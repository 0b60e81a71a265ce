// What the page's browser test and benchmarks share: the page served and
// Debian's chromium launched, and a Screen that reads the PC's video memory
// through the program's exports and plays real input through the browser.
import { readFileSync } from 'node:fs';
import { gunzipSync } from 'node:zlib';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

import { chromium } from 'playwright-core';

import { serve } from '../../src/web/page/serve.mjs';

const root = resolve(dirname(fileURLToPath(import.meta.url)), '../..');
export const pageFolder = process.env.QUORBIT_PAGE || join(root, 'build-web/page');
const fonts = process.env.QUORBIT_CONSOLE_FONTS || '/usr/share/consolefonts';
const waitMs = Number(process.env.QUORBIT_WAIT_MS || 20000);

export async function launch() {
  const server = await serve(pageFolder, 0);
  const browser = await chromium.launch({
    executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
    // As root (CI) chromium runs only without its sandbox.
    args: process.getuid?.() === 0 ? ['--no-sandbox'] : [],
  });
  return { browser, server };
}

export async function openPage(context, server) {
  const page = await context.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  return new Screen(page, errors);
}

// A fresh browser profile (no QUORBIT.CFG stored yet) through the
// installation and the banner to the desktop.
export async function installed(context, server) {
  const screen = await openPage(context, server);
  await screen.waitForText('Install Quorbit?');
  await screen.clickText('< Yes >');
  await screen.waitForText('Default Values');
  await screen.page.keyboard.press('Space');
  await screen.waitForText('Quorbit, Version 1.0');
  await screen.page.keyboard.press('Space');
  await screen.waitFor((s) => s.row(23).includes('F1 Help'));
  return screen;
}

// The 16 VGA colours as 0xRRGGBB.
const vga = [
  0x000000, 0x0000aa, 0x00aa00, 0x00aaaa, 0xaa0000, 0xaa00aa, 0xaa5500, 0xaaaaaa,
  0x555555, 0x5555ff, 0x55ff55, 0x55ffff, 0xff5555, 0xff55ff, 0xffff55, 0xffffff,
];

// A console font (PC Screen Font 1): glyph rows by Unicode character.
function readFont(name) {
  const bytes = gunzipSync(readFileSync(join(fonts, `${name}.psf.gz`)));
  const height = bytes[3], count = bytes[2] & 1 ? 512 : 256;
  const glyphs = new Map();
  let at = 4 + count * height;
  for (let g = 0; g < count; ++g) {
    let sequence = false;
    for (;;) {
      const word = bytes[at] | (bytes[at + 1] << 8);
      at += 2;
      if (word === 0xffff) break;
      if (word === 0xfffe) sequence = true;
      else if (!sequence && !glyphs.has(word)) glyphs.set(word, bytes.subarray(4 + g * height, 4 + (g + 1) * height));
    }
  }
  return glyphs;
}

let faces = null;
function glyph(character, height) {
  faces ??= {
    16: ['Uni2-VGA16', 'FullCyrSlav-VGA16', 'CyrKoi-VGA16'].map(readFont),
    8: ['Uni2-VGA8'].map(readFont),
  };
  for (const font of faces[height]) if (font.has(character)) return font.get(character);
  throw new Error(`no glyph for U+${character.toString(16)}`);
}

// One reading of the screen.
class Snapshot {
  constructor({ lines, text, cells }) {
    this.lines = lines;
    this.text = text;
    this.rows = text.split('\n');
    this.cells = cells;
  }
  row(r) {
    return this.rows[r] ?? '';
  }
  cell(r, c) {
    return this.cells[r * 80 + c];
  }
  // The attributes of a row, two hexadecimal digits a cell.
  attrRow(r) {
    let s = '';
    for (let c = 0; c < 80; ++c) s += (this.cell(r, c) >> 8).toString(16).toUpperCase().padStart(2, '0');
    return s;
  }
  find(text) {
    for (let r = 0; r < this.lines; ++r) {
      const c = [...this.row(r)].join('').indexOf(text);
      if (c >= 0) return { row: r, column: [...this.row(r).slice(0, c)].length };
    }
    return null;
  }
}

export class Screen {
  constructor(page, errors) {
    this.page = page;
    this.errors = errors;
  }

  async read() {
    return new Snapshot(
      await this.page.evaluate(() => {
        const lines = Module._quorbit_video_lines();
        const at = Module._quorbit_video_page() / 2;
        return {
          lines,
          text: UTF8ToString(Module._quorbit_video_text()),
          cells: Array.from(Module.HEAPU16.subarray(at, at + 80 * lines)),
        };
      })
    );
  }

  // Polls the screen until test holds; fails with the last screen.
  async waitFor(test, what = 'the screen') {
    const end = Date.now() + waitMs;
    let last = null;
    await this.page.waitForFunction(() => typeof Module !== 'undefined' && Module.calledRun, null, { timeout: waitMs });
    for (;;) {
      last = await this.read();
      if (test(last)) return last;
      if (this.errors.length) throw new Error(`the page failed: ${this.errors.join('; ')}`);
      if (Date.now() > end) throw new Error(`timed out waiting for ${what}; the screen:\n${last.text}`);
      await this.page.waitForTimeout(25);
    }
  }

  // Convert, Calculate base by Alt+C and Enter, and a number typed.
  async calculator(number) {
    await this.page.keyboard.press('Alt+C');
    await this.waitForText('Calculate base');
    await this.page.keyboard.press('Enter');
    await this.waitForText('DECIMAL');
    if (number) await this.page.keyboard.type(number);
  }

  waitForText(text) {
    return this.waitFor((s) => s.text.includes(text), JSON.stringify(text));
  }

  // Where a cell's middle is in the page.
  async cellPoint(row, column) {
    const box = await this.page.locator('#screen').boundingBox();
    const [width, height] = await this.canvasSize();
    const cellHeight = height / (await this.read()).lines;
    return {
      x: box.x + ((column * 8 + 4) * box.width) / width,
      y: box.y + ((row + 0.5) * cellHeight * box.height) / height,
    };
  }

  async clickText(text) {
    const s = await this.waitForText(text);
    const at = s.find(text);
    const point = await this.cellPoint(at.row, at.column + Math.floor([...text].length / 2));
    await this.page.mouse.click(point.x, point.y);
  }

  canvasSize() {
    return this.page.evaluate(() => [document.getElementById('screen').width, document.getElementById('screen').height]);
  }

  // The canvas pixels of a cell, as 0xRRGGBB row after row.
  canvasPixels(row, column, cellHeight) {
    return this.page.evaluate(
      ([x, y, h]) => {
        const data = document.getElementById('screen').getContext('2d').getImageData(x, y, 8, h).data;
        const out = [];
        for (let i = 0; i < data.length; i += 4) out.push((data[i] << 16) | (data[i + 1] << 8) | data[i + 2]);
        return out;
      },
      [column * 8, row * cellHeight, cellHeight]
    );
  }

  // What a VGA shows for a cell word (bright backgrounds), from the
  // console font the page's faces come from.
  expectedPixels(cell, cellHeight) {
    // The character as the snapshot's text shows it, for the font's table.
    const character = Screen.unicodeOf(cell & 0xff);
    const rows = glyph(character, cellHeight);
    const fg = vga[(cell >> 8) & 15], bg = vga[cell >> 12];
    const out = [];
    for (let y = 0; y < cellHeight; ++y) for (let x = 0; x < 8; ++x) out.push(rows[y] & (0x80 >> x) ? fg : bg);
    return out;
  }

  // How often the page has written the browser's storage.
  saves() {
    return this.page.evaluate(() => Module.quorbitPage.saves);
  }

  // Waits until the page has written the storage after `saves` writes, and
  // that write is through.
  async waitForSave(saves) {
    await this.page.waitForFunction((n) => Module.quorbitPage.saves > n, saves, { timeout: waitMs });
    await this.saved();
  }

  // Resolves once what the program wrote is in the browser's storage.
  saved() {
    return this.page.evaluate(() => Module.quorbitPage.saved());
  }

  // Writes a file into the start directory the program's storage keeps.
  async store(name, bytes) {
    await this.page.evaluate(
      ([n, b]) => {
        Module.FS.writeFile('/quorbit/' + n, new Uint8Array(b));
      },
      [name, bytes]
    );
    await this.saved();
  }

  // The 20 bytes of QUORBIT.CFG with the installation's colours.
  static configRecord(lines) {
    const bytes = [...'01-02-2026'].map((c) => c.charCodeAt(0));
    for (const v of [lines, 7, 1, 1, 4]) bytes.push(v & 0xff, v >> 8);
    return bytes;
  }

  // The few characters the checks draw: ASCII and the desktop's shade.
  static unicodeOf(byte) {
    if (byte >= 0x20 && byte < 0x7f) return byte;
    const known = { 0x00: 0x20, 0xb0: 0x2591, 0xb1: 0x2592, 0xb2: 0x2593, 0xc4: 0x2500, 0xcd: 0x2550, 0xba: 0x2551 };
    if (byte in known) return known[byte];
    throw new Error(`no Unicode known here for byte ${byte.toString(16)}`);
  }
}
