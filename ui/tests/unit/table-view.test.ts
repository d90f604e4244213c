// The order `kw-table` shows: header clicks choose and reverse the sort, numbers compare as
// numbers, and the filter looks at every cell's text in any letter case.

import { describe, expect, it } from 'vitest';
import { compareCells, nextSort, viewOrder } from '../../src/components/table-view';

describe('table view', () => {
  it('sorts by a clicked column, reverses on the same column, starts ascending on another', () => {
    const first = nextSort(undefined, 'middle', 2);
    expect(first).toEqual({ block: 'middle', column: 2, descending: false });
    const again = nextSort(first, 'middle', 2);
    expect(again.descending).toBe(true);
    expect(nextSort(again, 'middle', 2).descending).toBe(false);
    expect(nextSort(again, 'right', 2)).toEqual({ block: 'right', column: 2, descending: false });
  });

  it.each([
    ['-8', '-60', 1],
    ['-0.5', '2', -1],
    ['10', '9', 1],
    ['1.3.10', '1.3.9', 1],
    ['KR120-S', 'kr130-s', -1],
    ['c8:47:80:00:00:0a', 'c8:47:80:00:00:09', 1],
    ['Timeout', 'timeout', 0],
  ])('compares %j with %j as %i', (a, b, sign) => {
    expect(Math.sign(compareCells(a, b))).toBe(sign);
  });

  const rows = [
    ['c8:00:01', 'KR140-XL-S', '-8', 'Timeout'],
    ['c8:00:02', 'KR120-S', '-60', 'OK'],
    ['c8:00:03', 'KR130-S', '-8', 'Configured'],
    ['c8:00:04', 'KR120-S', '12', 'ok'],
  ];
  const text = (i: number): string => rows[i]!.join('\n');
  const column = (c: number) => (i: number) => rows[i]![c]!;

  it.each<[string, Parameters<typeof nextSort>[0], number, number[]]>([
    ['no sort and no filter', undefined, 0, [0, 1, 2, 3]],
    ['a number column, equal values in store order', { block: 'middle', column: 2, descending: false }, 2, [1, 0, 2, 3]],
    ['the same, reversed', { block: 'middle', column: 2, descending: true }, 2, [3, 0, 2, 1]],
    ['a text column', { block: 'middle', column: 1, descending: false }, 1, [1, 3, 2, 0]],
  ])('orders by %s', (_label, sort, sorted, expected) => {
    expect(viewOrder(rows.length, '', text, sort, column(sorted))).toEqual(expected);
  });

  it.each([
    ['ok', [1, 3]],
    ['  KR120 ', [1, 3]],
    ['c8:00:0', [0, 1, 2, 3]],
    ['-8', [0, 2]],
    ['nothing like it', []],
  ])('filters %j to rows %j, any cell, any letter case', (filter, expected) => {
    expect(viewOrder(rows.length, filter, text, undefined, column(0))).toEqual(expected);
  });

  it('filters and sorts together', () => {
    expect(viewOrder(rows.length, 'kr1', text, { block: 'middle', column: 2, descending: true }, column(2))).toEqual([3, 0, 2, 1]);
  });
});
