// kw-table in Chromium, driven by real pointer, wheel and key sequences: selection, scrolling and
// thumbs, thumb dragging, column resizing and auto-fit, hits and callbacks, row updates.

import type { Page } from 'playwright-core';
import { describe, expect, it } from 'vitest';
import { boxOf, pagePerTest } from './app';

const open = pagePerTest();

interface TableWindow {
  __events: Array<Record<string, unknown>>;
  __mutatedRows: Set<number>;
}

/** A 600 × 332 table at (100, 100) in front of the frame, with `rows` rows. */
async function showTable(page: Page, rows: number, options: { isMac?: boolean } = {}): Promise<void> {
  await page.evaluate(
    ({ rows, isMac }) => {
      const w = window as unknown as TableWindow;
      w.__events = [];
      const table = document.createElement('kw-table');
      table.id = 't';
      Object.assign(table.style, { position: 'fixed', left: '100px', top: '100px', width: '600px', height: '332px', zIndex: '60000' });
      document.body.append(table);
      table.isMac = isMac;
      table.fixedLeftColumns = [{ display: () => 'MAC', width: 112 }];
      table.columns = [
        { display: () => 'Model', width: 100 },
        { display: () => 'Version', width: 50 },
        { display: () => 'IP', width: 100 },
      ];
      table.fixedRightColumns = [
        { display: () => 'Status', width: 80 },
        { display: () => 'Datetime', width: 60 },
      ];
      const n = Array.from({ length: rows }, (_, i) => i);
      table.addFixedLeftValues(n.map((i) => [`mac-${i}`]));
      table.addValues(n.map((i) => [`model-${i}`, `v${i}`, `10.0.0.${i}`]));
      table.addFixedRightValues(n.map((i) => [`<kw-i18n key="Restarted"></kw-i18n>`, `t${i}`]));
      const record = (kind: string) => (e: object) => w.__events.push({ kind, ...e });
      table.onClick = record('click');
      table.onDoubleClick = record('dblclick');
      table.onContextMenu = record('contextmenu');
    },
    { rows, isMac: options.isMac ?? false },
  );
}

const selected = (page: Page): Promise<number[]> => page.$eval('#t', (t) => (t as HTMLElementTagNameMap['kw-table']).getSelectedRowIndices());
const events = (page: Page): Promise<Array<Record<string, unknown>>> =>
  page.evaluate(() => (window as unknown as TableWindow).__events);
/** Centre of cell `column` of row `row` in `block`. */
const cell = (block: string, row: number, column = 0): string =>
  `#t .kw-table-block.${block} .kw-table-rows > .kw-table-row[data-index="${row}"] > .cell >> nth=${column}`;
const rowsOffset = (page: Page, block = 'middle'): Promise<string> =>
  page.$eval(`#t .kw-table-block.${block} .kw-table-rows`, (e) => (e as HTMLElement).style.transform);

describe('kw-table selection', () => {
  it('follows plain, Shift and Control clicks, in all three blocks, and reports each click', async () => {
    const page = await open();
    await showTable(page, 10);
    await page.click(cell('middle', 3));
    await page.click(cell('left', 6), { modifiers: ['Shift'] });
    expect(await selected(page)).toEqual([3, 4, 5, 6]);
    await page.click(cell('right', 1), { modifiers: ['Shift'] });
    expect(await selected(page)).toEqual([1, 2, 3]);
    await page.click(cell('middle', 8, 2), { modifiers: ['Control'] });
    await page.click(cell('middle', 2), { modifiers: ['Control'] });
    expect(await selected(page)).toEqual([1, 3, 8]);
    expect(await page.locator('#t .kw-table-row.selected').count()).toBe(9);
    const last = (await events(page)).at(-1);
    expect(last).toMatchObject({ kind: 'click', type: 'row', index: 2, ctrl: true, shift: false, selected: [1, 3, 8] });
  });

  it('takes Command as the toggle key on macOS, and a click on a status text as a click on its row', async () => {
    const page = await open();
    await showTable(page, 10, { isMac: true });
    await page.click(`${cell('right', 4)} >> kw-i18n`);
    await page.click(cell('middle', 7), { modifiers: ['Meta'] });
    await page.click(cell('middle', 9), { modifiers: ['Control'] });
    expect(await selected(page)).toEqual([9]);
    await page.click(cell('middle', 7), { modifiers: ['Meta'] });
    expect(await selected(page)).toEqual([7, 9]);
  });

  it('reports header clicks and context menus without changing the selection', async () => {
    const page = await open();
    await showTable(page, 5);
    await page.click(cell('middle', 1));
    await page.click('#t .kw-table-block.right .kw-table-header .cell >> nth=1');
    await page.click(cell('middle', 3), { button: 'right' });
    await page.click('#t .kw-table-block.middle .kw-table-header .cell-divider >> nth=0');
    expect(await selected(page)).toEqual([1]);
    expect((await events(page)).slice(1)).toMatchObject([
      { kind: 'click', type: 'header', header: 'right', index: 1, selected: [1] },
      { kind: 'contextmenu', type: 'row', index: 3, selected: [1] },
    ]);
  });
});

