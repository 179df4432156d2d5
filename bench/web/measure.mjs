// Measures the built page (build-web/site) in headless Chromium at the browser test's two screens:
// the time from the page's load to the start menu on screen, the game's work per frame while the
// book page's text types out (the page's frame callback, timed around each call), and the memory
// of the tab (the renderer process, the game's wasm heap, the JavaScript heap). Prints one table;
// docs/performance.md keeps the figures of this machine.
//   node bench/web/measure.mjs SITE_DIR [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import { PLACES, SCREENS, openBrowser, press, serve, waitForGame, waitForText } from '../../tests/web/page.mjs';

const site = path.resolve(process.argv[2] || 'build-web/site');
const runs = Number(process.argv[3] || 3);
if (!fs.existsSync(path.join(site, 'index.html'))) {
  console.error(`measure: no built page in ${site}; build it with \`make web\``);
  process.exit(2);
}

/// The memory of the page's renderer processes (their proportional share of the pages they map:
/// shared libraries counted once across processes), in bytes (Linux: /proc).
function rendererBytes() {
  let total = 0;
  for (const pid of fs.readdirSync('/proc').filter((name) => /^\d+$/.test(name))) {
    try {
      const command = fs.readFileSync(`/proc/${pid}/cmdline`, 'utf8');
      if (!command.includes('--type=renderer') || !command.includes('nolt-web-profile-')) continue;
      const pss = /Pss:\s+(\d+) kB/.exec(fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8'));
      if (pss) total += Number(pss[1]) * 1024;
    } catch {
      // the process ended meanwhile
    }
  }
  return total;
}

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const quantile = (values, q) => [...values].sort((a, b) => a - b)[Math.min(values.length - 1, Math.floor(q * values.length))];
const mb = (bytes) => (bytes / (1024 * 1024)).toFixed(0);

async function measure(server, screen) {
  const browser = await openBrowser(screen);
  const { page } = browser;
  try {
    // Each call of the game's frame, timed by the page's own main-loop hooks.
    await page.addInitScript(() => {
      window.noltFrames = [];
      let started = 0;
      const hook = () => {
        if (!window.Module || window.Module.preMainLoop) return;
        window.Module.preMainLoop = () => { started = performance.now(); };
        window.Module.postMainLoop = () => { if (window.noltRecording) window.noltFrames.push(performance.now() - started); };
      };
      document.addEventListener('DOMContentLoaded', hook);
      setInterval(hook, 10);
    });
    const loadStart = Date.now();
    await page.goto(server.url);
    await waitForGame(page);
    const running = Date.now() - loadStart;
    await waitForText(page, screen, PLACES.startButtonText, 60000);
    const menu = Date.now() - loadStart;
    await press(page, screen, PLACES.startButton);
    await page.waitForTimeout(1500);
    await page.evaluate(() => { window.noltRecording = true; });
    await page.waitForTimeout(4000);
    const frames = await page.evaluate(() => { window.noltRecording = false; return window.noltFrames; });
    const heap = await page.evaluate(() => ({
      wasm: window.Module && window.Module.HEAPU8 ? window.Module.HEAPU8.length : 0,
      js: performance.memory ? performance.memory.usedJSHeapSize : 0,
    }));
    return { running, menu, frames, renderer: rendererBytes(), ...heap };
  } finally {
    await browser.close();
  }
}

const server = await serve(site);
try {
  console.log('| screen | data loaded, game running (ms) | start menu on screen (ms) | frame work while typing: median / p95 / max (ms), frame callbacks per second | tab: renderer PSS / wasm heap / JS heap (MB) |');
  console.log('| --- | --- | --- | --- | --- |');
  for (const screen of SCREENS) {
    const results = [];
    for (let i = 0; i < runs; ++i) results.push(await measure(server, screen));
    const frames = results.flatMap((r) => r.frames);
    const size = `${screen.viewport.width} × ${screen.viewport.height} @${screen.deviceScaleFactor}`;
    console.log(`| ${screen.name} ${size} | ${median(results.map((r) => r.running))} | ${median(results.map((r) => r.menu))} | ` +
      `${median(frames).toFixed(2)} / ${quantile(frames, 0.95).toFixed(2)} / ${Math.max(...frames).toFixed(2)}, ` +
      `${Math.round(frames.length / runs / 4)} | ${mb(median(results.map((r) => r.renderer)))} / ` +
      `${mb(median(results.map((r) => r.wasm)))} / ${mb(median(results.map((r) => r.js)))} |`);
  }
  console.log(`(median of ${runs} runs each; the site served from 127.0.0.1, Chromium headless with software WebGL)`);
} finally {
  await server.close();
}
