// The player's page: one tab plays at a time, hiding the page pauses the game and makes its
// saves durable in IndexedDB, and a reload starts on them.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { pageForTests } from './page-site.mjs';
import path from 'node:path';

const screenshots = process.env.MINTPRESS_SCREENSHOTS || '';

const served = pageForTests();

async function open(context, query = '') {
  const page = await context.newPage();
  await page.goto(served.address + query);
  await page.waitForFunction(() => window.mintpress && window.mintpress.state !== 'loading');
  return page;
}

function hide(page) {
  return page.evaluate(async () => {
    Object.defineProperty(document, 'visibilityState', { value: 'hidden', configurable: true });
    document.dispatchEvent(new Event('visibilitychange'));
    await window.mintpress.saved;
    return window.mintpress.playState();
  });
}

test('a second tab is told the game is open elsewhere and runs nothing', async () => {
  const context = await served.browser.newContext();
  try {
    const first = await open(context);
    assert.equal(await first.evaluate(() => window.mintpress.state), 'playing');
    const second = await open(context);
    assert.equal(await second.evaluate(() => window.mintpress.state), 'elsewhere');
    assert.match(await second.textContent('#status'), /open in another tab/);
    assert.equal((await second.evaluate(() => window.mintpress.playState())).running, false);
    if (screenshots) await second.screenshot({ path: path.join(screenshots, 'second-tab.png') });
  } finally {
    await context.close();
  }
});

test('hiding the page pauses the game and its saves outlive a reload', async () => {
  const context = await served.browser.newContext();
  try {
    const page = await open(context);
    const { running, paused, closed, recordsAtStart } = await page.evaluate(() => window.mintpress.playState());
    assert.deepEqual({ running, paused, closed, recordsAtStart },
                     { running: true, paused: false, closed: false, recordsAtStart: 0 });
    await page.waitForTimeout(1500);
    const hidden = await hide(page);
    assert.equal(hidden.paused, true);
    await page.reload();
    await page.waitForFunction(() => window.mintpress && window.mintpress.state === 'playing');
    const after = await page.evaluate(() => window.mintpress.playState());
    assert.equal(after.paused, false);
    assert.ok(after.recordsAtStart > 0, 'the store started empty after the reload');
  } finally {
    await context.close();
  }
});

test('the QA mode is refused beside the player\'s game', async () => {
  const context = await served.browser.newContext();
  try {
    const page = await open(context);
    const text = await page.evaluate(() => window.mintpress.runScript('state\nquit\n'));
    assert.match(text, /"type":"error".*\?qa=1/);
  } finally {
    await context.close();
  }
});