describe('kw-table scrolling', () => {
  it('moves all three blocks together with the wheel, within the rows, and draws the thumb', async () => {
    const page = await open();
    await showTable(page, 100);
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, 240);
    await expect.poll(() => rowsOffset(page)).toBe('translateY(-240px)');
    expect(await rowsOffset(page, 'left')).toBe('translateY(-240px)');
    expect(await rowsOffset(page, 'right')).toBe('translateY(-240px)');
    await page.mouse.wheel(0, 100000);
    // Rows 2400 high, body 300: the last row ends at the bottom.
    await expect.poll(() => rowsOffset(page)).toBe('translateY(-2100px)');
    const thumb = await boxOf(page, '#t .scroll-y');
    expect(thumb.y + thumb.height).toBeCloseTo(100 + 332, 0);
    // Scrolled to the bottom, clear and two new rows show at the top.
    await page.$eval('#t', (t) => {
      const table = t as HTMLElementTagNameMap['kw-table'];
      table.clear();
      table.addFixedLeftValues([['a'], ['b']]);
      table.addValues([['m', 'v', 'ip'], ['m', 'v', 'ip']]);
      table.addFixedRightValues([['s', 't'], ['s', 't']]);
    });
    expect((await boxOf(page, cell('middle', 0))).y).toBe(132);
    expect(await page.$eval('#t .scroll-y', (e) => e.classList.contains('hidden'))).toBe(true);
  });

  it('ignores vertical wheel movement when the rows fit, and scrolls the middle block sideways only', async () => {
    const page = await open();
    await showTable(page, 3);
    await page.$eval('#t', (t) => ((t as HTMLElement).style.width = '500px'));
    await page.mouse.move(400, 200);
    await page.mouse.wheel(120, 100);
    await expect.poll(() => page.$eval('#t .kw-table-block.middle .kw-table-body', (e) => (e as HTMLElement).style.transform)).toBe(
      'translateX(-120px)',
    );
    expect(await rowsOffset(page)).toBe('translateY(0px)');
    expect(await page.$eval('#t .kw-table-block.middle .kw-table-header', (e) => (e as HTMLElement).style.transform)).toBe(
      'translateX(-120px)',
    );
    expect((await boxOf(page, cell('left', 0))).x).toBe(100);
  });

  it('follows a dragged thumb anywhere in the document', async () => {
    const page = await open();
    await showTable(page, 100);
    await page.mouse.move(400, 300);
    const thumb = await boxOf(page, '#t .scroll-y');
    await page.mouse.move(thumb.x + 3, thumb.y + 5);
    await page.mouse.down();
    // 10 px of thumb travel scroll 10 × rows / body = 10 × 2400 / 300 = 80 px, even outside the table.
    await page.mouse.move(900, thumb.y + 15);
    await page.mouse.up();
    expect(await rowsOffset(page)).toBe('translateY(-80px)');
    await page.mouse.move(900, thumb.y + 100);
    expect(await rowsOffset(page)).toBe('translateY(-80px)');
  });
});

