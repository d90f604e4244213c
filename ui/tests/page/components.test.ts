// The kw- elements in a real browser: positioning, the grace period of context menus, dialogs,
// inline fields, switches and check boxes, and localised labels.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();

type Rect = { left: number; top: number; right: number; bottom: number };

/**
 * Builds a 200 px wide context menu with a plain entry and a submenu entry, and shows it. Waits
 * for it to be placed unless the page's clock is paused (the tests advance it themselves then).
 */
async function showContextMenu(page: Page, x: number, y: number, clockPaused = false): Promise<void> {
  await page.evaluate(
    ({ x, y }) => {
      const w = window as unknown as { __selected: number[] };
      w.__selected = [];
      const menu = document.createElement('kw-context-menu');
      menu.id = 'menu';
      menu.style.width = '200px';
      menu.style.zIndex = '10000';
      const entry = document.createElement('button');
      entry.className = 'kw-dropdown-menu-item';
      entry.textContent = 'Add Dimension';
      const row = document.createElement('div');
      row.className = 'kw-dropdown-menu-item has-submenu';
      row.id = 'row';
      const label = document.createElement('span');
      label.textContent = 'Add Locator';
      const nested = document.createElement('div');
      nested.className = 'kw-dropdown-menu open';
      nested.id = 'nested';
      const model = document.createElement('button');
      model.className = 'kw-dropdown-menu-item';
      model.textContent = 'KR120-S';
      nested.append(model);
      row.append(label, nested);
      menu.append(entry, row);
      menu.show(x, y, (index) => w.__selected.push(index));
      document.body.append(menu);
    },
    { x, y },
  );
  if (!clockPaused) await page.waitForFunction(() => document.getElementById('menu')?.style.left !== '');
}

/** The element's box once its opening animation has ended. */
async function rect(page: Page, selector: string): Promise<Rect> {
  await page.$eval(selector, (e) => Promise.all(e.getAnimations().map((a) => a.finished)));
  return page.$eval(selector, (e) => {
    const r = e.getBoundingClientRect();
    return { left: r.left, top: r.top, right: r.right, bottom: r.bottom };
  });
}

function isConnected(page: Page, selector: string): Promise<boolean> {
  return page.evaluate((s) => document.querySelector(s) !== null, selector);
}

describe('kw-context-menu', () => {
  it('opens at the pointer, right of and below it where there is room', async () => {
    const page = await open();
    await showContextMenu(page, 300, 200);
    expect(await rect(page, '#menu')).toMatchObject({ left: 300, top: 200, right: 500 });
    expect(await page.getAttribute('#menu', 'class')).toBe('kw-dropdown-menu open');
  });

  it('near the right edge gets overflow-right, ends at the pointer and opens its submenus to the left', async () => {
    const page = await open();
    await showContextMenu(page, 1150, 200);
    expect(await page.getAttribute('#menu', 'class')).toContain('overflow-right');
    expect((await rect(page, '#menu')).right).toBe(1150);
    await page.hover('#row');
    expect((await rect(page, '#nested')).right).toBeLessThanOrEqual((await rect(page, '#row')).left);
  });

  it('near the bottom edge gets overflow-bottom and ends at the pointer', async () => {
    const page = await open();
    await showContextMenu(page, 300, 690);
    expect(await page.getAttribute('#menu', 'class')).toContain('overflow-bottom');
    expect((await rect(page, '#menu')).bottom).toBe(690);
  });

  it('stays open for a click elsewhere 300 ms after show, and closes for one at 600 ms', async () => {
    const page = await open();
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    await showContextMenu(page, 300, 200, true);
    await page.clock.runFor(300);
    await page.mouse.click(900, 500);
    expect(await isConnected(page, '#menu')).toBe(true);
    await page.clock.runFor(300);
    await page.mouse.click(900, 500, { button: 'right' });
    expect(await isConnected(page, '#menu')).toBe(false);
  });

  it('stays open for clicks inside it, and closes after calling back with the chosen entry', async () => {
    const page = await open();
    await page.clock.install();
    await page.clock.pauseAt(Date.now() + 60_000);
    await showContextMenu(page, 300, 200, true);
    await page.clock.runFor(1000);
    const box = await rect(page, '#menu');
    // The panel's own padding, beside its first entry.
    await page.mouse.click(box.left + 2, box.top + 15);
    expect(await isConnected(page, '#menu')).toBe(true);
    await page.hover('#row');
    await page.click('#nested button');
    expect(await isConnected(page, '#menu')).toBe(false);
    expect(await page.evaluate(() => (window as unknown as { __selected: number[] }).__selected)).toEqual([1]);
  });
});

