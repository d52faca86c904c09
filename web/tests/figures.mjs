// Figures of the page in Debian's headless chromium (scripts/web-figures.sh prints them with
// the others): the first frame after navigation, and the frame rate of the bot's run.
//
//   node web/tests/figures.mjs BUILD_WEB_DIR [LOADS] [SECONDS]
import puppeteer from 'puppeteer-core';
import { serve } from '../serve.mjs';

const buildDir = process.argv[2] || 'build-web';
const loads = Number(process.argv[3] || 5);
const seconds = Number(process.argv[4] || 10);
const server = await serve(buildDir, 0);
const origin = `http://127.0.0.1:${server.address().port}`;
const browser = await puppeteer.launch({
  executablePath: process.env.CHROMIUM || '/usr/bin/chromium',
  headless: true,
  args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
});
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
try {
  const page = await browser.newPage();
  await page.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
  const first = [];
  for (let i = 0; i < loads; i++) {
    // A fresh page each time, as a player's first visit: nothing cached, nothing saved.
    const context = await browser.createBrowserContext();
    const p = await context.newPage();
    await p.setViewport({ width: 390, height: 844, deviceScaleFactor: 2, isMobile: true, hasTouch: true });
    await p.setCacheEnabled(false);
    await p.goto(`${origin}/`, { waitUntil: 'load' });
    first.push(await p.evaluate(() => window.troopdash.firstFrame));
    await context.close();
  }
  console.log(`first frame after navigation (390x844 at 2x, ${loads} loads): median ${median(first).toFixed(0)} ms, ` +
              `min ${Math.min(...first).toFixed(0)}, max ${Math.max(...first).toFixed(0)}`);

  for (const [w, h] of [[360, 640], [720, 1280]]) {
    await page.setViewport({ width: w, height: h, deviceScaleFactor: 1 });
    await page.goto(`${origin}/?args=--autoplay%20--seed%201`, { waitUntil: 'load' });
    await page.evaluate(() => window.troopdash.firstFrame);
    await new Promise((r) => setTimeout(r, 1000));
    const result = await page.evaluate((ms) => new Promise((resolve) => {
      const start = window.troopdash.dump().dump.frame, t0 = performance.now();
      setTimeout(() => resolve({ frames: window.troopdash.dump().dump.frame - start, ms: performance.now() - t0 }), ms);
    }), seconds * 1000);
    console.log(`frame rate of the bot's run at ${w}x${h}: ${(result.frames * 1000 / result.ms).toFixed(1)} frames a second`);
  }
} finally {
  await browser.close();
  server.close();
}
