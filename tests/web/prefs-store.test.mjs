// The page's two preference stores keep what was committed across a reload of the page: the
// desktop's SQLite backend on emscripten's IndexedDB file system (after its sync) and the
// backend that keeps its records in IndexedDB itself (after its transactions complete).
import { test } from 'node:test';
import assert from 'node:assert/strict';
import { root, pageForTests } from './page-site.mjs';
import path from 'node:path';

const folder = process.env.MINTPRESS_STORE_BENCH || path.join(root, 'build-web/store-bench');

const served = pageForTests(folder, 'store_bench.wasm');

// Opens the store in the page and commits `flushes` flushes of 20 records (none: only opens);
// returns how many records the store had when it was opened.
async function openAndCommit(page, kind, flushes) {
  await page.goto(served.address);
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
    const context = await served.browser.newContext();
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