describe('kw-dropdown', () => {
  /** A dropdown whose trigger sits at the given place and whose panel is 200 × 150. */
  async function dropdownAt(page: Page, place: { left?: string; right?: string; top?: string; bottom?: string }) {
    await page.evaluate((place) => {
      const w = window as unknown as { __log: string[] };
      w.__log = [];
      const dropdown = document.createElement('kw-dropdown');
      dropdown.id = 'dd';
      dropdown.className = 'mine';
      dropdown.style.position = 'fixed';
      dropdown.style.zIndex = '30000';
      Object.assign(dropdown.style, place);
      const trigger = document.createElement('button');
      trigger.id = 'trigger';
      trigger.textContent = 'Open';
      trigger.style.width = '80px';
      const panel = document.createElement('div');
      panel.className = 'kw-dropdown-menu';
      panel.id = 'panel';
      panel.style.width = '200px';
      panel.style.height = '150px';
      for (const text of ['one', 'two']) {
        const entry = document.createElement('a');
        entry.href = '#jumped';
        entry.className = 'kw-dropdown-menu-item';
        entry.textContent = text;
        entry.addEventListener('click', () => w.__log.push(`entry ${text}`));
        panel.append(entry);
      }
      dropdown.append(trigger, panel);
      dropdown.addEventListener('select', (e) => w.__log.push(`select ${(e as CustomEvent<number>).detail}`));
      document.body.append(dropdown);
    }, place);
  }

  async function openedPanel(page: Page): Promise<{ panel: Rect; trigger: Rect }> {
    await page.click('#trigger');
    await page.waitForFunction(() => document.getElementById('panel')?.style.top !== '');
    return { panel: await rect(page, '#panel'), trigger: await rect(page, '#trigger') };
  }

  it.each([
    ['in open space below the trigger, left-aligned', { left: '300px', top: '100px' }, 'left', 'top'],
    ['near the right edge right-aligned with the trigger', { right: '10px', top: '100px' }, 'right', 'top'],
    ['near the bottom edge upwards, ending at the trigger’s bottom', { left: '300px', bottom: '10px' }, 'left', 'bottom'],
  ] as const)('opens %s', async (_, place, horizontal, vertical) => {
    const page = await open();
    await dropdownAt(page, place);
    const { panel, trigger } = await openedPanel(page);
    expect(await page.getAttribute('#dd', 'class')).toBe('kw-dropdown mine');
    if (horizontal === 'left') expect(panel.left).toBe(trigger.left);
    else expect(panel.right).toBe(trigger.right);
    if (vertical === 'top') expect(panel.top).toBe(trigger.bottom);
    else expect(panel.bottom).toBe(trigger.bottom);
  });

  it('closes on a choice after the entry’s own handler, and on clicks outside or on the trigger', async () => {
    const page = await open();
    await dropdownAt(page, { left: '300px', top: '100px' });
    await openedPanel(page);
    await page.click('#panel >> text=two');
    expect(await page.evaluate(() => location.hash)).toBe('');
    expect(await page.evaluate(() => (window as unknown as { __log: string[] }).__log)).toEqual(['entry two', 'select 1']);
    expect(await page.isVisible('#panel')).toBe(false);

    await page.click('#trigger');
    expect(await page.isVisible('#panel')).toBe(true);
    await page.mouse.click(900, 600);
    expect(await page.isVisible('#panel')).toBe(false);
    await page.click('#trigger');
    await page.click('#trigger');
    expect(await page.isVisible('#panel')).toBe(false);
  });
});

