// The page's two candidate preference stores in headless Chromium: the desktop's SQLite
// backend on emscripten's IndexedDB file system (FS.syncfs after each commit) against
// IndexedDbPrefsBackend (one IndexedDB transaction per commit).
//   cmake --build build-web --target mintpress_store_bench && node bench/web-prefs-store.mjs [COMMITS]
// Per commit: the main thread's time (the commit, and for IDBFS the start of its sync) and
// the time until the commit is durable; for SQLite also the size of the files it syncs.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const folder = path.join(root, 'build-web/store-bench');
const commits = Number(process.argv[2] || 300);
if (!existsSync(path.join(folder, 'store_bench.wasm'))) {
  console.error('build it first: cmake --build build-web --target mintpress_store_bench');
  process.exit(2);
}

const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };
const server = createServer((request, response) => {
  const file = path.join(folder, path.basename(new URL(request.url, 'http://x').pathname) || 'index.html');
  if (!existsSync(file)) return response.writeHead(404).end();
  response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
  response.end(readFileSync(file));
});
await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
const chromiumPath = spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
const browser = await chromium.launch({
  executablePath: chromiumPath, headless: true,
  args: process.getuid() === 0 ? ['--no-sandbox'] : [],
});

async function measure(kind) {
  const page = await browser.newPage();
  await page.goto(`http://127.0.0.1:${server.address().port}/`);
  await page.waitForFunction(() => window.benchReady === true);
  const result = await page.evaluate(async ({ kind, commits }) => {
    const M = window.Module;
    const syncfs = () => new Promise((resolve, reject) =>
      M.FS.syncfs(false, (error) => (error ? reject(error) : resolve())));
    let durable;
    if (kind === 0) {
      M.FS.mkdir('/idb');
      M.FS.mount(M.IDBFS, {}, '/idb');
      await new Promise((resolve) => M.FS.syncfs(true, resolve));
      durable = syncfs;
    } else {
      await M.idbPrefs.open('mintpress-bench');
      durable = () => M.idbPrefs.whenDurable();
    }
    M._bench_open(kind);
    for (let first = 0; first < 200; first += 20) M._bench_commit(0, first, 20);
    await durable();
    const main = [];
    const wait = [];
    for (let i = 1; i <= commits; ++i) {
      const start = performance.now();
      M._bench_commit(i, (i * 20) % 200, 20);
      const done = durable();
      main.push(performance.now() - start);
      await done;
      wait.push(performance.now() - start);
    }
    let files = 0;
    if (kind === 0)
      for (const name of M.FS.readdir('/idb'))
        if (name !== '.' && name !== '..') files += M.FS.stat('/idb/' + name).size;
    M._bench_close();
    const sorted = (xs) => xs.slice().sort((a, b) => a - b);
    const at = (xs, q) => sorted(xs)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
    return { mainMedianMs: at(main, 0.5), main95Ms: at(main, 0.95), mainMaxMs: at(main, 1),
             durableMedianMs: at(wait, 0.5), durable95Ms: at(wait, 0.95), syncedBytes: files };
  }, { kind, commits });
  await page.close();
  return result;
}

const round = (o) => Object.fromEntries(Object.entries(o).map(([k, v]) => [k, Math.round(v * 100) / 100]));
console.log(JSON.stringify({ commits, sqliteOnIdbfs: round(await measure(0)),
                             indexedDbRecords: round(await measure(1)) }));
await browser.close();
server.close();
