// What the browser test and the browser measurements share: a static server for the built site on
// 127.0.0.1, Debian's Chromium through playwright-core, the screen sizes, where the game's controls
// are, and pixel read-outs of screenshots.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import { chromium } from 'playwright-core';

/// The two screens: a phone held sideways (touch, device scale 3) and a desktop window (mouse).
export const SCREENS = [
  { name: 'phone', viewport: { width: 844, height: 390 }, deviceScaleFactor: 3, hasTouch: true, isMobile: true },
  { name: 'desktop', viewport: { width: 1280, height: 720 }, deviceScaleFactor: 1, hasTouch: false, isMobile: false },
];

/// Places on the game's 1920 × 1080 reference canvas (origin top-left): controls to press, and
/// rectangles [x, y, width, height] whose pixels tell what the screen shows.
export const PLACES = {
  startButton: [960, 690],
  loadButton: [960, 829],
  startButtonText: [800, 650, 320, 80],
  bookPage: [960, 540],
  bookText: [380, 100, 1160, 330],
  narrationBox: [960, 560],
  narrationText: [560, 500, 800, 80],
  dialogueBox: [960, 950],
  dialogueText: [290, 785, 1560, 85],
  slot0Load: [1394, 514],
};

const TYPES = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
  '.data': 'application/octet-stream', '.png': 'image/png' };

/// Serves folder on 127.0.0.1 at a free port, as any static host would (no special headers);
/// resolves to { url, close }.
export function serve(folder) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, 'http://127.0.0.1').pathname);
    const file = path.join(folder, path.normalize(name === '/' ? '/index.html' : name));
    if (!file.startsWith(folder) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': TYPES[path.extname(file)] || 'application/octet-stream',
      'Content-Length': fs.statSync(file).size });
    fs.createReadStream(file).pipe(response);
  });
  return new Promise((resolve) => {
    server.listen(0, '127.0.0.1', () => resolve({
      url: `http://127.0.0.1:${server.address().port}/`,
      close: () => new Promise((done) => server.close(done)),
    }));
  });
}

/// Debian's Chromium, headless, with a fresh profile, at screen's size; --no-sandbox only as root
/// (Chromium refuses to start sandboxed there).
export async function openBrowser(screen) {
  const executablePath = execFileSync('sh', ['-c', 'command -v chromium'], { encoding: 'utf8' }).trim();
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'nolt-web-profile-'));
  const context = await chromium.launchPersistentContext(profile, {
    executablePath,
    headless: true,
    chromiumSandbox: process.getuid() !== 0,
    args: ['--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
      '--disable-component-update', '--disable-sync'],
    viewport: screen.viewport,
    deviceScaleFactor: screen.deviceScaleFactor,
    hasTouch: screen.hasTouch,
    isMobile: screen.isMobile,
  });
  // Every audio context the page makes says its states on the console ("audio: running"): a
  // read-out that, unlike an evaluate, does not count as a press on the page. (Headless Chromium
  // lets sound start without a press, so the test sees the sound run, not the wait for the press.)
  await context.addInitScript(() => {
    const Native = window.AudioContext;
    if (!Native) return;
    window.AudioContext = class extends Native {
      constructor(...options) {
        super(...options);
        console.log(`audio: ${this.state}`);
        this.addEventListener('statechange', () => console.log(`audio: ${this.state}`));
      }
    };
  });
  const close = async () => {
    await context.close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return { context, page: context.pages()[0] || await context.newPage(), close };
}

/// The 16:9 picture inside the viewport, banded on wider or taller screens: the CSS pixels of a
/// point or rectangle of the reference canvas.
export function toPage(screen, place) {
  const { width, height } = screen.viewport;
  const scale = Math.min(width / 1920, height / 1080);
  const left = (width - 1920 * scale) / 2;
  const top = (height - 1080 * scale) / 2;
  const [x, y, w, h] = place;
  const at = { x: left + x * scale, y: top + y * scale };
  return w === undefined ? at : { ...at, width: w * scale, height: h * scale };
}

/// Presses the control at a reference-canvas point: a tap on a touch screen, a click with the mouse.
export async function press(page, screen, place) {
  const { x, y } = toPage(screen, place);
  if (screen.hasTouch) {
    await page.touchscreen.tap(x, y);
  } else {
    await page.mouse.click(x, y);
  }
}

/// The pixels of a reference-canvas rectangle, read in the page from a screenshot: the share of
/// bright pixels (text, in this game's look) and a coarse grey picture for comparisons.
export async function look(page, screen, rect) {
  const clip = toPage(screen, rect);
  const png = await page.screenshot({ clip, scale: 'css' });
  return page.evaluate(async (b64) => {
    const image = new Image();
    image.src = `data:image/png;base64,${b64}`;
    await image.decode();
    const canvas = new OffscreenCanvas(image.width, image.height);
    const context = canvas.getContext('2d');
    context.drawImage(image, 0, 0);
    const { data, width, height } = context.getImageData(0, 0, image.width, image.height);
    const cols = 48;
    const rows = 6;
    const cells = new Array(cols * rows).fill(0);
    const counts = new Array(cols * rows).fill(0);
    let bright = 0;
    for (let y = 0; y < height; ++y) {
      for (let x = 0; x < width; ++x) {
        const i = 4 * (y * width + x);
        const grey = 0.299 * data[i] + 0.587 * data[i + 1] + 0.114 * data[i + 2];
        if (grey > 170) ++bright;
        const cell = Math.min(rows - 1, Math.floor(y * rows / height)) * cols + Math.min(cols - 1, Math.floor(x * cols / width));
        cells[cell] += grey;
        counts[cell] += 1;
      }
    }
    return { bright: bright / (width * height), grid: cells.map((sum, i) => sum / Math.max(1, counts[i])) };
  }, png.toString('base64'));
}

/// How far apart two looks are: the mean difference of their grey pictures, 0 to 255.
export function difference(a, b) {
  return a.grid.reduce((sum, v, i) => sum + Math.abs(v - b.grid[i]), 0) / a.grid.length;
}

/// Resolves once the page's loading indicator has gone (the game runs), or rejects after timeout.
export async function waitForGame(page, timeout = 120000) {
  await page.waitForSelector('#loading', { state: 'hidden', timeout });
}

/// Waits until the rectangle shows text (a share of bright pixels), polling; the time it took in
/// milliseconds, or null when it never did within timeout.
export async function waitForText(page, screen, rect, timeout = 30000) {
  const start = Date.now();
  while (Date.now() - start < timeout) {
    if ((await look(page, screen, rect)).bright > 0.02) return Date.now() - start;
    await page.waitForTimeout(100);
  }
  return null;
}

/// Waits until the rectangle stops changing (the text is typed out, the fades are over): two looks
/// in a row alike; the last look, whether it settled or not within timeout.
export async function settle(page, screen, rect, timeout = 20000) {
  const start = Date.now();
  let last = await look(page, screen, rect);
  while (Date.now() - start < timeout) {
    await page.waitForTimeout(700);
    const now = await look(page, screen, rect);
    if (difference(now, last) < 0.5) return now;
    last = now;
  }
  return last;
}

/// Presses the control until the rectangle shows something else than before (a press may land
/// while the game still fades in the control), at most tries times; whether it changed.
export async function pressUntilChanged(page, screen, control, rect, tries = 6) {
  const before = await settle(page, screen, rect);
  for (let i = 0; i < tries; ++i) {
    await press(page, screen, control);
    await page.waitForTimeout(1200);
    if (difference(await look(page, screen, rect), before) > 4) return true;
  }
  return false;
}