describe('kw-dropdown among other controls', () => {
  it('opens its list above the fields that follow it in a dialog form', async () => {
    const page = await open();
    await page.evaluate(() => {
      const form = document.createElement('div');
      form.className = 'device-dialog';
      Object.assign(form.style, { position: 'fixed', left: '100px', top: '100px', zIndex: '30000', display: 'flex', flexDirection: 'column' });
      for (const id of ['first', 'second', 'third']) {
        const dropdown = document.createElement('kw-dropdown');
        const trigger = document.createElement('button');
        trigger.id = `${id}-trigger`;
        trigger.textContent = id;
        trigger.style.cssText = 'position: relative; width: 120px; height: 26px';
        const panel = document.createElement('div');
        panel.className = 'kw-dropdown-menu';
        panel.id = `${id}-panel`;
        panel.style.height = '120px';
        dropdown.append(trigger, panel);
        form.append(dropdown);
      }
      document.body.append(form);
    });
    await page.click('#first-trigger');
    await page.waitForFunction(() => document.getElementById('first-panel')?.style.top !== '');
    // Where the second and third triggers lie, the first one's list is what the pointer meets.
    const hits = await page.evaluate(() =>
      ['#second-trigger', '#third-trigger'].map((selector) => {
        const r = document.querySelector(selector)!.getBoundingClientRect();
        return document.elementFromPoint(r.left + 20, r.top + r.height / 2)?.closest('.kw-dropdown-menu')?.id ?? null;
      }),
    );
    expect(hits).toEqual(['first-panel', 'first-panel']);
  });
});

describe('dialogs', () => {
  it('closes a kw-modal without noaction on its backdrop only, fading it out first', async () => {
    const page = await open();
    await page.evaluate(() => {
      const modal = document.createElement('kw-modal');
      const box = document.createElement('div');
      box.className = 'modal-box';
      box.id = 'box';
      box.textContent = 'panel';
      modal.append(box);
      document.body.append(modal);
    });
    await page.waitForFunction(() => document.querySelector('kw-modal')?.classList.contains('showing'));
    await page.click('#box');
    expect(await isConnected(page, 'kw-modal')).toBe(true);
    await page.mouse.click(20, 20);
    expect(await isConnected(page, '#box')).toBe(false);
    expect(await isConnected(page, 'kw-modal')).toBe(true);
    await page.waitForFunction(() => document.querySelector('kw-modal') === null, undefined, { timeout: 2000 });
  });

  it('builds a message dialog with its buttons in order, keeps it open on the backdrop, and calls back', async () => {
    const page = await open();
    await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __pressed: string[] };
      w.__pressed = [];
      const body = document.createElement('kw-i18n');
      body.setAttribute('key', 'titlebar-save-alert-message');
      w.__vantor.showMessageDialog(body, [
        { text: 'Cancel', callback: (d) => (w.__pressed.push('Cancel'), d.remove()) },
        { text: 'Discard', className: 'danger' },
        { text: 'Save', className: 'primary', callback: () => w.__pressed.push('Save') },
      ]);
    });
    expect(await page.$$eval('.modal-box .footer button', (b) => b.map((e) => [e.className, e.textContent]))).toEqual([
      ['', 'Cancel'],
      ['danger', 'Discard'],
      ['primary', 'Save'],
    ]);
    expect((await rect(page, '.modal-box')).right - (await rect(page, '.modal-box')).left).toBe(300);
    expect(await page.textContent('.modal-box .content')).toBe(
      'Current project has unsaved changes. Are you sure you want to save the project?',
    );
    const button = (n: number) => `.modal-box .footer button:nth-child(${n})`;
    await page.mouse.click(20, 20);
    await page.click(button(2));
    await page.click(button(3));
    expect(await isConnected(page, '.modal-box')).toBe(true);
    await page.click(button(1));
    expect(await page.evaluate(() => (window as unknown as { __pressed: string[] }).__pressed)).toEqual(['Save', 'Cancel']);
    await page.waitForFunction(() => document.querySelector('kw-modal') === null, undefined, { timeout: 2000 });
  });

  it('runs a form dialog’s setup once it is in the page and before its buttons answer', async () => {
    const page = await open();
    const seen = await page.evaluate(() => {
      const { showFormDialog } = (window as unknown as TestWindow).__vantor;
      const seen: string[] = [];
      showFormDialog(
        '<input id="floor-name">',
        (dialog) => {
          seen.push(`connected ${dialog.isConnected}`, `input ${dialog.querySelector('#floor-name') !== null}`);
          dialog.querySelector<HTMLButtonElement>('.footer button')?.click();
        },
        [{ text: 'Confirm', className: 'primary', callback: () => seen.push('confirmed') }],
      );
      document.querySelector<HTMLButtonElement>('.footer button')?.click();
      return seen;
    });
    expect(seen).toEqual(['connected true', 'input true', 'confirmed']);
  });
});

