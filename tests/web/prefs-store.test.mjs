// The page's two preference stores keep what was committed across a reload of the page: the
// desktop's SQLite backend on emscripten's IndexedDB file system (after its sync) and the
// backend that keeps its records in IndexedDB itself (after its transactions complete).
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
const folder = process.env.MINTPRESS_STORE_BENCH || path.join(root, 'build-web/store-bench');
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

let server;
let browser;
let address;

before(async () => {
  assert.ok(existsSync(path.join(folder, 'store_bench.wasm')), `no build in ${folder}: ./dev web build`);
  server = createServer((request, response) => {
    const file = path.join(folder, path.basename(new URL(request.url, 'http://x').pathname) || 'index.html');
    if (!existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  address = `http://127.0.0.1:${server.address().port}/`;
  const chromiumPath = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
  browser = await chromium.launch({ executablePath: chromiumPath, headless: true,
                                    args: process.getuid() === 0 ? ['--no-sandbox'] : [] });
});

after(async () => {
  if (browser) await browser.close();
  if (server) server.close();
});

// Opens the store in the page and commits `flushes` flushes of 20 records (none: only opens);
// returns how many records the store had when it was opened.
async function openAndCommit(page, kind, flushes) {
  await page.goto(address);
  await page.waitForFunction(() => window.benchReady === true);
  return page.evaluate(async ({ kind, flushes }) => {
    const M = window.Module;
    let durable;
    if (kind === 0) {
      M.FS.mkdir('/idb');
      M.FS.mount(M.IDBFS, {}, '/idb');
      await new Promise((resolve) => M.FS.syncfs(true, resolve));
      durable = () => new Promise((resolve) => M.FS.syncfs(false, resolve));
    } else {
      await M.idbPrefs.open('mintpress-test');
      durable = () => M.idbPrefs.whenDurable();
    }
    const found = M._bench_open(kind);
    for (let i = 0; i < flushes; ++i) M._bench_commit(i, i * 20, 20);
    await durable();
    M._bench_close();
    return found;
  }, { kind, flushes });
}

for (const [kind, name] of [[0, 'SQLite on the IndexedDB file system'], [1, 'IndexedDB records']]) {
  test(`${name}: the commits are there after a reload`, async () => {
    const context = await browser.newContext();
    const page = await context.newPage();
    try {
      assert.equal(await openAndCommit(page, kind, 7), 0);
      assert.equal(await openAndCommit(page, kind, 0), 140);
      // Rewriting records replaces them; a new key adds one.
      assert.equal(await openAndCommit(page, kind, 8), 140);
      assert.equal(await openAndCommit(page, kind, 0), 160);
    } finally {
      await context.close();
    }
  });
}
