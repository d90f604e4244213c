// The table's arithmetic: block widths, scroll limits, thumbs, selection by click, escaping.
import { describe, expect, it } from 'vitest';
import {
  clickSelection,
  computeWidths,
  escapeHtml,
  horizontalThumb,
  scrollHorizontal,
  scrollVertical,
  verticalThumb,
  type ClickKeys,
  type Selection,
} from '../../src/components/table-layout';

describe('widths', () => {
  it('give the frozen blocks their columns, the middle the rest; width the middle leaves free widens the right block', () => {
    // Left: 112 + 16 + 21; right: 2 × (150 + 16 + 21); middle content: 100 + 16 + 50 + 16 + 21.
    expect(computeWidths(1128, [112], [100, 50], [150, 150])).toEqual({ left: 149, right: 776, viewport: 203, middle: 203 });
    expect(computeWidths(600, [112], [100, 50], [150, 150])).toEqual({ left: 149, right: 374, viewport: 77, middle: 203 });
    // Without a right block the middle's content fills its viewport.
    expect(computeWidths(1128, [112], [100, 50], [])).toEqual({ left: 149, right: 0, viewport: 979, middle: 979 });
  });
});

describe('scrolling', () => {
  const widths = computeWidths(600, [112], [100, 50], [150, 150]);

  it.each([
    // offset, dy, table height, rows height → new offset
    [0, 100, 332, 1000, -100],
    [-600, 100, 332, 1000, -700],
    [-100, -500, 332, 1000, 0],
    [0, 100, 332, 300, 0],
    [-50, 0, 332, 300, 0],
  ])('vertically from %d by %d (table %d, rows %d) gives %d', (offset, dy, h, rows, expected) => {
    expect(scrollVertical(offset, dy, h, rows)).toBe(expected);
  });

  it('sideways stays between the viewport less the content and 0', () => {
    expect(scrollHorizontal(0, 500, widths)).toBe(77 - 203);
    expect(scrollHorizontal(-50, -10, widths)).toBe(-40);
    expect(scrollHorizontal(-50, 10, computeWidths(1128, [112], [100, 50], [150, 150]))).toBe(0);
  });

  it('draws thumbs in proportion, hidden when everything fits', () => {
    // Body 300, rows 1200: length (300 − 32) × 300 / 1200 = 67; at the bottom it ends at the table's edge.
    expect(verticalThumb(0, 332, 1200)).toEqual({ start: 32, length: 67 });
    expect(verticalThumb(-900, 332, 1200)).toEqual({ start: 32 + 300 - 67, length: 67 });
    expect(verticalThumb(0, 332, 300)).toBeUndefined();
    const x = horizontalThumb(77 - 203, 600, widths)!;
    expect(x.length).toBeCloseTo((600 * 77) / 203);
    expect(x.start + x.length).toBeCloseTo(600);
    expect(horizontalThumb(0, 1128, computeWidths(1128, [112], [100, 50], [150, 150]))).toBeUndefined();
  });
});

describe('selection by click', () => {
  const plain: ClickKeys = { meta: false, ctrl: false, shift: false };
  const none: Selection = { selected: new Set(), anchors: [] };
  const clicks = (steps: Array<[number, Partial<ClickKeys>]>, isMac = false): number[] => {
    let s = none;
    for (const [row, keys] of steps) s = clickSelection(s, row, { ...plain, ...keys }, isMac);
    return [...s.selected].sort((a, b) => a - b);
  };

  it.each<[string, Array<[number, Partial<ClickKeys>]>, boolean, number[]]>([
    ['plain then Shift', [[3, {}], [6, { shift: true }]], false, [3, 4, 5, 6]],
    ['and Shift again above the anchor', [[3, {}], [6, { shift: true }], [1, { shift: true }]], false, [1, 2, 3]],
    ['Shift with nothing picked', [[4, { shift: true }]], false, [0, 1, 2, 3, 4]],
    ['Control toggles elsewhere', [[2, {}], [5, { ctrl: true }], [2, { ctrl: true }]], false, [5]],
    ['Command is a plain click elsewhere', [[2, {}], [5, { meta: true }]], false, [5]],
    ['Command toggles on macOS', [[2, {}], [5, { meta: true }]], true, [2, 5]],
    ['Control is a plain click on macOS', [[2, {}], [5, { ctrl: true }]], true, [5]],
    ['Command with Control is plain elsewhere', [[2, {}], [5, { ctrl: true, meta: true }]], false, [5]],
    ['Command with Control is plain on macOS', [[2, {}], [5, { ctrl: true, meta: true }]], true, [5]],
    ['a toggled-off anchor gives way to the previous one', [[2, {}], [5, { ctrl: true }], [5, { ctrl: true }], [4, { shift: true }]], false, [2, 3, 4]],
  ])('%s', (_name, steps, isMac, expected) => {
    expect(clicks(steps, isMac)).toEqual(expected);
  });
});

it('escapes markup so that it shows as text', () => {
  expect(escapeHtml(`<img src=x onerror=alert(1)> & "q" 'a'`)).toBe(
    '&lt;img src=x onerror=alert(1)&gt; &amp; &quot;q&quot; &#39;a&#39;',
  );
});