describe('kw-editable', () => {
  async function field(page: Page, type: string | null): Promise<void> {
    await page.evaluate((type) => {
      const w = window as unknown as { __changes: unknown[] };
      w.__changes = [];
      const editable = document.createElement('kw-editable');
      editable.id = 'field';
      if (type) editable.setAttribute('type', type);
      editable.addEventListener('change', (e) => w.__changes.push((e as CustomEvent).detail));
      document.body.addEventListener('change', () => w.__changes.push('bubbled'));
      const wrap = document.createElement('div');
      wrap.className = 'titlebar';
      wrap.style.top = '200px';
      wrap.append(editable);
      document.body.append(wrap);
    }, type);
  }

  const changes = (page: Page) => page.evaluate(() => (window as unknown as { __changes: unknown[] }).__changes);

  it('commits a number on Enter, without a line break, and leaves the field', async () => {
    const page = await open();
    await field(page, 'number');
    await page.click('#field');
    await page.keyboard.type('  12.50  ');
    await page.keyboard.press('Enter');
    expect(await changes(page)).toEqual([12.5]);
    expect(await page.evaluate(() => document.activeElement?.id)).not.toBe('field');
    expect(await page.evaluate(() => document.getElementById('field')!.innerHTML)).not.toMatch(/<br|<div/);
  });

  it('commits trimmed text on every loss of focus, and 0 for an empty number', async () => {
    const page = await open();
    await field(page, null);
    await page.click('#field');
    await page.keyboard.type(' Floor <b>1</b> ');
    await page.mouse.click(600, 400);
    await page.click('#field');
    await page.mouse.click(600, 400);
    expect(await changes(page)).toEqual(['Floor <b>1</b>', 'Floor <b>1</b>']);
    expect(await page.$$('#field b')).toHaveLength(0);

    const number = await open();
    await field(number, 'number');
    await number.click('#field');
    await number.keyboard.press('Enter');
    expect(await changes(number)).toEqual([0]);
  });
});

describe('kw-toggle and kw-checkbox', () => {
  it('flips a toggle on click, writes its state and tells the page; noaction leaves it to the owner', async () => {
    const page = await open();
    await page.evaluate(() => {
      const w = window as unknown as { __changes: unknown[] };
      w.__changes = [];
      document.body.addEventListener('change', (e) => w.__changes.push((e as CustomEvent).detail));
      for (const [id, noaction] of [['free', 'false'], ['owned', 'true']]) {
        const toggle = document.createElement('kw-toggle');
        toggle.id = id!;
        toggle.setAttribute('label', 'DHCP');
        toggle.setAttribute('noaction', noaction!);
        const wrap = document.createElement('div');
        wrap.className = 'titlebar';
        wrap.style.top = id === 'free' ? '200px' : '300px';
        wrap.append(toggle);
        document.body.append(wrap);
      }
    });
    const knob = (id: string) => page.getAttribute(`#${id} > span > span`, 'class');
    expect(await knob('free')).toBe('toggle-indicator');
    await page.click('#free');
    expect(await page.getAttribute('#free', 'checked')).toBe('true');
    expect(await knob('free')).toBe('toggle-indicator toggle-indicator-checked');
    expect(await page.getAttribute('#free > span', 'class')).toBe('toggle-bg toggle-bg-checked');
    await page.click('#owned');
    expect(await page.getAttribute('#owned', 'checked')).toBeNull();
    await page.evaluate(() => document.getElementById('owned')!.setAttribute('checked', 'true'));
    expect(await knob('owned')).toBe('toggle-indicator toggle-indicator-checked');
    expect(await page.evaluate(() => (window as unknown as { __changes: unknown[] }).__changes)).toEqual([true]);
    expect(await page.textContent('#free')).toBe('DHCP');
  });

  it('shows the bar for an indeterminate check box even when checked, and flips checked on click', async () => {
    const page = await open();
    await page.evaluate(() => {
      const box = document.createElement('kw-checkbox');
      box.id = 'box';
      box.setAttribute('checked', 'true');
      box.setAttribute('indeterminate', 'true');
      const wrap = document.createElement('div');
      wrap.className = 'titlebar';
      wrap.style.top = '200px';
      wrap.append(box);
      document.body.append(wrap);
    });
    const mark = () => page.getAttribute('#box .kw-checkbox-content', 'data-mark');
    expect(await mark()).toBe('bar');
    await page.evaluate(() => document.getElementById('box')!.setAttribute('indeterminate', 'false'));
    expect(await mark()).toBe('check');
    await page.click('#box');
    expect(await page.getAttribute('#box', 'checked')).toBe('false');
    expect(await mark()).toBe('');
  });

  it('fires a change that a form listener tells apart from a native input’s', async () => {
    const page = await open();
    await page.evaluate(() => {
      const w = window as unknown as TestWindow & { __changes: unknown[] };
      w.__changes = [];
      const form = document.createElement('form');
      form.style.cssText = 'position: fixed; top: 200px; left: 200px; z-index: 30000';
      const input = document.createElement('input');
      input.id = 'native';
      const box = document.createElement('kw-checkbox');
      box.id = 'box';
      form.append(input, box);
      document.body.append(form);
      form.addEventListener('change', (event) =>
        w.__changes.push(w.__vantor.isKwChange(event) ? ['kw', event.detail] : ['native', (event.target as HTMLInputElement).value]),
      );
    });
    await page.fill('#native', 'x');
    await page.click('#box');
    expect(await page.evaluate(() => (window as unknown as { __changes: unknown[] }).__changes)).toEqual([
      ['native', 'x'],
      ['kw', true],
    ]);
  });
});

