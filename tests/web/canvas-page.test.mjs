// The player's page draws the game on its canvas, letterboxed to the portrait shape, and
// plays it with the mouse and with a finger (Chromium's touch emulation).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageForTests, pagePoint, SETTINGS_GEAR, SETTINGS_ENTRY } from './page-site.mjs';
import { readFileSync } from 'node:fs';
import path from 'node:path';

const screenshots = process.env.MINTPRESS_SCREENSHOTS || '';

// Where the game's own layout puts what the tests touch, as parts of its canvas from the top
// left: the printer's tap pad and the buy-a-printer button.
const TAP_PAD = [0.5, 0.69];
const PRINTER_BUTTON = [0.09, 0.925];
const CONSENT_BUTTON = [0.5, 0.68];

const served = pageForTests();

function state(page) {
  return page.evaluate(() => window.mintpress.playState());
}

// The page playing, past the loading scene.
async function openGame(context) {
  const page = await context.newPage();
  await page.goto(served.address);
  await page.waitForFunction(() => window.mintpress && window.mintpress.state !== 'loading');
  assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
  await page.waitForFunction(() => {
    const s = window.mintpress.playState();
    return s.game && s.game.scene === 1;
  }, null, { timeout: 15000 });
  return page;
}

// What the canvas shows: its size, the share of lit pixels inside the game's area, and
// whether the bars beside or above it are black.
function canvasPixels(page) {
  return page.evaluate(() => {
    const canvas = document.getElementById('game');
    const { view } = window.mintpress.playState();
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    const lit = (x, y) => {
      const i = (y * canvas.width + x) * 4;
      return data[i] + data[i + 1] + data[i + 2] > 30;
    };
    let inside = 0, litInside = 0, bars = 0, litBars = 0;
    for (let y = 0; y < canvas.height; y += 4)
      for (let x = 0; x < canvas.width; x += 4) {
        const inView = x >= view.x && x < view.x + view.width && y >= view.y && y < view.y + view.height;
        if (inView) { inside++; if (lit(x, y)) litInside++; } else { bars++; if (lit(x, y)) litBars++; }
      }
    return { width: canvas.width, height: canvas.height, view, litShare: litInside / inside,
             bars, litBars, viewport: [window.innerWidth, window.innerHeight, window.devicePixelRatio] };
  });
}

async function tapsAndPurchase(page, tap) {
  const before = (await state(page)).game;
  const pad = await pagePoint(page, TAP_PAD);
  for (let i = 0; i < 14; i++) {
    await tap(...pad);
    await page.waitForTimeout(80);
  }
  const tapped = (await state(page)).game;
  // The printer pays about a third of a coin a second by itself; the taps pay for the rest.
  assert.ok(tapped.money >= before.money + 10, `14 taps took the balance from ${before.money} to ${tapped.money}`);
  const price = tapped.buttons.add_printer.price;
  assert.ok(tapped.money >= price, `the balance ${tapped.money} does not reach the printer's ${price}`);
  await tap(...(await pagePoint(page, PRINTER_BUTTON)));
  await page.waitForTimeout(300);
  const bought = (await state(page)).game;
  assert.equal(bought.printersCount, before.printersCount + 1);
  assert.ok(bought.money < tapped.money, 'buying a printer cost nothing');
}

test('the mouse plays the game drawn on a letterboxed canvas that follows the viewport', async () => {
  const context = await served.browser.newContext({ viewport: { width: 640, height: 720 } });
  try {
    const page = await openGame(context);
    if (screenshots) await page.screenshot({ path: path.join(screenshots, 'canvas-started.png') });
    const drawn = await canvasPixels(page);
    assert.deepEqual([drawn.width, drawn.height], [640, 720]);
    assert.ok(drawn.view.x > 0 && drawn.view.height === 720, `a wide viewport has bars at the sides: ${JSON.stringify(drawn.view)}`);
    assert.ok(drawn.litShare > 0.5, `only ${drawn.litShare} of the play field is drawn`);
    assert.equal(drawn.litBars, 0, 'the bars are not black');

    // A press on the bars is not on the phone: the tap pad's height at the far left.
    const money = (await state(page)).game.money;
    const [, padY] = await pagePoint(page, TAP_PAD);
    for (let i = 0; i < 5; i++) await page.mouse.click(2, padY);
    assert.ok((await state(page)).game.money <= money + 1, 'clicks on the bar were taken as taps');

    await tapsAndPurchase(page, (x, y) => page.mouse.click(x, y));
    if (screenshots) await page.screenshot({ path: path.join(screenshots, 'canvas-mouse-bought.png') });

    await page.setViewportSize({ width: 400, height: 900 });
    await page.waitForTimeout(300);
    const resized = await canvasPixels(page);
    assert.deepEqual([resized.width, resized.height], [400, 900]);
    assert.ok(resized.view.y > 0 && resized.view.width === 400, `a tall viewport has bars above and below: ${JSON.stringify(resized.view)}`);
    assert.ok(resized.litShare > 0.5 && resized.litBars === 0);
  } finally {
    await context.close();
  }
});

