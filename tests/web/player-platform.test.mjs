// The player's page's browser parts: the online state feeds the watchdog, which closes the app
// to a closed screen; vibration; and save files that cross between the page and the desktop tool.
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, writeFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';
import { serveSite, chromiumPath, chromiumArgs, openPage, playFor, root, bin, pressSettingsEntry } from './page-site.mjs';

let served;
let browser;
const folders = [];

before(async () => {
  served = await serveSite();
  browser = await chromium.launch({ executablePath: chromiumPath(), headless: true, args: chromiumArgs });
});

after(async () => {
  if (browser) await browser.close();
  if (served) served.close();
  for (const folder of folders) rmSync(folder, { recursive: true, force: true });
});

function dataFolder() {
  const folder = mkdtempSync(path.join(tmpdir(), 'mintpress-page-'));
  folders.push(folder);
  mkdirSync(path.join(folder, 'Saves'));
  return folder;
}

// The desktop tool on a data folder, run from the source tree (its product file).
function vaultkeep(folder, ...args) {
  const run = spawnSync(path.join(bin, 'vaultkeep'), ['--data-dir', folder, ...args],
                        { cwd: root, encoding: 'utf8' });
  return { status: run.status, out: run.stdout.trim(), err: run.stderr };
}

function dumpValues(folder) {
  const run = vaultkeep(folder, 'dump');
  assert.equal(run.status, 0, run.err);
  const values = {};
  for (const row of JSON.parse(run.out)) {
    const match = /^(.*?)<¦§¦>(.*)$/s.exec(row.text);
    if (match && !row.name.endsWith('_sys')) values[match[1]] = JSON.parse(match[2]).data;
  }
  return values;
}

test('the browser going offline closes the app at the watchdog\'s checks, and the closed screen starts it again', async () => {
  const context = await browser.newContext();
  try {
    const page = await openPage(context, served.address, '?device=watchdog');
    assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
    await playFor(page, 150);
    assert.equal((await page.evaluate(() => window.mintpress.playState())).closed, false,
                 'closed while the browser was online');

    await context.setOffline(true);
    assert.equal(await page.evaluate(() => navigator.onLine), false);
    // The event alone closes nothing: the next check starts the grace period.
    await playFor(page, 2);
    assert.equal((await page.evaluate(() => window.mintpress.playState())).closed, false);
    await playFor(page, 75);
    await page.waitForFunction(() => window.mintpress.state === 'closed');
    assert.ok(await page.isVisible('#closed'));
    assert.equal((await page.evaluate(() => window.mintpress.playState())).running, false);

    await context.setOffline(false);
    await page.click('#start-again');
    assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
    assert.equal(await page.isVisible('#closed'), false);
    const state = await page.evaluate(() => window.mintpress.playState());
    assert.equal(state.running, true);
    assert.ok(state.recordsAtStart > 0, 'the closed game\'s saves were not kept');
  } finally {
    await context.close();
  }
});

test('a purchase vibrates through navigator.vibrate, and plays silently without it', async () => {
  for (const hasVibrate of [true, false]) {
    const context = await browser.newContext();
    try {
      await context.addInitScript((has) => {
        window.vibrations = [];
        if (has) Navigator.prototype.vibrate = function (ms) { window.vibrations.push(ms); return true; };
        else delete Navigator.prototype.vibrate;
      }, hasVibrate);
      const page = await openPage(context, served.address);
      const errors = [];
      page.on('pageerror', (e) => errors.push(e.message));
      await playFor(page, 40);
      const before = await page.evaluate(() => window.Module._mintpress_page_progress());
      for (const button of ['add_printer', 'speed', 'bill', 'income'])
        assert.equal(await page.evaluate((name) => window.Module.ccall('mintpress_page_press', 'number', ['string'], [name]), button), 0);
      assert.ok(await page.evaluate(() => window.Module._mintpress_page_progress()) > before, 'nothing was bought');
      const vibrations = await page.evaluate(() => window.vibrations);
      if (hasVibrate) assert.ok(vibrations.length > 0 && vibrations.every((ms) => ms > 0), `vibrations: ${vibrations}`);
      else assert.deepEqual(vibrations, []);
      assert.deepEqual(errors, []);
      assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
    } finally {
      await context.close();
    }
  }
});

test('a desktop save loads in the page, and the page\'s export loads in the desktop tool', async () => {
  const desktop = dataFolder();
  for (const [kind, key, value] of [['int', 'CurrentLevel', '3'], ['flo', 'Money', '12345.5']])
    assert.equal(vaultkeep(desktop, 'set', kind, key, value).status, 0);
  assert.equal(vaultkeep(desktop, 'export', 'desk.sav', 'CurrentLevel', 'Money').status, 0);
  const deskSave = readFileSync(path.join(desktop, 'Saves', 'desk.sav'));

  const context = await browser.newContext({ acceptDownloads: true });
  try {
    const page = await openPage(context, served.address);
    await playFor(page, 5);
    // Through the entries of the game's settings panel: the file picker, then the download.
    const [chooser] = await Promise.all([page.waitForEvent('filechooser'), pressSettingsEntry(page, 1)]);
    await chooser.setFiles(path.join(desktop, 'Saves', 'desk.sav'));
    await page.waitForFunction(() => window.mintpress.lastImport !== undefined);
    assert.equal(await page.evaluate(() => window.mintpress.lastImport), 0);
    assert.equal(await page.evaluate(() => window.mintpress.state), 'playing');
    // The game runs on the import and saves over it without undoing it.
    await playFor(page, 5);
    await page.evaluate(() => window.Module.idbPrefs.whenDurable());
    const [download] = await Promise.all([page.waitForEvent('download'), pressSettingsEntry(page, 0)]);
    const exported = readFileSync(await download.path());
    assert.ok(exported.length > 0, 'the page exported nothing');

    const back = dataFolder();
    writeFileSync(path.join(back, 'Saves', 'web.sav'), Buffer.from(exported));
    const imported = vaultkeep(back, 'import', 'web.sav');
    assert.equal(imported.status, 0, imported.err);
    assert.equal(imported.out, '0');
    const values = dumpValues(back);
    assert.equal(values.CurrentLevel, 3);
    assert.ok(values.Money >= 12345.5, `Money ${values.Money}`);
    assert.ok(Object.keys(values).length > 2, 'the page exported only what it imported');
  } finally {
    await context.close();
  }
});

