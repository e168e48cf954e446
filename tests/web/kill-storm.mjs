// The kill storm: the whole browser is killed (SIGKILL to its main process, not a tab) at random
// moments while the player's game makes purchases, then started again on the same profile. Each
// start checks that the store loads undamaged and that the game is not behind the last progress
// the page reported saved (the purchase's commit durable in IndexedDB).
//   node tests/web/kill-storm.mjs [ROUNDS]     (default 40; the page from ./dev web build)
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { chromium } from 'playwright-core';
import { serveSite, chromiumPath, chromiumArgs, playFor } from './page-site.mjs';

const BUTTONS = ['add_printer', 'speed', 'bill', 'income'];

function launch(profile) {
  const child = spawn(chromiumPath(), [...chromiumArgs, '--headless', '--remote-debugging-port=0',
    `--user-data-dir=${profile}`, '--no-first-run', '--no-default-browser-check', 'about:blank'],
    { detached: true, stdio: ['ignore', 'ignore', 'pipe'] });
  return new Promise((resolve, reject) => {
    let text = '';
    const timer = setTimeout(() => reject(new Error('chromium did not start')), 20000);
    child.stderr.on('data', (chunk) => {
      text += chunk;
      const match = /DevTools listening on (ws:\/\/\S+)/.exec(text);
      if (match) {
        clearTimeout(timer);
        resolve({ child, endpoint: match[1] });
      }
    });
    child.on('exit', () => reject(new Error(`chromium ended: ${text}`)));
  });
}

// SIGKILL to the browser's main process, as a crash or the system would; then its leftover
// children (this run's own process group) go too.
async function killBrowser(child) {
  const ended = new Promise((resolve) => child.once('exit', resolve));
  process.kill(child.pid, 'SIGKILL');
  await ended;
  try { process.kill(-child.pid, 'SIGKILL'); } catch { /* the group is gone already */ }
}

// One start: the page opened, the game in its main scene, its progress and the store's health.
async function start(address, profile) {
  const { child, endpoint } = await launch(profile);
  const browser = await chromium.connectOverCDP(endpoint);
  const page = await browser.contexts()[0].newPage();
  const damage = [];
  page.on('console', (m) => { if (/damaged/i.test(m.text())) damage.push(m.text()); });
  await page.goto(address);
  await page.waitForFunction(() => window.mintpress && window.mintpress.state !== 'loading');
  const state = await page.evaluate(() => window.mintpress.state);
  if (state !== 'playing') throw new Error(`the page is ${state}`);
  let progress = 0;
  for (let i = 0; i < 60 && progress <= 0; ++i) {
    await playFor(page, 1);
    progress = await page.evaluate(() => window.Module._mintpress_page_progress());
  }
  // The buttons show their saved prices once the scene has started.
  await playFor(page, 2);
  progress = await page.evaluate(() => window.Module._mintpress_page_progress());
  const exports = await page.evaluate(() => window.mintpress.exportSave() !== null);
  return { child, browser, page, progress, damaged: damage.length > 0 || !exports, damage };
}

export async function killStorm({ rounds = 40, log = () => {} } = {}) {
  const served = await serveSite();
  const profile = mkdtempSync(path.join(tmpdir(), 'mintpress-storm-'));
  const figures = { rounds, purchasesSaved: 0, damagedStores: 0, behind: 0, worstLostMs: 0,
                    lostMs: [], progressAtEnd: 0 };
  let reports = [];
  let killedAt = 0;
  let run = null;
  try {
    for (let round = 0; round <= rounds; ++round) {
      run = await start(served.address, profile);
      const last = reports.length ? reports[reports.length - 1] : null;
      if (run.damaged) ++figures.damagedStores;
      if (last && run.progress < last.progress) ++figures.behind;
      if (last) {
        // What a kill cost: the time from the newest save the page reported that the restart
        // still holds to the kill.
        const kept = reports.filter((r) => r.progress <= run.progress);
        const lost = kept.length ? killedAt - kept[kept.length - 1].t : 0;
        figures.lostMs.push(lost);
        figures.worstLostMs = Math.max(figures.worstLostMs, lost);
      }
      log(`round ${round}: progress ${run.progress} (last reported saved ${last ? last.progress : '-'})` +
          (run.damaged ? ` DAMAGED ${run.damage.join(' | ')}` : ''));
      figures.progressAtEnd = run.progress;
      if (round === rounds) break;

      reports = [];
      await run.page.exposeFunction('reportSaved', (progress) => {
        reports.push({ t: Date.now(), progress });
      });
      await run.page.evaluate((buttons) => {
        const M = window.Module;
        setInterval(() => {
          for (let i = 0; i < 8; ++i) M._mintpress_play_step(0.25);
          const before = M._mintpress_page_progress();
          M.ccall('mintpress_page_press', 'number', ['string'],
                  [buttons[Math.floor(Math.random() * buttons.length)]]);
          const bought = M._mintpress_page_progress();
          if (bought > before) M.idbPrefs.whenDurable().then(() => window.reportSaved(bought));
        }, 25);
      }, BUTTONS);
      await new Promise((resolve) => setTimeout(resolve, 400 + Math.random() * 2400));
      killedAt = Date.now();
      await killBrowser(run.child);
      run = null;
      figures.purchasesSaved += reports.length;
    }
  } finally {
    if (run) {
      await run.browser.close().catch(() => {});
      await killBrowser(run.child).catch(() => {});
    }
    served.close();
    rmSync(profile, { recursive: true, force: true });
  }
  figures.meanLostMs = figures.lostMs.length
    ? Math.round(figures.lostMs.reduce((a, b) => a + b, 0) / figures.lostMs.length) : 0;
  delete figures.lostMs;
  return figures;
}

if (process.argv[1] === fileURLToPath(import.meta.url)) {
  const rounds = Number(process.argv[2] || 40);
  const figures = await killStorm({ rounds, log: (line) => console.error(line) });
  console.log(JSON.stringify(figures));
  process.exit(figures.damagedStores || figures.behind ? 1 : 0);
}