test('a finger on a high-density phone screen taps the printer and buys another', async () => {
  const context = await served.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                             isMobile: true, hasTouch: true });
  try {
    const page = await openGame(context);
    const drawn = await canvasPixels(page);
    assert.deepEqual([drawn.width, drawn.height], [780, 1688], 'the canvas has the screen\'s device pixels');
    assert.ok(drawn.litShare > 0.5, `only ${drawn.litShare} of the play field is drawn`);
    await tapsAndPurchase(page, (x, y) => page.touchscreen.tap(x, y));
    if (screenshots) await page.screenshot({ path: path.join(screenshots, 'canvas-touch-bought.png') });
  } finally {
    await context.close();
  }
});

test('a finger accepts the consent form, drawn over the loading scene, and the game starts', async () => {
  const context = await served.browser.newContext({ viewport: { width: 390, height: 844 }, deviceScaleFactor: 2,
                                             isMobile: true, hasTouch: true });
  try {
    const page = await context.newPage();
    await page.goto(served.address + '?device=consent-form');
    await page.waitForFunction(() => window.mintpress && window.mintpress.state === 'playing');
    await page.waitForTimeout(1500);
    assert.equal((await state(page)).game.scene, 0, 'the game started without the form');
    if (screenshots) await page.screenshot({ path: path.join(screenshots, 'canvas-consent.png') });
    const drawn = await canvasPixels(page);
    assert.ok(drawn.litShare > 0.9, `the form covers only ${drawn.litShare} of the canvas`);
    await page.touchscreen.tap(...(await pagePoint(page, CONSENT_BUTTON)));
    await page.waitForFunction(() => window.mintpress.playState().game.scene === 1, null, { timeout: 15000 });
  } finally {
    await context.close();
  }
});

test('the drawn settings panel\'s save entries open the file picker and download the save, by finger and by mouse', async () => {
  const fronts = [
    ['phone', { viewport: { width: 390, height: 844 }, deviceScaleFactor: 2, isMobile: true, hasTouch: true },
     (page, x, y) => page.touchscreen.tap(x, y)],
    ['desktop', { viewport: { width: 1280, height: 800 } }, (page, x, y) => page.mouse.click(x, y)],
  ];
  for (const [name, options, tap] of fronts) {
    const context = await served.browser.newContext({ ...options, acceptDownloads: true });
    try {
      const page = await openGame(context);
      const gear = await pagePoint(page, SETTINGS_GEAR);
      const [exportEntry, importEntry] = await Promise.all(SETTINGS_ENTRY.map((e) => pagePoint(page, e)));
      // Closed, the entries' place is the game's: nothing opens.
      let chooser = null;
      page.on('filechooser', (c) => { chooser = c; });
      await tap(page, ...importEntry);
      await page.waitForTimeout(300);
      assert.equal(chooser, null, `${name}: a press on the closed panel's entry opened the picker`);

      await tap(page, ...gear);
      await page.waitForTimeout(200);
      if (screenshots) await page.screenshot({ path: path.join(screenshots, `settings-panel-${name}.png`) });
      const [picked] = await Promise.all([page.waitForEvent('filechooser'), tap(page, ...importEntry)]);
      assert.ok(picked, `${name}: no file picker`);
      await picked.setFiles([]);

      await tap(page, ...gear);
      const [download] = await Promise.all([page.waitForEvent('download'), tap(page, ...exportEntry)]);
      assert.ok(readFileSync(await download.path()).length > 0, `${name}: an empty save file`);
      assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
    } finally {
      await context.close();
    }
  }
});
