// The page in Debian's chromium, headless, as a player on a phone meets it: it loads from a
// loopback server, shows its first frame, takes a purchase and a run by touch, and keeps the
// save across a reload. Reads the game through window.troopdash (dump(), rect()).
//
//   node web/tests/page.mjs BUILD_WEB_DIR [SCREENSHOT_DIR]
// With SCREENSHOT_DIR, the start screen and a moment of the run are saved there as PNGs.
import assert from 'node:assert/strict';
import path from 'node:path';
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const buildDir = process.argv[2] || 'build-web';
const shots = process.argv[3];
const chromium = process.env.CHROMIUM || '/usr/bin/chromium';
const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
let passed = 0, failed = 0;

async function check(name, body) {
  try {
    await body();
    passed++;
    console.log(`ok - ${name}`);
  } catch (e) {
    failed++;
    console.log(`not ok - ${name}\n  ${String(e && e.stack || e).split('\n').join('\n  ')}`);
    throw e;
  }
}

// Polls `read` in the page until `ok` holds for its answer, or fails after `ms`.
async function waitFor(page, what, read, ok, ms) {
  const end = Date.now() + ms;
  let last;
  while (Date.now() < end) {
    last = await page.evaluate(read);
    if (ok(last)) return last;
    await sleep(50);
  }
  throw new Error(`${what}: not within ${ms} ms (last: ${JSON.stringify(last)})`);
}

const dump = (page) => page.evaluate(() => window.troopdash.dump().dump);
const rect = (page, p) => page.evaluate((p) => window.troopdash.rect(p), p);

async function tapObject(page, objectPath) {
  const r = await rect(page, objectPath);
  assert.ok(r, `${objectPath} is on screen`);
  await page.touchscreen.tap(r.x + r.width / 2, r.y + r.height / 2);
}

