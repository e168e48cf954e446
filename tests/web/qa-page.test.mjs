// The page's QA mode in headless Chromium: a script's JSON lines from the page equal the
// native runner's (random ids, times and the scrambled store masked), the device parameter
// takes only packed profile names, and a QA run leaves the browser's storage untouched.
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { root, pageForTests } from './page-site.mjs';

const nativeGame = process.env.MINTPRESS_BIN || path.join(root, 'build/bin/mintpress');
const screenshots = process.env.MINTPRESS_SCREENSHOTS || '';

// What differs between any two runs: ids, user ids, timestamps, dates and the stored image.
export function mask(line) {
  if (line.startsWith('{"type":"prefs"')) {
    const o = JSON.parse(line);
    o.records = o.records.map((r) => [r.name, r.kind, r.kind === 'string' ? '*' : r.value]);
    line = JSON.stringify(o);
  }
  return line
    .replace(/[0-9a-f]{8}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{4}-[0-9a-f]{12}/g, 'GUID')
    .replace(/_\d{10}_GUID/g, '_TS_GUID')
    .replace(/\b[0-9a-f]{64}\b/g, 'HEX64')
    .replace(/\d{1,2}\/\d{1,2}\/\d{4} \d{1,2}:\d{2}:\d{2}/g, 'DATE');
}

const served = pageForTests();

async function openPage(query) {
  const page = await served.browser.newPage();
  await page.goto(served.address + query);
  await page.evaluate(() => window.mintpress.ready);
  return page;
}

function nativeLines(script, device) {
  const data = mkdtempSync(path.join(tmpdir(), 'mintpress-web-test-'));
  try {
    const args = ['run', '--headless', '--data-dir', path.join(data, 'run'), '--script', script];
    if (device) args.push('--device', path.join(root, 'config/device', device + '.json'));
    const run = spawnSync(nativeGame, args, { encoding: 'utf8', maxBuffer: 1 << 28, cwd: root });
    return { lines: run.stdout.split('\n').filter((l) => l), status: run.status };
  } finally {
    rmSync(data, { recursive: true, force: true });
  }
}

const cases = [
  { script: 'tests/web/short-run.txt', device: '' },
  { script: 'tests/web/play-run.txt', device: '' },
  { script: 'tests/web/play-run.txt', device: 'no-fill' },
  { script: 'tests/web/play-run.txt', device: 'offline' },
];

for (const c of cases) {
  test(`the page's lines equal the native runner's: ${c.script} ${c.device || 'default'}`, async () => {
    const script = path.join(root, c.script);
    const native = nativeLines(script, c.device);
    const page = await openPage('?qa=1' + (c.device ? '&device=' + c.device : ''));
    try {
      const text = await page.evaluate((s) => window.mintpress.runScript(s),
                                       readFileSync(script, 'utf8'));
      const lines = text.split('\n').filter((l) => l);
      const exit = JSON.parse(lines.pop());
      assert.deepEqual(exit, { type: 'exit', status: native.status });
      assert.ok(native.lines.length > 10);
      assert.equal(lines.length, native.lines.length);
      for (let i = 0; i < lines.length; ++i)
        assert.equal(mask(lines[i]), mask(native.lines[i]), `line ${i + 1}`);
    } finally {
      await page.close();
    }
  });
}

test('the device parameter takes only the names of packed profiles', async () => {
  const page = await openPage('?qa=1');
  try {
    for (const name of ['../product', 'default.json', '/config/device/default', 'nope', 'No-Fill']) {
      const text = await page.evaluate((n) => window.mintpress.runScript('state\nquit\n', n), name);
      const lines = text.split('\n').filter((l) => l).map((l) => JSON.parse(l));
      assert.equal(lines.length, 2, name);
      assert.equal(lines[0].type, 'error', name);
      assert.match(lines[0].message, /unknown device profile/, name);
      assert.deepEqual(lines[1], { type: 'exit', status: 2 }, name);
    }
  } finally {
    await page.close();
  }
});

test('a QA run keeps nothing in the browser and the panel shows its lines', async () => {
  const page = await openPage('?qa=1');
  try {
    await page.click('#run');
    const shown = await page.textContent('#lines');
    assert.match(shown, /"type":"state"/);
    assert.match(shown, /"type":"exit","status":0/);
    if (screenshots) await page.screenshot({ path: path.join(screenshots, 'qa-page.png') });
    const kept = await page.evaluate(async () => ({
      databases: (await indexedDB.databases()).map((d) => d.name),
      local: localStorage.length,
    }));
    assert.deepEqual(kept, { databases: [], local: 0 });
  } finally {
    await page.close();
  }
});

test('without the flag the page does not offer the QA mode', async () => {
  const page = await openPage('');
  try {
    assert.equal(await page.isVisible('#qa'), false);
  } finally {
    await page.close();
  }
});
