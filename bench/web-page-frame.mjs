// The player's page in headless Chromium against the native game: the page's sizes, the time
// from navigation to the game's first drawn frame, and at 14 and 50 printers the frames per
// second and the time inside the game's frame (step and drawing), beside the native frame of
// the same state (bench_game_frame's BM_GameFramePrinters*).
//   node bench/web-page-frame.mjs [SECONDS]
// MINTPRESS_SITE and MINTPRESS_BIN name the built page and the release build's mintpress.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, mkdirSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import path from 'node:path';
import { gzipSync } from 'node:zlib';
import { serveSite, launchChromium, site, bin, root } from '../tests/web/page-site.mjs';

const seconds = Number(process.argv[2] || 10);
const LOADS = 7;
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const quantile = (xs, q) => xs.slice().sort((a, b) => a - b)[Math.min(xs.length - 1, Math.floor(xs.length * q))];
const round = (x, digits = 3) => Number(x.toFixed(digits));

function vaultkeep(folder, ...args) {
  const run = spawnSync(path.join(bin, 'vaultkeep'), ['--data-dir', folder, ...args], { cwd: root, encoding: 'utf8' });
  if (run.status !== 0) throw new Error(`vaultkeep ${args.join(' ')}: ${run.stderr}`);
}

// The save bench_game_frame builds: the money first, then `printers` printers at the 0.5 s floor.
function busySave(printers) {
  const folder = mkdtempSync(path.join(tmpdir(), 'mintpress-page-bench-'));
  try {
    mkdirSync(path.join(folder, 'Saves'));
    const keys = [['flo', 'Money', '0'], ['int', 'Printers', String(printers)]];
    for (let i = 1; i <= printers; ++i)
      keys.push(['flo', `Printer${i}Timer`, '0.5'], ['int', `Printer${i}Value`, String(1 + (i % 10))]);
    for (const [kind, key, value] of keys) vaultkeep(folder, 'set', kind, key, value);
    vaultkeep(folder, 'export', 'busy.sav', ...keys.map((k) => k[1]));
    return readFileSync(path.join(folder, 'Saves', 'busy.sav'));
  } finally {
    rmSync(folder, { recursive: true, force: true });
  }
}

const wasm = readFileSync(path.join(site, 'mintpress.wasm'));
const sizes = {
  wasm_mb: round(wasm.length / 1e6),
  wasm_gzip_mb: round(gzipSync(wasm, { level: 9 }).length / 1e6),
  js_kb: round(statSync(path.join(site, 'mintpress.js')).size / 1e3, 1),
  data_kb: round(statSync(path.join(site, 'mintpress.data')).size / 1e3, 1),
};

const served = await serveSite();
const browser = await launchChromium();
const firstFrames = [];
const pageFrames = {};
try {
  // Each load in a fresh profile: nothing cached, an empty store (the consent form's scene).
  for (let i = 0; i < LOADS; ++i) {
    const context = await browser.newContext();
    const page = await context.newPage();
    await page.goto(served.address);
    firstFrames.push(await page.evaluate(async () => {
      for (;;) {
        const mark = performance.getEntriesByName('mintpress-first-frame')[0];
        if (mark) return mark.startTime;
        await new Promise((resolve) => setTimeout(resolve, 5));
      }
    }));
    await context.close();
  }

  for (const printers of [14, 50]) {
    const save = busySave(printers);
    const context = await browser.newContext({ viewport: { width: 540, height: 960 } });
    const page = await context.newPage();
    await page.goto(served.address + '?device=no-fill');
    await page.waitForFunction(() => window.mintpress && window.mintpress.state === 'playing');
    const code = await page.evaluate((b) => window.mintpress.importSave(new Uint8Array(b)), [...save]);
    if (code !== 0) throw new Error(`the page refused the save: ${code}`);
    // Start-up, the scene switch and notes in flight, as the native benchmark waits.
    await page.waitForTimeout(8000);
    const state = await page.evaluate(() => window.mintpress.playState().game);
    await page.evaluate(() => window.mintpress.frames());
    await page.waitForTimeout(seconds * 1000);
    const frames = await page.evaluate(() => window.mintpress.frames());
    const step = frames.map((f) => f[1]);
    const paint = frames.map((f) => f[2]);
    const span = (frames[frames.length - 1][0] - frames[0][0]) / 1000;
    // The native benchmark's loop in the page: frames of 1/60 s back to back, timed as a
    // whole (the page's clock is coarse, a tenth of a millisecond).
    const loop = await page.evaluate((count) => {
      const M = window.Module;
      let paint = 0, replay = 0;
      const start = performance.now();
      for (let i = 0; i < count; ++i) {
        M._mintpress_play_step(1 / 60);
        paint += Math.max(M._mintpress_play_paint_ms(), 0);
        replay += M._mintpress_play_replay_ms();
      }
      return { total: performance.now() - start, paint, replay };
    }, 1800);
    pageFrames[printers] = {
      printers_standing: state.printers.filter((p) => p.active).length,
      fps: round((frames.length - 1) / span, 1),
      frame_ms_median: round(median(step)),
      frame_ms_mean: round(step.reduce((a, b) => a + b, 0) / step.length),
      frame_ms_p95: round(quantile(step, 0.95)),
      draw_ms_median: round(median(paint)),
      step_without_draw_ms_mean: round(step.reduce((a, b, i) => a + b - paint[i], 0) / step.length),
      loop_frame_ms: round(loop.total / 1800, 4),
      loop_step_without_draw_ms: round((loop.total - loop.paint) / 1800, 4),
      loop_without_replay_ms: round((loop.total - loop.replay) / 1800, 4),
      loop_replay_ms: round(loop.replay / 1800, 4),
    };
    await context.close();
  }
} finally {
  await browser.close();
  served.close();
}

// The native frame of the same state.
const native = {};
const run = spawnSync(path.join(bin, 'bench_game_frame'),
                      ['--benchmark_filter=BM_GameFrame(WithScreen)?Printers', '--benchmark_format=json', '--benchmark_repetitions=3',
                       '--benchmark_report_aggregates_only=true'],
                      { cwd: root, encoding: 'utf8', maxBuffer: 1 << 26 });
if (run.status === 0) {
  for (const b of JSON.parse(run.stdout).benchmarks)
    if (b.aggregate_name === 'median') {
      native[b.run_name] = round(b.cpu_time / 1000, 4);
      if (b.paint_us !== undefined) native[`${b.run_name} painting`] = round(b.paint_us / 1000, 4);
    }
} else {
  native.error = run.stderr.trim();
}

console.log(JSON.stringify({
  sizes,
  first_frame_ms: { median: round(median(firstFrames), 1), all: firstFrames.map((x) => round(x, 1)) },
  page: pageFrames,
  native_frame_cpu_ms: native,
}, null, 2));
