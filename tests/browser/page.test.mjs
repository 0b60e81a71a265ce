// Quorbit's web page in a real browser: Debian's chromium, headless, driven
// by playwright-core, against the page served on 127.0.0.1. The screen is
// read from the PC's video memory through the program's exports, and a few
// canvas pixels are held against the console font and the VGA palette.
//
//   node --test tests/browser/     (QUORBIT_PAGE: the built page's folder,
//                                   CHROMIUM: the browser, QUORBIT_SHOT: where
//                                   the README's screenshot goes)
import { after, before, describe, test } from 'node:test';
import assert from 'node:assert/strict';
import { readFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

import { Screen, installed as install, launch, openPage } from './page_driver.mjs';

const here = dirname(fileURLToPath(import.meta.url));

let browser, server;
before(async () => ({ browser, server } = await launch()));
after(async () => {
  await browser?.close();
  server?.close();
});

// The desktop of 25 lines as the program draws it in the installation's
// colours, the clock's columns left out (the scenario tests and this file
// are checked against each other natively).
const golden = readFileSync(join(here, 'desktop-25.txt'), 'utf8').split('\n');

const installed = (context) => install(context, server);

describe('the page', () => {
  test('first start asks to install, shows the banner, then the desktop cell for cell', async () => {
    const context = await browser.newContext();
    const screen = await installed(context);
    const s = await screen.read();
    assert.equal(s.lines, 25);
    for (let r = 0; r < 25; ++r) {
      const text = s.row(r);
      const attrs = s.attrRow(r);
      const [goldText, goldAttrs] = [golden[r], golden[26 + r]];
      const mask = (line, width) => (r === 0 ? line.slice(0, 67 * width) : line);
      assert.equal(mask(text, 1), mask(goldText, 1), `row ${r + 1} text`);
      assert.equal(mask(attrs, 2), mask(goldAttrs, 2), `row ${r + 1} attributes`);
    }
    // The canvas shows those cells in the console's VGA glyphs and colours.
    for (const [row, column] of [[0, 0], [0, 9], [23, 1], [12, 40]]) {
      const cell = s.cell(row, column);
      const expected = screen.expectedPixels(cell, 16);
      const shown = await screen.canvasPixels(row, column, 16);
      assert.deepEqual(shown, expected, `cell ${row + 1},${column + 1} (${cell.toString(16)})`);
    }
    await context.close();
  });

  test('a lone Alt opens the menu bar; Alt+C, Enter, 2 5 5 shows the number in four bases', async () => {
    const context = await browser.newContext();
    const screen = await installed(context);
    const before = await screen.read();
    const keyboard = screen.page.keyboard;
    await keyboard.press('Alt');
    // The bar on General, highlighted, the message line explaining it.
    await screen.waitFor((s) => s.attrRow(0).slice(0, 16) !== before.attrRow(0).slice(0, 16));
    await keyboard.press('Escape');
    await screen.waitFor((s) => s.attrRow(0).slice(0, 16) === before.attrRow(0).slice(0, 16));
    await screen.calculator('255');
    await screen.waitFor((s) => ['11111111', '377', '255', 'FF'].every((t) => s.text.includes(t)));
    await context.close();
  });

  test('F1 opens help and a click on a link follows it', async () => {
    const context = await browser.newContext();
    const screen = await installed(context);
    await screen.page.keyboard.press('F1');
    await screen.waitForText('Quorbit HyperText Help');
    await screen.clickText('Help Index');
    await screen.waitForText('Quorbit Help Index');
    await context.close();
  });

  test('the wheel scrolls help', async () => {
    const context = await browser.newContext();
    const screen = await installed(context);
    await screen.calculator();
    await screen.page.keyboard.press('F1');
    await screen.waitForText('Build a number from');
    // Where the calculator's help shows its text: 20 rows of a longer topic,
    // rows 4 to 23, columns 60 to 79.
    const text = (s) => Array.from({ length: 20 }, (_, r) => [...s.row(3 + r)].slice(59, 79).join(''));
    const first = text(await screen.read());
    assert.match(first[0], /Calculate Base/);
    const over = await screen.cellPoint(10, 65);
    await screen.page.mouse.move(over.x, over.y);
    // The page counts a notch for each 100 pixels the browser reports.
    for (const [deltas, lines] of [[[100], 3], [[100, 100], 9], [[-100], 6]]) {
      for (const delta of deltas) await screen.page.mouse.wheel(0, delta);
      const moved = first.slice(lines);
      await screen.waitFor(
        (s) => text(s).slice(0, moved.length).join('\n') === moved.join('\n'),
        `the help ${lines} lines down`
      );
    }
    await context.close();
  });

  test('a saved colour scheme is there after a reload, without the installation question', async () => {
    const context = await browser.newContext();
    const screen = await installed(context);
    const keyboard = screen.page.keyboard;
    await keyboard.press('Alt+S');
    await screen.waitForText('Color scheme');
    await keyboard.press('Enter');
    await screen.waitForText('Select Colors');
    // The background column, one colour down: blue becomes green.
    await keyboard.press('ArrowRight');
    await keyboard.press('ArrowDown');
    const saves = await screen.saves();
    await keyboard.press('o');
    await screen.waitFor((s) => !s.text.includes('Select Colors'));
    // The program writes QUORBIT.CFG once the new colours have settled.
    await screen.waitForSave(saves);
    const saved = await screen.read();
    assert.equal(saved.attrRow(0).slice(0, 2), '27', 'the menu bar white on green');

    await screen.page.reload();
    await screen.waitForText('Quorbit, Version 1.0');
    const banner = await screen.read();
    assert.ok(!banner.text.includes('Install Quorbit?'));
    await keyboard.press('Space');
    await screen.waitFor((s) => s.row(23).includes('F1 Help'));
    const again = await screen.read();
    for (const r of [0, 1, 12, 23]) assert.equal(again.attrRow(r), saved.attrRow(r), `row ${r + 1}`);
    await context.close();
  });

  for (const lines of [43, 50]) {
    test(`a stored QUORBIT.CFG of ${lines} lines gives a screen of ${lines} lines in the 8 x 8 face`, async () => {
      const context = await browser.newContext();
      const screen = await openPage(context, server);
      await screen.waitForText('Install Quorbit?');
      await screen.store('QUORBIT.CFG', Screen.configRecord(lines));
      await screen.page.reload();
      await screen.waitForText('Quorbit, Version 1.0');
      await screen.page.keyboard.press('Space');
      await screen.waitFor((s) => s.lines === lines && s.row(lines - 2).includes('F1 Help'));
      assert.deepEqual(await screen.canvasSize(), [640, lines * 8]);
      const s = await screen.read();
      const cell = s.cell(lines - 2, 1);
      assert.deepEqual(await screen.canvasPixels(lines - 2, 1, 8), screen.expectedPixels(cell, 8));
      await context.close();
    });
  }

  test('the README screenshot is the calculator as the page shows it', { skip: !process.env.QUORBIT_SHOT }, async () => {
    const context = await browser.newContext({ viewport: { width: 680, height: 440 } });
    const screen = await installed(context);
    await screen.calculator('255');
    await screen.waitFor((s) => s.text.includes('11111111'));
    await screen.page.locator('#screen').screenshot({ path: process.env.QUORBIT_SHOT });
    await context.close();
  });
});
