// The page as shipped: geometry, start-up language, every language's texts and glyphs, and the
// language choice across restarts.

import type { Browser, Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { LANGUAGE_TABLES } from '../../src/i18n/dictionary';
import { LANGUAGES, type LanguageKey } from '../../src/i18n/languages';
import { boxOf, launchBrowser, openPage, waitForStart } from './app';

let browser: Browser;
beforeAll(async () => {
  browser = await launchBrowser();
});
afterAll(async () => {
  await browser?.close();
});

/** Every `kw-i18n` in the page as [key, shown text]. */
function shownTexts(page: Page): Promise<Array<[string, string]>> {
  return page.$$eval('kw-i18n', (elements) =>
    elements.map((e) => [e.getAttribute('key') ?? '', e.textContent ?? ''] as [string, string]),
  );
}

function expectedText(language: string, key: string): string {
  const table = (LANGUAGE_TABLES as Record<string, Record<string, string | undefined>>)[language];
  return table?.[key] || key;
}

async function chooseLanguage(page: Page, key: string): Promise<void> {
  await page.click('.app-menu-button');
  await page.hover('#current-language');
  await page.click(`#titlebar-language[data-id="${key}"]`);
}

describe('the frame', () => {
  it('lays out the window buttons, title bar, sidebar, status bar and axes buttons as written', async () => {
    const { context, page } = await openPage(browser, { bundle: 'app' });
    expect(await boxOf(page, '.titlebar-controls')).toEqual({ x: 0, y: 0, width: 72, height: 36 });
    expect(await boxOf(page, '#titlebar')).toEqual({ x: 72, y: 0, width: 1128, height: 36 });
    expect(await boxOf(page, '.sidebar')).toEqual({ x: 0, y: 36, width: 72, height: 664 });
    expect(await boxOf(page, '.statusbar')).toEqual({ x: 72, y: 676, width: 1128, height: 24 });
    expect(await boxOf(page, '.axes')).toEqual({ x: 1128, y: 620, width: 36, height: 36 });
    expect(await boxOf(page, '.sidebar-menu')).toMatchObject({ x: -207, width: 264, height: 700 });
    for (const value of ['#statusbar-x-value', '#statusbar-y-value']) {
      expect((await boxOf(page, value)).width).toBeGreaterThanOrEqual(44);
    }

    const buttons = await Promise.all(
      ['close', 'minimize', 'maximize'].map((b) => boxOf(page, `#titlebar-controls-${b}`)),
    );
    expect(buttons.map((b) => [b.width, b.height])).toEqual([[14, 14], [14, 14], [14, 14]]);
    expect(buttons[1]!.x - (buttons[0]!.x + 14)).toBe(5);
    expect(buttons[2]!.x - (buttons[1]!.x + 14)).toBe(5);

    const items = await page.$$eval('.sidebar-item', (elements) =>
      elements.map((e) => {
        const r = e.getBoundingClientRect();
        return [e.id, r.x, r.y, r.width, r.height];
      }),
    );
    expect(items).toEqual([
      ['sidebar-item-floors', 0, 36, 72, 72],
      ['sidebar-item-locators', 0, 108, 72, 72],
      ['sidebar-item-images', 0, 180, 72, 72],
      ['sidebar-item-dimensions', 0, 252, 72, 72],
      ['sidebar-item-devices', 0, 556, 72, 72],
      ['sidebar-item-deploy', 0, 628, 72, 72],
    ]);
    // The folded drawer lies behind the sidebar; the title bar's menus open in front of the page.
    expect(await page.evaluate(() => document.elementFromPoint(30, 400)?.closest('.sidebar') !== null)).toBe(true);
    await page.click('.app-menu-button');
    const entry = await boxOf(page, '#titlebar-new-project');
    expect(
      await page.evaluate(
        ({ x, y }) => document.elementFromPoint(x, y)?.closest('#titlebar-new-project') !== null,
        { x: entry.x + 5, y: entry.y + entry.height / 2 },
      ),
    ).toBe(true);
    await context.close();
  });

  it('starts in Chinese (simplified) when no language is stored and the system names none offered', async () => {
    for (const locale of [undefined, 'pt-BR']) {
      const { context, page } = await openPage(browser, { bundle: 'app', host: { locale } });
      expect(await page.evaluate(() => document.documentElement.lang)).toBe('zh-CN');
      for (const [key, text] of await shownTexts(page)) expect(text).toBe(expectedText('zh-CN', key));
      expect(await page.textContent('#current-language')).toBe('简体中文');
      await context.close();
    }
  });

  it('starts in the system language when it is offered, and a stored choice wins over it', async () => {
    let { context, page } = await openPage(browser, { bundle: 'app', host: { locale: 'de-AT' } });
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('de-DE');
    for (const [key, text] of await shownTexts(page)) expect(text).toBe(expectedText('de-DE', key));
    // Following the system is no choice: nothing is stored for it.
    expect(await page.evaluate(() => localStorage.getItem('__KwI18n__'))).toBeNull();
    await context.close();
    ({ context, page } = await openPage(browser, { bundle: 'app', host: { locale: 'de-DE' }, storedLanguage: 'ja-JP' }));
    expect(await page.evaluate(() => document.documentElement.lang)).toBe('ja-JP');
    await context.close();
  });

  it('re-renders every text for each of the ten languages, and keeps the choice across a restart', async () => {
    const { context, page } = await openPage(browser, { bundle: 'app' });
    const order: LanguageKey[] = [...LANGUAGES.map((l) => l.key).slice(1), 'zh-CN', 'de-DE'];
    for (const language of order) {
      await chooseLanguage(page, language);
      const texts = await shownTexts(page);
      expect(texts.length).toBeGreaterThan(20);
      for (const [key, text] of texts) expect(text, `${language} ${key}`).toBe(expectedText(language, key));
      expect(await page.textContent('#current-language')).toBe(LANGUAGES.find((l) => l.key === language)!.name);
      expect(await page.evaluate(() => document.documentElement.lang)).toBe(language);
    }
    await page.reload();
    await waitForStart(page);
    expect(await page.evaluate(() => localStorage.getItem('__KwI18n__'))).toBe('de-DE');
    for (const [key, text] of await shownTexts(page)) expect(text).toBe(expectedText('de-DE', key));
    expect(await page.textContent('#current-language')).toBe('Deutsch');
    await context.close();
  });

  it('shows every key as itself and the first language in the menu for a stored language that is not offered', async () => {
    const { context, page } = await openPage(browser, { bundle: 'app', storedLanguage: 'tlh-KL' });
    const texts = await shownTexts(page);
    expect(texts.length).toBeGreaterThan(20);
    for (const [key, text] of texts) expect(text).toBe(key);
    expect(await page.textContent('#current-language')).toBe('简体中文');
    // The menu still works: choosing a language repairs the page.
    await chooseLanguage(page, 'en-US');
    expect(await page.textContent('#titlebar-save-as kw-i18n')).toBe('Save As...');
    await context.close();
  });

  it.each(['zh-CN', 'zh-TW', 'ja-JP', 'ko-KR', 'ru-RU'])(
    'draws every text of %s and every language name with real glyphs, not missing-glyph boxes',
    async (language) => {
      const { context, page } = await openPage(browser, { bundle: 'app', storedLanguage: language });
      const table = (LANGUAGE_TABLES as Record<string, Record<string, string>>)[language]!;
      const texts = [...Object.values(table), ...LANGUAGES.map((l) => l.name)].join('');
      const missing = await page.evaluate((texts) => {
        const canvas = document.createElement('canvas');
        canvas.width = 40;
        canvas.height = 40;
        const ctx = canvas.getContext('2d', { willReadFrequently: true })!;
        ctx.font = `24px ${getComputedStyle(document.body).fontFamily}`;
        const draw = (c: string) => {
          ctx.clearRect(0, 0, 40, 40);
          ctx.fillText(c, 4, 30);
          return ctx.getImageData(0, 0, 40, 40).data.join(',');
        };
        // A plane-16 private-use character: no font has it, so it shows the missing-glyph box.
        const box = draw('\u{10FFFD}');
        const missingIn = (text: string) => [...new Set(text)].filter((c) => c.trim() && draw(c) === box);
        return { control: missingIn('\u{17000}'), texts: missingIn(texts + document.body.innerText) };
      }, texts);
      // The check itself must see a box where a font is missing (Tangut is in no installed font).
      expect(missing.control).toEqual(['\u{17000}']);
      expect(missing.texts).toEqual([]);
      await context.close();
    },
  );
});