describe('kw-table with many rows', () => {
  it('gives elements only to the rows in sight, each at its place, keeping selection across scrolling', async () => {
    const page = await open();
    await showTable(page, 1000);
    await page.click(cell('middle', 2));
    expect(await page.locator('#t .kw-table-block.middle .kw-table-rows > .kw-table-row').count()).toBeLessThan(40);
    await page.mouse.move(400, 300);
    await page.mouse.wheel(0, 500 * 24);
    await expect.poll(() => rowsOffset(page)).toBe('translateY(-12000px)');
    expect(await page.textContent(cell('middle', 505))).toBe('model-505');
    expect((await boxOf(page, cell('left', 505))).y).toBe(132 + 5 * 24);
    await page.click(cell('middle', 505), { modifiers: ['Shift'] });
    await page.mouse.wheel(0, -500 * 24);
    await expect.poll(() => rowsOffset(page)).toBe('translateY(0px)');
    expect(await page.getAttribute('#t .kw-table-block.right .kw-table-row[data-index="3"]', 'class')).toContain('selected');
    expect((await selected(page)).length).toBe(504);
  });
});

describe('kw-table columns', () => {
  it('resize by dragging a divider, and fit their content on a header double click', async () => {
    const page = await open();
    await showTable(page, 5);
    const widthOf = (selector: string) => page.$eval(selector, (e) => (e as HTMLElement).getBoundingClientRect().width);
    // The divider left of the right block's second column, 30 px to the left, widens it by 30.
    const divider = await boxOf(page, '#t .kw-table-block.right .kw-table-header .cell-divider >> nth=1');
    await page.mouse.move(divider.x + 2, divider.y + 10);
    await page.mouse.down();
    await page.mouse.move(divider.x - 28, divider.y + 10, { steps: 3 });
    await page.mouse.up();
    expect(await page.$eval('#t', (t) => (t as HTMLElementTagNameMap['kw-table']).fixedRightColumns[1]!.width)).toBe(90);
    expect(await widthOf(cell('right', 4, 1))).toBe(106);
    // The middle block's first divider, 40 px to the right.
    const middle = await boxOf(page, '#t .kw-table-block.middle .kw-table-header .cell-divider >> nth=0');
    await page.mouse.move(middle.x + 2, middle.y + 10);
    await page.mouse.down();
    await page.mouse.move(middle.x + 42, middle.y + 10);
    await page.mouse.up();
    expect(await widthOf(cell('middle', 2, 0))).toBe(156);
    // Auto-fit: the version column grows to its widest cell.
    await page.$eval('#t', (t) => {
      const table = t as HTMLElementTagNameMap['kw-table'];
      table.values()[2]![1] = 'a rather long firmware version text';
      table.updateValues(2);
    });
    await page.dblclick('#t .kw-table-block.middle .kw-table-header .cell >> nth=1');
    const fitted = await page.$eval('#t', (t) => (t as HTMLElementTagNameMap['kw-table']).columns[1]!.width);
    const text = await page.$eval(cell('middle', 2, 1), (e) => {
      const range = document.createRange();
      range.selectNodeContents(e);
      return range.getBoundingClientRect().width;
    });
    expect(Math.abs(fitted - text)).toBeLessThan(2);
    expect((await events(page)).at(-1)).toMatchObject({ kind: 'dblclick', type: 'header', header: 'middle', index: 1 });
  });
});

