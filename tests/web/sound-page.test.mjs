// The page's sound: Web Audio starts with the player's first touch or click, as browsers ask,
// and the settings gear's sound switch mutes it, remembered in the page's own storage.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageForTests } from './page-site.mjs';


// Parts of the game's canvas from the top left: the printer's tap pad, the settings gear and
// the sound switch of its panel.
const TAP_PAD = [0.5, 0.69];
const GEAR = [0.08, 0.046];
const SOUND_SWITCH = [0.42, 0.125];

const served = pageForTests();

function sound(page) {
  return page.evaluate(() => ({ tap: window.mintpress.playState().sounds.tap,
                                running: window.Module.gameSound.running(),
                                started: window.Module.gameSound.started(),
                                setting: window.localStorage.getItem('mintpress-sound') }));
}

async function openGame(page) {
  await page.goto(served.address);
  await page.waitForFunction(() => {
    const s = window.mintpress && window.mintpress.state === 'playing' && window.mintpress.playState();
    return s && s.game && s.game.scene === 1;
  }, null, { timeout: 15000 });
}

async function touch(page, [across, down]) {
  const { view } = await page.evaluate(() => window.mintpress.playState());
  await page.mouse.click(view.x + across * view.width, view.y + down * view.height);
  await page.waitForTimeout(150);
}

async function tapPrinter(page, times) {
  for (let i = 0; i < times; i++) await touch(page, TAP_PAD);
}

test('the first click starts the sound, and the gear\'s switch mutes it from then on and after a reload; the M key turns it on', async () => {
  const context = await served.browser.newContext({ viewport: { width: 480, height: 800 } });
  try {
    const page = await context.newPage();
    // Headless Chromium lets any page sound at once; a phone's browser holds a page's audio
    // suspended until a gesture, as this does.
    await page.addInitScript(() => {
      const Real = window.AudioContext;
      window.AudioContext = class extends Real {
        constructor(...options) {
          super(...options);
          this.suspend();
        }
      };
    });
    await openGame(page);
    const silent = await sound(page);
    assert.equal(silent.running, false, 'the page sounded before any gesture');
    assert.equal(silent.started, 0);

    await tapPrinter(page, 3);
    const heard = await sound(page);
    assert.equal(heard.running, true);
    assert.equal(heard.tap.requested, 3);
    assert.ok(heard.tap.played >= 2 && heard.started >= heard.tap.played, JSON.stringify(heard));

    await touch(page, GEAR);
    await touch(page, SOUND_SWITCH);
    await touch(page, GEAR);
    const muted = await sound(page);
    assert.equal(muted.setting, 'off');
    await tapPrinter(page, 3);
    const after = await sound(page);
    assert.equal(after.tap.requested, muted.tap.requested + 3);
    assert.equal(after.tap.played, muted.tap.played, 'a muted page played taps');

    await openGame(page);
    await tapPrinter(page, 2);
    const reloaded = await sound(page);
    assert.equal(reloaded.tap.requested, 2);
    assert.equal(reloaded.tap.played, 0, 'the mute was forgotten by the reload');
    assert.equal(reloaded.started, 0);

    // The desktop's developer key for the sound switch.
    await page.keyboard.press('m');
    await tapPrinter(page, 2);
    const unmuted = await sound(page);
    assert.equal(unmuted.setting, 'on');
    assert.ok(unmuted.tap.played >= 1, JSON.stringify(unmuted));
  } finally {
    await context.close();
  }
});
