// The built page served on a loopback port, and Debian's Chromium, for the page's tests and the
// kill storm.
import { spawnSync } from 'node:child_process';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.MINTPRESS_SITE || path.join(root, 'build-web/site');
export const bin = path.dirname(process.env.MINTPRESS_BIN || path.join(root, 'build/bin/mintpress'));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Resolves to { address, close() }.
export async function serveSite() {
  if (!existsSync(path.join(site, 'mintpress.wasm'))) throw new Error(`no page in ${site}: ./dev web build`);
  const server = createServer((request, response) => {
    const file = path.join(site, path.basename(new URL(request.url, 'http://x').pathname) || 'index.html');
    if (!existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

export function chromiumPath() {
  return spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
}

export const chromiumArgs = process.getuid() === 0 ? ['--no-sandbox'] : [];

// Opens the player's page and waits for it to leave the loading state.
export async function openPage(context, address, query = '') {
  const page = await context.newPage();
  await page.goto(address + query);
  await page.waitForFunction(() => window.mintpress && window.mintpress.state !== 'loading');
  return page;
}

// Plays `seconds` of game time at once, in frames as the page's own.
export function playFor(page, seconds) {
  return page.evaluate((s) => {
    for (let t = 0; t < s; t += 0.25) window.Module._mintpress_play_step(0.25);
  }, seconds);
}
