// The built page served on a loopback port, and Debian's Chromium, for the page's tests and the
// kill storm.
import { spawnSync } from 'node:child_process';
import { before, after } from 'node:test';
import { chromium } from 'playwright-core';
import { createServer } from 'node:http';
import { readFileSync, existsSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../..');
export const site = process.env.MINTPRESS_SITE || path.join(root, 'build-web/site');
export const bin = path.dirname(process.env.MINTPRESS_BIN || path.join(root, 'build/bin/mintpress'));
const TYPES = { '.html': 'text/html', '.js': 'text/javascript', '.wasm': 'application/wasm' };

// Resolves to { address, close() }: `folder` (the built page unless given) on a loopback port.
export async function serveSite(folder = site, needs = 'mintpress.wasm') {
  if (!existsSync(path.join(folder, needs))) throw new Error(`no ${needs} in ${folder}: ./dev web build`);
  const server = createServer((request, response) => {
    const file = path.join(folder, path.basename(new URL(request.url, 'http://x').pathname) || 'index.html');
    if (!existsSync(file)) return response.writeHead(404).end();
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream' });
    response.end(readFileSync(file));
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return { address: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// For a test file: serves `folder` and opens Chromium before its tests, and closes both after
// them. The returned record's `address` and `browser` are set once the tests start.
export function pageForTests(folder = site, needs = 'mintpress.wasm') {
  const served = { address: '', browser: null };
  let server;
  before(async () => {
    server = await serveSite(folder, needs);
    served.address = server.address;
    served.browser = await launchChromium();
  });
  after(async () => {
    if (served.browser) await served.browser.close();
    if (server) server.close();
  });
  return served;
}

export function chromiumPath() {
  return spawnSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).stdout.trim();
}

export const chromiumArgs = process.getuid() === 0 ? ['--no-sandbox'] : [];

// Debian's Chromium, headless; found on PATH, as users' browsers may live elsewhere.
export function launchChromium() {
  const executablePath = chromiumPath();
  if (!executablePath) throw new Error('chromium is not on PATH (./dev deps installs it)');
  return chromium.launch({ executablePath, headless: true, args: chromiumArgs });
}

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

// The game's settings panel, as parts of its canvas from the top left: the gear, and the
// entries the page adds below the sound and vibration switches (0 export, 1 import).
export const SETTINGS_GEAR = [90 / 1080, 90 / 1920];
export const SETTINGS_ENTRY = [[290 / 1080, 465 / 1920], [290 / 1080, 575 / 1920]];

// A point of the game's canvas in the page's CSS pixels.
export async function pagePoint(page, [across, down]) {
  const { view } = await page.evaluate(() => window.mintpress.playState());
  const ratio = await page.evaluate(() => window.devicePixelRatio);
  return [(view.x + across * view.width) / ratio, (view.y + down * view.height) / ratio];
}

// Opens the drawn settings panel and presses one of its save entries with the mouse.
export async function pressSettingsEntry(page, entry) {
  await page.mouse.click(...(await pagePoint(page, SETTINGS_GEAR)));
  await page.mouse.click(...(await pagePoint(page, SETTINGS_ENTRY[entry])));
}
