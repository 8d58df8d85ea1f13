// The browser build played as on a phone: node tests/web/browser_test.mjs SITE_DIR CAPTURE_DIR
// A 540 x 960 touch screen in headless Chromium: the menu comes up, a tap on Play starts level 1,
// swipes on its two pins (where they are drawn) win it, Next moves on, and after a reload the
// menu shows level 2 with the gold kept. Screenshots of the menu and of level 1 go to CAPTURE_DIR.
import assert from 'node:assert/strict';
import path from 'node:path';

import { serve } from '../../scripts/web_serve.mjs';
import { Browser, seedRecord, sleep } from './browser.mjs';

const [siteDir, captureDir] = process.argv.slice(2);
if (!siteDir || !captureDir) {
  console.error('usage: browser_test.mjs SITE_DIR CAPTURE_DIR');
  process.exit(2);
}

function button(state, onClick) {
  return state && state.buttons.find((b) => b.onClick === onClick);
}

// Distinct colours on a grid over the canvas: a blank or one-colour canvas has very few.
async function canvasColours(page) {
  return page.eval(`(() => {
    const c = document.querySelector('#canvas');
    const d = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const seen = new Set();
    for (let y = 0; y < c.height; y += 8)
      for (let x = 0; x < c.width; x += 8) {
        const i = (y * c.width + x) * 4;
        seen.add((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
      }
    return seen.size;
  })()`);
}

// Pixels where the canvas differs from the game's last picture (the surface the page last showed,
// read from the game's memory): the page copies only what changed, so a copy that missed some
// shows here. Run between frames, it compares the picture the frame drew with what it showed.
async function canvasOffPicture(page) {
  return page.eval(`(() => {
    const c = document.querySelector('#canvas'), s = c.pinfoldPresent;
    const shown = c.getContext('2d').getImageData(0, 0, c.width, c.height).data;
    const drawn = new Uint8Array(Module.HEAPU8.buffer, s.ptr, s.w * s.h * 4);
    let off = 0;
    for (let i = 0; i < drawn.length; ++i) off += shown[i] !== drawn[i];
    return off;
  })()`);
}

// The menu with that caption, once it has been drawn on the canvas.
async function menuState(page, caption) {
  return page.waitFor(async () => {
    const s = await page.query('state');
    const ok = s && s.scene === 'MainMenu' && s.texts.includes(caption) && button(s, 'MenuController.BtnPlayGame');
    return ok && (await page.eval('Module.pinfoldFirstPresent || 0')) > 0 ? s : null;
  }, `the menu showing "${caption}"`);
}

// Waits until the game has run n more frames, so that each touch is seen in a frame of its own
// however slowly the page runs.
async function frames(page, n) {
  const start = await page.query('frame');
  await page.waitFor(async () => (await page.query('frame')) >= start + n, `${n} frames`);
}

// A swipe as a finger makes it: down, a few moves, up, each in its own frames.
async function swipe(page, from, to, steps = 5) {
  await page.touch('touchStart', from[0], from[1]);
  await frames(page, 2);
  for (let i = 1; i <= steps; ++i) {
    const t = i / steps;
    await page.touch('touchMove', from[0] + (to[0] - from[0]) * t, from[1] + (to[1] - from[1]) * t);
    await frames(page, 1);
  }
  await page.touch('touchEnd', to[0], to[1]);
  await frames(page, 2);
}

async function tap(page, at) {
  await page.touch('touchStart', at[0], at[1]);
  await frames(page, 2);
  await page.touch('touchEnd', at[0], at[1]);
  await frames(page, 2);
}

