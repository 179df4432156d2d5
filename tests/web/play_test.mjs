// The browser test: the built page (build-web/site) served on 127.0.0.1 and played in headless
// Chromium at a phone's size (touch) and a desktop window's (mouse): the start menu appears, a
// press starts the story, presses reach the first dialogue, a press on the dialogue box writes the
// autosave, the page is reloaded, and 读取存档 → slot 0 brings back a line that was on screen.
// Each step's screenshot goes to SHOTS_DIR for a person to look at.
//   node tests/web/play_test.mjs SITE_DIR SHOTS_DIR
import fs from 'node:fs';
import path from 'node:path';
import { PLACES, SCREENS, difference, look, openBrowser, press, pressUntilChanged, serve, settle, waitForGame,
  waitForText } from './page.mjs';

const [site, shots] = process.argv.slice(2).map((p) => path.resolve(p));
if (!site || !shots || !fs.existsSync(path.join(site, 'index.html'))) {
  console.error('play_test: usage: play_test.mjs SITE_DIR SHOTS_DIR (SITE_DIR holds the built index.html: make web)');
  process.exit(2);
}
fs.mkdirSync(shots, { recursive: true });

// Two looks at the same line differ by little (the same pixels, give or take a frame of the
// background's embers); two different lines by much more.
const SAME_LINE = 4;
let passed = 0;
let failed = 0;

function check(screen, what, ok, detail = '') {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${screen.name}: ${what}${detail ? ` (${detail})` : ''}`);
  if (ok) ++passed; else ++failed;
  return ok;
}

async function shot(page, screen, step) {
  const file = path.join(shots, `${screen.name}-${step}.png`);
  await page.screenshot({ path: file });
  return file;
}

async function play(server, screen) {
  const browser = await openBrowser(screen);
  const { page } = browser;
  const errors = [];
  const audio = [];
  page.on('pageerror', (error) => errors.push(error.message));
  page.on('console', (message) => {
    if (message.text().startsWith('audio: ')) audio.push(message.text().slice(7));
  });
  try {
    await page.goto(server.url);
    await waitForGame(page);
    const menuAfter = await waitForText(page, screen, PLACES.startButtonText);
    await shot(page, screen, '1-start-menu');
    if (!check(screen, 'the start menu appears', menuAfter !== null)) return;
    const menu = await look(page, screen, PLACES.bookText);

    const audioBefore = audio.join(' → ');
    await press(page, screen, PLACES.startButton);
    await page.waitForTimeout(300);
    check(screen, 'the sound runs after the first press', audio.at(-1) === 'running',
      `audio ${audioBefore || 'none'} before the press, ${audio.join(' → ') || 'none'} after`);
    // The chapter's book page is typed out; once it is, a press goes on to the story's scene.
    const book = await settle(page, screen, PLACES.bookText);
    await shot(page, screen, '2-story');
    check(screen, 'a press on 开始游戏 starts the story: its book page', difference(book, menu) > SAME_LINE,
      `the screen changed by ${difference(book, menu).toFixed(1)}`);

    const leftBook = await pressUntilChanged(page, screen, PLACES.bookPage, PLACES.bookText);
    const narration = leftBook && await pressUntilChanged(page, screen, PLACES.narrationBox, PLACES.narrationText);
    // A press on a line still typing finishes it rather than going on: press the narration until
    // the first dialogue line is up, as a player would.
    let first = await settle(page, screen, PLACES.dialogueText);
    for (let i = 0; narration && first.bright <= 0.02 && i < 6; ++i) {
      await press(page, screen, PLACES.narrationBox);
      await page.waitForTimeout(1200);
      first = await settle(page, screen, PLACES.dialogueText);
    }
    await shot(page, screen, '3-first-dialogue');
    check(screen, 'presses reach the first dialogue', narration && first.bright > 0.02,
      `${(100 * first.bright).toFixed(1)}% text in the dialogue box`);

    // A press on the dialogue box goes on to the next line and writes the autosave (slot 0).
    await press(page, screen, PLACES.dialogueBox);
    await page.waitForTimeout(1000);
    const next = await settle(page, screen, PLACES.dialogueText);
    await shot(page, screen, '4-next-line');
    check(screen, 'a press on the dialogue box shows the next line', difference(next, first) > SAME_LINE);

    await page.reload();
    await waitForGame(page);
    check(screen, 'the start menu comes back after a reload', await waitForText(page, screen, PLACES.startButtonText) !== null);
    await press(page, screen, PLACES.loadButton);
    await page.waitForTimeout(1500);
    await shot(page, screen, '5-load-window');
    await press(page, screen, PLACES.slot0Load);
    await page.waitForTimeout(1000);
    const loaded = await settle(page, screen, PLACES.dialogueText);
    await shot(page, screen, '6-loaded-slot');
    const toFirst = difference(loaded, first);
    const toNext = difference(loaded, next);
    check(screen, '读取存档 → slot 0 loads a line that was on screen', Math.min(toFirst, toNext) < SAME_LINE,
      `differs from the first line by ${toFirst.toFixed(1)}, from the next by ${toNext.toFixed(1)}`);
    check(screen, 'no script error on the page', errors.length === 0, errors.join('; '));
  } finally {
    await browser.close();
  }
}

const server = await serve(site);
try {
  for (const screen of SCREENS) await play(server, screen);
} finally {
  await server.close();
}
console.log(`play_test: screenshots in ${shots}`);
console.log(`${passed} passed, ${failed} failed`);
process.exit(failed === 0 ? 0 : 1);
