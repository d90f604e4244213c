// The application's frame in the real window: its geometry, the language chosen from its menu
// re-rendering every text, and that choice surviving a restart. Screenshots of the frame in each
// language are written beside the application binary, under e2e-screenshots/.
import assert from 'node:assert/strict';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, test } from 'node:test';
import { appBinary, launch, makeHome, screenshotAtPaint } from './app.mjs';
import { moveTo, xdotool } from './input.mjs';

const home = makeHome();
// Two runs draw the same pixels only when the page is painted on the CPU by one thread: otherwise
// glyph edges and gradient dithering differ by a level from one start of the application to the next.
// A system locale the page does not offer, whatever the machine's, so that the first start shows
// the default language.
const env = { ...home.env, WEBKIT_SKIA_ENABLE_CPU_RENDERING: '1', WEBKIT_SKIA_CPU_PAINTING_THREADS: '1',
  LANG: 'C.UTF-8', LC_ALL: '', LC_MESSAGES: '' };
const shots = join(dirname(appBinary), 'e2e-screenshots');
let app;
after(async () => app?.stop());

const LANGUAGES = ['zh-CN', 'zh-TW', 'en-US', 'es-ES', 'fr-FR', 'de-DE', 'it-IT', 'ru-RU', 'ja-JP', 'ko-KR'];

/** Every visible `kw-i18n` as [key, shown text], and the page's language. */
function shown() {
  return app.session.execute(`
    const visible = (e) => e.getClientRects().length > 0 && getComputedStyle(e).visibility !== 'hidden';
    return {
      lang: document.documentElement.lang,
      texts: [...document.querySelectorAll('kw-i18n')].filter(visible)
        .map((e) => [e.getAttribute('key'), e.textContent]),
    };`);
}

/** Waits until no transition or animation runs and every font has loaded. */
function settled() {
  return app.session.waitFor(
    `document.fonts.status === 'loaded' && document.getAnimations().every((a) => a.playState !== 'running')`,
  );
}

/**
 * A screenshot of the window once it has settled, so that two runs draw the same pixels: the
 * pointer rests outside the window (nothing hovered), every font of the page has loaded, and no
 * transition runs.
 */
async function screenshot(name) {
  xdotool('mousemove', '--sync', '1599', '999');
  await app.session.waitFor(`document.readyState === 'complete' && document.querySelector(':hover') === null`);
  await app.session.run('await Promise.all([...document.fonts].map((f) => f.load()));');
  await settled();
  // The second animation frame comes after the first one's paint: the last change is on screen.
  await app.session.run('await new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r)));');
  writeFileSync(join(shots, name), await screenshotAtPaint(app.session));
}

async function pointAt(selector) {
  // Menus slide in: aim once they have arrived.
  await settled();
  const [x, y] = await app.session.execute(
    `const e = document.querySelector(arguments[0]);
     e.scrollIntoView({ block: 'nearest' }); // the language list scrolls within its panel
     const r = e.getBoundingClientRect();
     return [Math.round(r.x + r.width / 2), Math.round(r.y + r.height / 2)];`,
    selector,
  );
  moveTo([x, y]);
}

async function click(selector) {
  await pointAt(selector);
  xdotool('click', '1');
}

async function chooseLanguage(key) {
  await click('.app-menu-button');
  await app.session.waitFor(`document.querySelector('#current-language').getClientRects().length > 0`);
  await pointAt('#current-language');
  const item = `#titlebar-language[data-id="${key}"]`;
  await app.session.waitFor(`document.querySelector(${JSON.stringify(item)}).getClientRects().length > 0`);
  await click(item);
  await app.session.waitFor(`document.documentElement.lang === ${JSON.stringify(key)}`);
}

test('the frame fills the window as written', async () => {
  app = await launch(env);
  await app.session.waitFor(`document.querySelector('#titlebar') !== null`);
  const boxes = await app.session.execute(`
    const box = (s) => { const r = document.querySelector(s).getBoundingClientRect();
      return [r.x, r.y, r.width, r.height]; };
    return { controls: box('.titlebar-controls'), titlebar: box('#titlebar'), sidebar: box('.sidebar'),
             statusbar: box('.statusbar'), axes: box('.axes') };`);
  assert.deepEqual(boxes, {
    controls: [0, 0, 72, 36],
    titlebar: [72, 0, 1128, 36],
    sidebar: [0, 36, 72, 664],
    statusbar: [72, 676, 1128, 24],
    axes: [1128, 620, 36, 36],
  });
  const { lang } = await shown();
  assert.equal(lang, 'zh-CN', 'nothing stored: Chinese (simplified)');
  mkdirSync(shots, { recursive: true });
  await screenshot('frame-zh-CN.png');
});

test('each language chosen from the menu re-renders every visible text', async () => {
  let previous = new Map((await shown()).texts);
  for (const language of [...LANGUAGES.slice(1), 'de-DE']) {
    await chooseLanguage(language);
    const { lang, texts } = await shown();
    assert.equal(lang, language);
    assert.ok(texts.length >= 5, `${language}: ${texts.length} visible texts`);
    let changed = 0;
    for (const [key, text] of texts) {
      assert.ok(text, `${language}: ${key} shows nothing`);
      if (previous.get(key) !== text) changed += 1;
    }
    // Some texts read the same in neighbouring languages (simplified and traditional Chinese).
    assert.ok(changed >= texts.length / 2, `${language}: only ${changed} of ${texts.length} texts changed`);
    previous = new Map(texts);
    await screenshot(`frame-${language}.png`);
  }
});

test('the chosen language survives a restart of the application', async () => {
  const before = (await shown()).texts;
  await app.stop();
  app = await launch(env);
  await app.session.waitFor(`document.documentElement.lang === 'de-DE'`);
  assert.deepEqual((await shown()).texts, before);
});

test('the first start follows the system language when it is offered, and a choice made stays', async () => {
  await app.stop();
  const german = { ...makeHome().env, LANG: 'de_AT.UTF-8', LC_ALL: '', LC_MESSAGES: '' };
  app = await launch(german);
  await app.session.waitFor(`document.documentElement.lang === 'de-DE'`);
  await chooseLanguage('fr-FR');
  await app.stop();
  app = await launch(german);
  await app.session.waitFor(`document.documentElement.dataset.started === 'true'`);
  assert.equal((await shown()).lang, 'fr-FR');
});