async function main() {
  const server = await new Promise((resolve) => {
    const s = serve({ dir: siteDir, port: 0, host: '127.0.0.1' }, (url) => resolve({ s, url }));
  });
  const browser = await Browser.launch();
  try {
    const page = await browser.newPhonePage(540, 960);
    await page.navigate(server.url);

    // The menu of a first run.
    let s = await menuState(page, 'LEVEL 1/125');
    const goldBefore = s.player.totalGold;
    assert.equal(await page.eval('document.querySelector("#canvas").width'), 540, 'the canvas fills the screen');
    await sleep(500);
    assert.ok((await canvasColours(page)) > 20, 'the menu is drawn on the canvas');
    assert.equal(await canvasOffPicture(page), 0, 'the canvas shows the menu\'s last picture');
    await page.screenshot(path.join(captureDir, 'web-menu.png'));
    assert.equal(await page.eval('Module.pinfoldAudio.state()'), 'none', 'no sound before the first touch');
    // Every sound is made while the menu shows, a slice of each frame, so that a level's start
    // makes none.
    const sounds = (await page.waitFor(async () => {
      const q = await page.query('state');
      return q.sounds.making ? null : q;
    }, 'every sound made in the menu')).sounds;

    // Play, with a finger.
    const play = button(s, 'MenuController.BtnPlayGame');
    await tap(page, play.at);
    s = await page.waitFor(async () => {
      const q = await page.query('state');
      return q && q.scene === 'PlayGame' && q.solution.length > 0 && q.pins.length > 0 ? q : null;
    }, 'level 1 with its pins');
    assert.ok(s.texts.some((t) => /\b1\b/.test(t)), `level 1's number on screen (texts: ${s.texts.join(' | ')})`);
    assert.equal(s.solution.length, 2, 'level 1 has two pins to pull');
    assert.deepEqual((await page.query('state')).sounds, sounds, 'the level\'s start made no sound of its own');
    await page.waitFor(async () => (await page.eval('Module.pinfoldAudio.pulled')) > 0, 'sound after the first touch');
    assert.equal(await page.eval('Module.pinfoldAudio.state()'), 'running');
    await sleep(1000);
    await page.screenshot(path.join(captureDir, 'web-level1.png'));
    assert.ok((await canvasColours(page)) > 20, 'level 1 is drawn on the canvas');

    // Another tab in front hides this one: the game pauses and saves at once (the loss of focus),
    // and goes on when it is shown again.
    const before = await page.query('state');
    const other = await browser.send('Target.createTarget', { url: 'about:blank' });
    const hidden = await page.waitFor(async () => {
      const q = await page.query('state');
      return q.paused ? q : null;
    }, 'the game paused behind another tab');
    assert.ok(hidden.saves > before.saves, 'hiding the tab saved the record');
    const kept = await page.eval('localStorage.getItem("pinfold:file:/pinfold/prefs.json")');
    assert.ok(kept && JSON.parse(atob(kept)).ints.currentlevel === 0, 'the browser keeps the saved record');
    await sleep(500);
    assert.equal((await page.query('state')).frame, hidden.frame, 'no frames run while hidden');
    await browser.send('Target.closeTarget', { targetId: other.targetId });
    await browser.send('Target.activateTarget', { targetId: page.targetId });
    await page.waitFor(async () => {
      const q = await page.query('state');
      return !q.paused && q.frame > hidden.frame + 10;
    }, 'the game running again once shown');

    // The two pins, in the order that wins, swiped where they are drawn.
    for (const name of s.solution) {
      const pin = await page.waitFor(async () => {
        const q = await page.query('state');
        return q.pins.find((p) => p.name === name);
      }, `pin ${name} on screen`);
      await swipe(page, pin.press, pin.release);
      await page.waitFor(async () => !(await page.query('state')).pins.some((p) => p.name === name),
                         `pin ${name} pulled out`, 5000);
      assert.equal(await canvasOffPicture(page), 0, `the canvas shows the last picture as pin ${name} moves`);
      await sleep(800);
    }
    await page.waitFor(() => page.console.includes('win_level_1'), 'the win in the console', 30000);
    assert.deepEqual(await page.eval('[window.scrollX, window.scrollY, window.visualViewport.scale]'), [0, 0, 1],
                     'the swipes neither scrolled nor zoomed the page');
    assert.ok((await page.eval('Module.pinfoldAudio.peak')) > 0.001, 'the game\'s sound reached the page\'s audio');

    // The victory panel pays the gold; Next moves on without going through the menu.
    s = await page.waitFor(async () => {
      const q = await page.query('state');
      return button(q, 'GameController.BtnNextLevel') && q.player.totalGold > goldBefore ? q : null;
    }, 'the victory panel with the gold paid');
    assert.equal(await canvasOffPicture(page), 0, 'the canvas shows the victory panel\'s last picture');
    const gold = s.player.totalGold;
    const next = button(s, 'GameController.BtnNextLevel');
    await tap(page, next.at);
    await page.waitFor(async () => (await page.query('state')).player.currentlevel === 1, 'level 2 started');

    // Reloading hides the page first: the game saves on that loss of focus, and the browser
    // keeps the record.
    await page.reload();
    s = await menuState(page, 'LEVEL 2/125');
    assert.equal(s.player.totalGold, gold, 'the gold is kept across the reload');
    assert.equal(s.record.gold, gold, 'the stored record holds the gold');

    // Hearts come back by the browser's own clock, in its own time zone (nine hours off the
    // machine's): none left, 10 minutes to the next, last seen 30 minutes ago by that clock, is
    // two hearts now.
    await page.send('Emulation.setTimezoneOverride', { timezoneId: 'Asia/Tokyo' });
    const origin = server.url;
    await page.navigate('about:blank');
    const seen = await page.eval(`(() => {
      const d = new Date(Date.now() - 30 * 60 * 1000), p = (n) => String(n).padStart(2, "0");
      return d.getFullYear() + "-" + p(d.getMonth() + 1) + "-" + p(d.getDate()) + " " +
             p(d.getHours()) + ":" + p(d.getMinutes()) + ":" + p(d.getSeconds());
    })()`);
    await seedRecord(page, origin, {
      ints: { currentlevel: 1, processingame: 1, counthealth: 0, timeheart: 600, gold, tutorial: 2, rate: 0 },
      strings: { username: 'Quenwyl', lasttimeheart: seen },
    });
    await page.navigate(origin);
    s = await menuState(page, 'LEVEL 2/125');
    assert.equal(s.player.healthcount, 2, `two hearts back after 30 minutes away (last seen ${seen})`);

    assert.deepEqual(page.errors, [], 'no script errors');
    console.log(`browser test: menu, level 1 won by touch, paused and saved behind another tab, level 2 and ` +
                `${gold} gold kept across a reload, hearts refilled by the browser's clock`);
  } finally {
    await browser.close();
    server.s.close();
  }
}

main().catch((e) => {
  console.error(`browser test failed: ${e.stack || e}`);
  process.exit(1);
});