// The reference layout is 720 units wide; the band y = 200..600 always reaches the game.
async function drag(page, dxUnits, steps) {
  const box = await page.evaluate(() => {
    const b = document.getElementById('canvas').getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  const scale = Math.min(box.width / 720, box.height / 1280);
  const x = box.left + box.width / 2, y = box.top + 400 * scale;
  await page.touchscreen.touchStart(x, y);
  for (let i = 1; i <= steps; i++) {
    await page.touchscreen.touchMove(x + (dxUnits * scale * i) / steps, y);
    await sleep(16);
  }
  await page.touchscreen.touchEnd();
}

// Remote settings from the same loopback server: one that changes an ad pace, one past the
// desktop's body limit of 64 KB.
const remote = {
  '/test/remote-ok.json': { type: 'application/json', body: JSON.stringify({ isAdsOn: true, AdsFrequancy1: 7 }) },
  '/test/remote-big.json': { type: 'application/json', body: JSON.stringify({ AdsFrequancy1: 9, pad: 'x'.repeat(70000) }) },
  '/test/remote-silent.json': { hold: true },
};
const server = await serve(buildDir, 0, '127.0.0.1', remote);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: chromium,
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
});
let page;
try {
  page = await browser.newPage();
  const errors = [];
  page.on('pageerror', (e) => errors.push(e.message));
  page.on('console', (m) => { if (m.type() === 'error') errors.push(m.text()); });
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });

  await check('the page loads and draws its first frame at the device pixel ratio', async () => {
    await page.goto(`${origin}/?args=--seed%205`, { waitUntil: 'load' });
    const ms = await page.evaluate(() => window.troopdash.firstFrame);
    const canvas = await page.evaluate(() => [document.getElementById('canvas').width, document.getElementById('canvas').height]);
    assert.deepEqual(canvas, [780, 1688], 'the canvas has 2 pixels per CSS pixel');
    const d = await dump(page);
    assert.equal(d.scene, 1, 'the level scene is up');
    assert.equal(d.troops, 1);
    console.log(`# first frame ${ms.toFixed(0)} ms after navigation`);
    if (shots) await page.screenshot({ path: path.join(shots, 'web-start-390x844.png') });
  });

  let afterPurchase;
  await check('a touch on the troop upgrade buys it', async () => {
    await sleep(300);
    const before = (await dump(page)).store;
    const coins = before.TotalCoins ?? 500, level = before.TroopLevel ?? 1;
    await tapObject(page, '/Canvas/Start/StartTroop');
    afterPurchase = await waitFor(page, 'the purchase', () => window.troopdash.dump().dump.store,
      (s) => s.TroopLevel === level + 1, 10000);
    assert.ok(afterPurchase.TotalCoins < coins, 'the upgrade cost coins');
  });

  await check('PLAY starts the run, a drag moves the crowd sideways, a gate changes the count', async () => {
    await tapObject(page, '/Canvas/Start/TapToGo');
    const start = await waitFor(page, 'the run', () => window.troopdash.dump().dump,
      (d) => d.origin && d.origin[2] > 0.5, 10000);
    await drag(page, 200, 20);
    const moved = await waitFor(page, 'a sideways move', () => window.troopdash.dump().dump,
      (d) => d.origin && Math.abs(d.origin[0] - start.origin[0]) > 0.3, 10000);
    if (shots) await page.screenshot({ path: path.join(shots, 'web-run-390x844.png') });
    await waitFor(page, 'a gate', () => window.troopdash.dump().dump, (d) => d.troops !== moved.troops, 20000);
  });

  await check('a hidden page passes no game time, and coming back shows the pause panel', async () => {
    const setHidden = (hidden) => page.evaluate((hidden) => {
      for (const [name, value] of [['hidden', hidden], ['visibilityState', hidden ? 'hidden' : 'visible']])
        Object.defineProperty(document, name, { configurable: true, get: () => value });
      document.dispatchEvent(new Event('visibilitychange'));
    }, hidden);
    await setHidden(true);
    await sleep(100);
    const before = await dump(page);
    await sleep(700);
    const after = await dump(page);
    assert.equal(after.frame, before.frame, 'no frame ran while hidden');
    assert.equal(after.time, before.time);
    await setHidden(false);
    await waitFor(page, 'the pause panel', () => window.troopdash.rect('/Canvas/Pause'), (r) => r !== null, 10000);
    const back = await dump(page);
    assert.ok(back.time - after.time < 0.2, `game time after coming back: ${back.time - after.time} s`);
  });

  await check('a reload keeps the coins and the troop level', async () => {
    // The save reaches IndexedDB within a second of its commit, without a word from the test;
    // the wait leaves room for a loaded machine.
    await sleep(2000);
    await page.reload({ waitUntil: 'load' });
    await page.evaluate(() => window.troopdash.firstFrame);
    const s = (await dump(page)).store;
    assert.equal(s.TroopLevel, afterPurchase.TroopLevel);
    assert.equal(s.TotalCoins, afterPurchase.TotalCoins);
  });

  await check('remote settings come by fetch, within the desktop\'s limits', async () => {
    const load = async (file) => {
      await page.goto(`${origin}/?args=--remote-config%20${encodeURIComponent(origin + file)}`, { waitUntil: 'load' });
      await page.evaluate(() => window.troopdash.firstFrame);
    };
    await load('/test/remote-ok.json');
    await waitFor(page, 'the fetched pace', () => window.troopdash.dump().dump.store.AdsFreq1, (v) => v === 7, 10000);
    await sleep(2000);  // in IndexedDB by now, with room for a loaded machine
    const said = [];
    const listen = (m) => said.push(m.text());
    page.on('console', listen);
    await load('/test/remote-big.json');
    await waitFor(page, 'the refusal', () => null, () => said.some((t) => /remote config.*larger than the limit/.test(t)), 10000);
    // A server that never answers: the game plays on meanwhile and gives up at the deadline.
    await load('/test/remote-silent.json');
    const frame = (await dump(page)).frame;
    // A few frames are enough to show the game does not wait; a loaded machine draws slowly.
    await waitFor(page, 'frames while the fetch waits', () => window.troopdash.dump().dump.frame, (f) => f > frame + 5, 2500);
    assert.ok(!said.some((t) => /remote config.*within 3 s/.test(t)), 'the frames ran before the fetch gave up');
    await waitFor(page, 'the deadline', () => null, () => said.some((t) => /remote config.*within 3 s/.test(t)), 6000);
    page.off('console', listen);
    assert.equal((await dump(page)).store.AdsFreq1, 7, 'a refused fetch keeps the values before it');
  });

  await check('the page logged no errors', async () => {
    assert.deepEqual(errors.filter((e) => !/favicon/.test(e)), []);
  });

  await check('without WebGL 2 the page says so in one line and loads nothing', async () => {
    const bare = await puppeteer.launch({ executablePath: chromium, headless: true, args: ['--no-sandbox', '--disable-3d-apis'] });
    try {
      const p = await bare.newPage();
      const asked = [];
      p.on('request', (r) => asked.push(r.url()));
      await p.goto(`${origin}/`, { waitUntil: 'load' });
      await sleep(300);
      const text = await p.evaluate(() => !document.getElementById('message').hidden && document.getElementById('message').textContent);
      assert.match(String(text), /needs WebGL 2/);
      assert.ok(!asked.some((u) => /troopdash\.(js|wasm|data)$/.test(u)), 'the game is not downloaded');
    } finally {
      await bare.close();
    }
  });
} catch (e) {
  if (shots && page) await page.screenshot({ path: path.join(shots, 'web-failure.png') }).catch(() => {});
} finally {
  await browser.close();
  server.closeAllConnections();
  server.close();
  console.log(`${passed} passed, ${failed} failed`);
  process.exitCode = failed ? 1 : 0;
}