describe('elements and labels', () => {
  it('leaves an element name that is already taken to its owner', async () => {
    const page = await open({
      initScript: "customElements.define('kw-checkbox', class extends HTMLElement { get owner() { return 'page'; } });",
    });
    expect(await page.evaluate(() => (document.createElement('kw-checkbox') as unknown as { owner: string }).owner)).toBe(
      'page',
    );
  });

  it('switches the language from a kw-i18n-switch and shows the choice on its button', async () => {
    const page = await open({ storedLanguage: 'xx-XX' });
    await page.evaluate(() => {
      const chooser = document.createElement('kw-i18n-switch');
      const wrap = document.createElement('div');
      wrap.className = 'titlebar';
      wrap.style.top = '200px';
      wrap.append(chooser);
      document.body.append(wrap);
    });
    expect(await page.textContent('.kw-i18n-switch-button')).toBe('简体中文');
    await page.click('.kw-i18n-switch-button');
    await page.click('kw-i18n-switch .kw-dropdown-menu-item:nth-child(4)');
    expect(await page.textContent('.kw-i18n-switch-button')).toBe('Español');
    expect(await page.evaluate(() => [localStorage.getItem('__KwI18n__'), document.documentElement.lang])).toEqual([
      'es-ES',
      'es-ES',
    ]);
  });

  it('shows the current language in labels made or put back later, the key for an empty text, and outside keys as text', async () => {
    const page = await open();
    const texts = await page.evaluate(() => {
      const { KwI18n } = (window as unknown as TestWindow).__vantor;
      KwI18n.init(KwI18n.langs, {
        Save: { 'en-US': 'Save', 'de-DE': 'Speichern' },
        Cancel: { 'en-US': 'Cancel', 'de-DE': 'Abbrechen' },
        Empty: { 'en-US': 'Empty', 'de-DE': '' },
      });
      const label = (key: string) => {
        const element = document.createElement('kw-i18n');
        element.setAttribute('key', key);
        document.body.append(element);
        return element;
      };
      const kept = label('Save');
      const empty = label('Empty');
      kept.remove();
      KwI18n.setLang('de-DE');
      const made = label('Cancel');
      const seen = [made.textContent, kept.textContent, empty.textContent];
      document.body.append(kept);
      seen.push(kept.textContent);
      const outside = label('<img src=x onerror="window.__hit=1">');
      return [...seen, outside.textContent, outside.children.length];
    });
    expect(texts).toEqual(['Abbrechen', '', 'Empty', 'Speichern', '<img src=x onerror="window.__hit=1">', 0]);
  });
});
