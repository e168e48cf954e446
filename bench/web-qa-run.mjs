// The QA mode's speed in headless Chromium against the native runner, and the page's sizes.
//   node bench/web-qa-run.mjs [SITE_FOLDER] [SCRIPT] [RUNS]
// Prints the median wall time of one script run in the page (after its load) and natively,
// and the wasm's size plain and gzipped.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { mkdtempSync, readFileSync, rmSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..');
const site = path.resolve(process.argv[2] || path.join(root, 'build-web/site'));
const script = path.resolve(process.argv[3] || path.join(root, 'scripts/memcheck-play.txt'));
const runs = Number(process.argv[4] || 5);
const nativeGame = process.env.MINTPRESS_BIN || path.join(root, 'build/bin/mintpress');

const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

const server = createServer((request, response) => {
  const file = path.join(site, path.basename(new URL(request.url, 'http://x').pathname) || 'index.html');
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
const page = await browser.newPage();
await page.goto(`http://127.0.0.1:${server.address().port}/?qa=1`);
await page.evaluate(() => window.mintpress.ready);
const text = readFileSync(script, 'utf8');
const pageTimes = [];
for (let i = 0; i < runs; ++i)
  pageTimes.push(await page.evaluate((s) => {
    const start = performance.now();
    window.mintpress.runScript(s);
    return performance.now() - start;
  }, text));
await browser.close();
server.close();

const nativeTimes = [];
for (let i = 0; i < runs; ++i) {
  const data = mkdtempSync(path.join(tmpdir(), 'mintpress-bench-'));
  const start = process.hrtime.bigint();
  spawnSync(nativeGame, ['run', '--headless', '--data-dir', path.join(data, 'run'), '--script', script],
            { cwd: root, stdio: ['ignore', 'ignore', 'ignore'] });
  nativeTimes.push(Number(process.hrtime.bigint() - start) / 1e6);
  rmSync(data, { recursive: true, force: true });
}

const wasm = readFileSync(path.join(site, 'mintpress.wasm'));
console.log(JSON.stringify({
  site, script: path.relative(root, script), runs,
  pageMs: Math.round(median(pageTimes)), nativeMs: Math.round(median(nativeTimes)),
  wasmBytes: wasm.length, wasmGzipBytes: gzipSync(wasm, { level: 9 }).length,
}));
