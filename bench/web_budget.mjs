// The browser build's budgets, measured: node bench/web_budget.mjs [SITE_DIR] [--level N] [--loads K]
//   download   bytes on the wire for the page and everything it loads, gzip-compressed as served
//   menu       milliseconds from the start of the page's load to the first drawn menu, over K fresh
//              loads (a new browser profile each, so nothing comes from a cache)
//   frames     the play scene's per-frame update time (drawing left out) and drawing time, medians,
//              and the slowest of each (the scene's arrival included), while level N is played with
//              its stored solution by touch; compare the update with the native build's
//              bench_level_frames on the same level. Then the slowest updates of each scene
//              since Play was pressed, the menu's (with the loading panel's) and the play scene's
// Run after `cmake --build --preset web`; prints one line per figure.
import fs from 'node:fs';
import http from 'node:http';
import path from 'node:path';

import { serve } from '../scripts/web_serve.mjs';
import { Browser, seedRecord, sleep } from '../tests/web/browser.mjs';

const args = process.argv.slice(2);
let siteDir = 'build/web/site', level = 10, loads = 5;
for (let i = 0; i < args.length; ++i) {
  if (args[i] === '--level') level = Number(args[++i]);
  else if (args[i] === '--loads') loads = Number(args[++i]);
  else siteDir = args[i];
}
if (!(level >= 1 && level <= 125) || !(loads >= 1)) {
  console.error('usage: web_budget.mjs [SITE_DIR] [--level 1..125] [--loads K>=1]');
  process.exit(2);
}

function fetchGzipSize(url) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers: { 'Accept-Encoding': 'gzip' } }, (res) => {
      let n = 0;
      res.on('data', (d) => { n += d.length; });
      res.on('end', () => resolve(n));
    }).on('error', reject);
  });
}

const median = (v) => [...v].sort((a, b) => a - b)[Math.floor(v.length / 2)];

async function main() {
  const server = await new Promise((resolve) => {
    const s = serve({ dir: siteDir, port: 0, host: '127.0.0.1' }, (url) => resolve({ s, url }));
  });
  try {
    // What a phone downloads: every file of the page, as the server sends it.
    let total = 0;
    const parts = [];
    for (const f of fs.readdirSync(siteDir).sort()) {
      const n = await fetchGzipSize(new URL(f, server.url).href);
      total += n;
      parts.push(`${f} ${(n / 1024).toFixed(0)} KiB`);
    }
    console.log(`download: ${(total / 1048576).toFixed(2)} MiB gzip in all (${parts.join(', ')}); budget 5 MB`);

    // Time to the menu, each load in a fresh browser.
    const times = [];
    for (let i = 0; i < loads; ++i) {
      const browser = await Browser.launch();
      try {
        const page = await browser.newPhonePage(540, 960);
        await page.navigate(server.url);
        const t = await page.waitFor(async () => {
          const s = await page.query('state');
          if (!s || s.scene !== 'MainMenu') return null;
          return page.eval('Module.pinfoldFirstPresent || 0');
        }, 'the menu');
        times.push(t);
      } finally {
        await browser.close();
      }
    }
    console.log(`menu: drawn ${median(times).toFixed(0)} ms after the page's start (median of ${loads}; ` +
                `${times.map((t) => t.toFixed(0)).join(', ')}); budget 3000 ms`);

    // One level played by touch with its stored solution.
    const browser = await Browser.launch();
    try {
      const page = await browser.newPhonePage(540, 960);
      await seedRecord(page, server.url, {
        ints: { currentlevel: level - 1, processingame: 0, counthealth: 3, timeheart: 0, gold: 0, tutorial: 2, rate: 1 },
        strings: { username: 'bench' },
      });
      await page.navigate(server.url);
      let s = await page.waitFor(async () => {
        const q = await page.query('state');
        return q && q.scene === 'MainMenu' && q.buttons.find((b) => b.onClick === 'MenuController.BtnPlayGame') ? q : null;
      }, 'the menu');
      const play = s.buttons.find((b) => b.onClick === 'MenuController.BtnPlayGame');
      // From here, so that the play scene's figures hold its arrival and the map's first frames.
      await page.query('clearStats');
      await page.tap(play.at[0], play.at[1]);
      s = await page.waitFor(async () => {
        const q = await page.query('state');
        return q && q.scene === 'PlayGame' && q.pins.length > 0 ? q : null;
      }, `level ${level}`);
      await sleep(1000);
      for (const name of s.solution) {
        const pin = await page.waitFor(async () => (await page.query('state')).pins.find((p) => p.name === name),
                                       `pin ${name}`);
        await page.swipe(pin.press, pin.release);
        await sleep(1000);
      }
      const won = await page.waitFor(() => page.console.includes(`win_level_${level}`) || page.console.includes(`lose_level_${level}`)
        ? page.console.find((l) => l === `win_level_${level}` || l === `lose_level_${level}`) : null,
      'the level decided', 30000).catch(() => 'undecided');
      const st = (await page.query('stats')).PlayGame;
      console.log(`frames: level ${level} (${won}) in the browser, ${st.frames} frames: update median ` +
                  `${st.logicMedianMs.toFixed(3)} ms, slowest ${st.logicMaxMs.toFixed(3)} ms (frame ` +
                  `${st.logicMaxFrame}), drawing median ${st.drawMedianMs.toFixed(3)} ms, slowest ` +
                  `${st.drawMaxMs.toFixed(3)} ms (frame ${st.drawMaxFrame}) at 540 x 960`);
      // The menu's figures hold the loading panel's frames, which prepare the play scene.
      const all = await page.query('stats');
      console.log('slowest updates: ' + Object.keys(all).map((k) => `${k} ` +
        all[k].top.map(([f, ms]) => `${ms.toFixed(1)} ms (frame ${f})`).join(', ')).join('; '));
    } finally {
      await browser.close();
    }
  } finally {
    server.s.close();
  }
}

main().catch((e) => {
  console.error(`web_budget: ${e.stack || e}`);
  process.exit(1);
});