describe('kw-table rows', () => {
  it('rewrite only the updated row, keeping cells given as null', async () => {
    const page = await open();
    await showTable(page, 50);
    const mutated = await page.$eval('#t', (t) => {
      const table = t as HTMLElementTagNameMap['kw-table'];
      const rows = new Set<number>();
      const observer = new MutationObserver((records) => {
        for (const r of records) {
          const row = (r.target as Element).closest('.kw-table-row');
          if (row) rows.add(Number((row as HTMLElement).dataset["index"]));
        }
      });
      observer.observe(t, { subtree: true, childList: true, characterData: true, attributes: true });
      table.setFixedRightValues(7, [null, 'later']);
      table.setValues(7, ['KR130-S', null, null]);
      table.setFixedLeftValues(7, ['mac-new']);
      const records = observer.takeRecords();
      observer.disconnect();
      for (const r of records) {
        const row = (r.target as Element).closest('.kw-table-row');
        if (row) rows.add(Number((row as HTMLElement).dataset["index"]));
      }
      return [...rows];
    });
    expect(mutated).toEqual([7]);
    expect(await page.textContent(cell('right', 7, 0))).toBe('Restarted');
    expect(await page.textContent(cell('right', 7, 1))).toBe('later');
    expect(await page.textContent(cell('middle', 7, 1))).toBe('v7');
    expect(await page.textContent(cell('middle', 7, 0))).toBe('KR130-S');
  });
});