// The native game, headless, on a data folder: its JSON lines.
function playDesktop(folder, script) {
  const scriptFile = path.join(folder, 'script.txt');
  writeFileSync(scriptFile, script);
  const run = spawnSync(path.join(bin, 'mintpress'), ['run', '--headless', '--data-dir', folder, '--script', scriptFile],
                        { cwd: root, encoding: 'utf8', maxBuffer: 1 << 28 });
  assert.equal(run.status, 0, run.error || run.stderr);
  return run.stdout.trim().split('\n').map((line) => JSON.parse(line));
}

test('the page\'s progress, exported from its settings panel, plays on in the desktop game', async () => {
  const context = await browser.newContext({ acceptDownloads: true });
  let played;
  let exported;
  try {
    const page = await openPage(context, served.address);
    await playFor(page, 60);
    for (const button of ['add_printer', 'add_printer', 'speed', 'income'])
      assert.equal(await page.evaluate((name) => window.Module.ccall('mintpress_page_press', 'number', ['string'], [name]), button), 0, button);
    await playFor(page, 70);
    played = (await page.evaluate(() => window.mintpress.playState())).game;
    const [download] = await Promise.all([page.waitForEvent('download'), pressSettingsEntry(page, 0)]);
    exported = readFileSync(await download.path());
  } finally {
    await context.close();
  }
  assert.ok(played.printersCount >= 2 && played.money > 0, `the page played too little: ${JSON.stringify(played)}`);

  const desktop = dataFolder();
  writeFileSync(path.join(desktop, 'Saves', 'web.sav'), exported);
  const imported = vaultkeep(desktop, 'import', 'web.sav');
  assert.equal(imported.out, '0', imported.err);
  const [first, later] = playDesktop(desktop, 'wait 2\nstate\nwait 30\nstate\nquit\n').filter((l) => l.type === 'state');
  assert.equal(first.level.current, played.level.current, 'level');
  assert.equal(first.printersCount, played.printersCount, 'printers');
  const standing = (state) => state.printers.filter((p) => p.active).map((p) => [p.id, p.value, p.timer]);
  assert.deepEqual(standing(first), standing(played));
  for (const [name, button] of Object.entries(played.buttons))
    assert.equal(first.buttons[name].price, button.price, `${name}'s price`);
  assert.ok(first.money >= played.money, `the desktop starts at ${first.money}, the page had ${played.money}`);
  assert.ok(later.money > first.money, 'the imported printers do not print on the desktop');
});

test('a damaged or missing save file gets the tool\'s result code in the page, and the store is kept', async () => {
  const desktop = dataFolder();
  assert.equal(vaultkeep(desktop, 'set', 'int', 'CurrentLevel', '2').status, 0);
  assert.equal(vaultkeep(desktop, 'export', 'good.sav', 'CurrentLevel').status, 0);
  const good = readFileSync(path.join(desktop, 'Saves', 'good.sav'));
  const flipped = Buffer.from(good);
  flipped[Math.floor(flipped.length / 2)] ^= 0x20;
  const cases = { flipped, truncated: good.subarray(0, good.length - 7), empty: Buffer.alloc(0),
                  text: Buffer.from('not a save file\n') };

  const context = await browser.newContext();
  try {
    const page = await openPage(context, served.address);
    await playFor(page, 5);
    const before = await page.evaluate(() => Array.from(window.mintpress.exportSave() || []));
    for (const [name, bytes] of Object.entries(cases)) {
      const folder = dataFolder();
      writeFileSync(path.join(folder, 'Saves', 'bad.sav'), bytes);
      const tool = vaultkeep(folder, 'import', 'bad.sav');
      assert.notEqual(tool.status, 0, `${name}: the tool loaded it`);
      const code = await page.evaluate((b) => window.mintpress.importSave(new Uint8Array(b)), [...bytes]);
      assert.equal(code, Number(tool.out), `${name}: page ${code}, tool ${tool.out}`);
      assert.equal(await page.evaluate(() => window.mintpress.state), 'playing', name);
    }
    const afterwards = dataFolder();
    writeFileSync(path.join(afterwards, 'Saves', 'web.sav'),
                  Buffer.from(await page.evaluate(() => Array.from(window.mintpress.exportSave() || []))));
    assert.equal(vaultkeep(afterwards, 'import', 'web.sav').out, '0');
    assert.notEqual(dumpValues(afterwards).CurrentLevel, 2);
    assert.ok(before.length > 0);
  } finally {
    await context.close();
  }
});