describe('kw-table order and reading', () => {
  const table = (page: Page) => page.$eval('#t', (t) => {
    const k = t as HTMLElementTagNameMap['kw-table'];
    const firstShown = [...k.querySelectorAll('.kw-table-block.left .kw-table-rows > .kw-table-row')]
      .sort((a, b) => parseFloat((a as HTMLElement).style.top) - parseFloat((b as HTMLElement).style.top))
      .slice(0, 3)
      .map((r) => r.textContent);
    return { shown: k.shownIndices(), firstShown, selected: k.getSelectedRowIndices() };
  });

  it('sorts by a clicked header, the other way on the next click, and selects ranges as shown', async () => {
    const page = await open();
    await showTable(page, 12);
    // The version column: v0 … v11, digits compared as numbers.
    await page.click('#t .kw-table-block.middle .kw-table-header .cell >> nth=1');
    await page.waitForTimeout(400); // not a double click
    await page.click('#t .kw-table-block.middle .kw-table-header .cell >> nth=1');
    let state = await table(page);
    expect(state.shown).toEqual([11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0]);
    expect(state.firstShown).toEqual(['mac-11', 'mac-10', 'mac-9']);
    expect(await page.$eval('#t .kw-table-block.middle .kw-table-header .cell >> nth=1', (c) => c.className)).toContain('sort-descending');
    // Rows keep their store indices: a click reports the row it hit; Shift selects along the order shown.
    await page.click(cell('middle', 10, 0));
    await page.click(cell('middle', 8, 0), { modifiers: ['Shift'] });
    state = await table(page);
    expect(state.selected).toEqual([8, 9, 10]);
    expect((await events(page)).filter((e) => e['type'] === 'row').map((e) => e['index'])).toEqual([10, 8]);
    // A row that changes while sorted takes its place before the next frame.
    await page.$eval('#t', (t) => (t as HTMLElementTagNameMap['kw-table']).setValues(0, [null, 'v99', null]));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    expect((await table(page)).shown.slice(0, 2)).toEqual([0, 11]);
  });

  it('filters by any cell, translated texts included, and drops the selection of rows it hides', async () => {
    const page = await open();
    await showTable(page, 30);
    await page.click(cell('middle', 2, 0));
    await page.$eval('#t', (t) => ((t as HTMLElementTagNameMap['kw-table']).filter = '10.0.0.1'));
    let state = await table(page);
    expect(state.shown).toEqual([1, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19]);
    expect(state.selected).toEqual([]);
    expect(await page.$eval('#t .kw-table-block.middle .kw-table-rows', (e) => (e as HTMLElement).style.height)).toBe(`${11 * 24}px`);
    // A status shown through its message key is found by its text, in any letter case.
    const restarted = await page.$eval(cell('right', 1, 0), (e) => e.textContent!);
    await page.$eval('#t', (t, text) => ((t as HTMLElementTagNameMap['kw-table']).filter = text.toUpperCase()), restarted);
    expect((await table(page)).shown).toHaveLength(30);
    await page.$eval('#t', (t) => ((t as HTMLElementTagNameMap['kw-table']).filter = 'no such text'));
    expect((await table(page)).shown).toEqual([]);
    await page.$eval('#t', (t) => ((t as HTMLElementTagNameMap['kw-table']).filter = ''));
    state = await table(page);
    expect(state.firstShown).toEqual(['mac-0', 'mac-1', 'mac-2']);
  });

  it('shows the whole text of a cut cell or header as its tooltip, and none on a cell that fits', async () => {
    const page = await open();
    await showTable(page, 3);
    await page.$eval('#t', (t) => {
      const table = t as HTMLElementTagNameMap['kw-table'];
      table.setValues(1, ['a model name far too long for its column', null, null]);
    });
    const tipAfterHover = async (selector: string) => {
      await page.hover(selector);
      return page.$eval(selector, (e) => e.getAttribute('title'));
    };
    expect(await tipAfterHover(cell('middle', 1, 0))).toBe('a model name far too long for its column');
    expect(await tipAfterHover(cell('middle', 0, 0))).toBeNull();
    // The header "Version" in a 50 px column.
    await page.$eval('#t', (t) => {
      const table = t as HTMLElementTagNameMap['kw-table'];
      table.columns = [{ display: () => 'Model', width: 100 }, { display: () => 'Version', width: 20 }, { display: () => 'IP', width: 100 }];
    });
    const header = '#t .kw-table-block.middle .kw-table-header .cell >> nth=1';
    expect(await tipAfterHover(header)).toBe(await page.$eval(header, (e) => e.textContent));
    // A cut cell rewritten to fit loses its tooltip.
    await page.$eval('#t', (t) => (t as HTMLElementTagNameMap['kw-table']).setValues(1, ['short', null, null]));
    expect(await page.$eval(cell('middle', 1, 0), (e) => e.getAttribute('title'))).toBeNull();
  });

  it('gives the width the middle columns leave to the status column', async () => {
    const page = await open();
    await showTable(page, 3);
    await page.$eval('#t', (t) => ((t as HTMLElement).style.width = '1000px'));
    await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
    const widths = () => page.$eval('#t', () => {
      const w = (s: string) => document.querySelector(s)!.getBoundingClientRect().width;
      const row = '#t .kw-table-block.right .kw-table-rows > .kw-table-row[data-index="0"] > .cell';
      return {
        status: w(row),
        datetime: (document.querySelectorAll(row)[1] as HTMLElement).getBoundingClientRect().width,
        ip: (document.querySelectorAll('#t .kw-table-block.middle .kw-table-rows > .kw-table-row[data-index="0"] > .cell')[2] as HTMLElement).getBoundingClientRect().width,
      };
    });
    // 1000 − 149 (left) − 340 (middle) − 214 (right) = 297 more for Status; the others as set.
    expect(await widths()).toEqual({ status: 96 + 297, datetime: 76, ip: 116 });
    const divider = await boxOf(page, '#t .kw-table-block.middle .kw-table-header .cell-divider >> nth=0');
    await page.mouse.move(divider.x + 2, divider.y + 10);
    await page.mouse.down();
    await page.mouse.move(divider.x - 38, divider.y + 10, { steps: 3 });
    await page.mouse.up();
    expect(await widths()).toEqual({ status: 96 + 297 + 40, datetime: 76, ip: 116 });
  });
});

describe('the device tables filter field', () => {
  it('filters the locator and the beacon table by what is typed, keys staying in the field', async () => {
    const page = await open();
    await page.click('#sidebar-item-devices');
    await page.fill('#device-management-filter', 'kr130');
    await page.press('#device-management-filter', 'Delete');
    const filters = await page.evaluate(() =>
      ['#locators-table', '#beacons-table'].map((id) => document.querySelector(id) as HTMLElementTagNameMap['kw-table'] | null).map((t) => t?.filter),
    );
    expect(filters).toEqual(['kr130', 'kr130']);
    expect(await page.$eval('#device-management-filter', (e) => (e as HTMLInputElement).placeholder)).not.toBe('');
  });
});
