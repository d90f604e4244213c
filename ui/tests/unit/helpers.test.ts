import { describe, expect, it } from 'vitest';
import { fileToDataUrl } from '../../src/project/file-to-data-url';
import { formatByteSize } from '../../src/project/format-byte-size';
import { mostFrequent } from '../../src/shell/most-frequent';
import { formatCoordinate } from '../../src/shell/frame/statusbar';

describe('formatByteSize', () => {
  it.each([
    [0, '0 B'],
    [1023, '1023 B'],
    [1024, '1.00 KB'],
    [1536 * 1024, '1.50 MB'],
    [5 * 1024 ** 3, '5.00 GB'],
    [1024 ** 8, '1.00 YB'],
    [1024 ** 9, '1024.00 YB'],
  ])('%d bytes read "%s"', (bytes, text) => {
    expect(formatByteSize(bytes)).toBe(text);
  });
});

describe('mostFrequent', () => {
  it.each<[string, unknown[], unknown]>([
    ['none for an empty list', [], undefined],
    ['the most frequent value', ['2402', '2401', '2402'], '2402'],
    ['the value that reached the top count first on a tie', ['a', 'b', 'b', 'a'], 'b'],
    ['the first value when all are different', [3, 1, 2], 3],
  ])('gives %s', (_, values, expected) => {
    expect(mostFrequent(values)).toBe(expected);
  });

  it('compares by a key when given one, answering the first value of the winning key', () => {
    const triples = [
      { yaw: 1, pitch: 0, roll: 0 },
      { yaw: 2, pitch: 0, roll: 0 },
      { yaw: 2, pitch: 0, roll: 0 },
    ];
    expect(mostFrequent(triples, (t) => `${t.yaw},${t.pitch},${t.roll}`)).toBe(triples[1]);
  });
});

describe('formatCoordinate', () => {
  it.each([
    [1.23456, '1.235'],
    [-0.5, '-0.5'],
    [0, '0'],
    [-0.0001, '0'],
    [12, '12'],
  ])('%d reads "%s"', (value, text) => {
    expect(formatCoordinate(value)).toBe(text);
  });
});

describe('fileToDataUrl', () => {
  it('wraps the bytes unchanged as base64, whatever the file claims to be', async () => {
    const bytes = Uint8Array.from({ length: 70_000 }, (_, i) => (i * 7) % 256);
    const url = await fileToDataUrl(new Blob([bytes], { type: 'image/png' }));
    const [head, body] = url.split(',');
    expect(head).toBe('data:application/octet-stream;base64');
    expect(Uint8Array.from(Buffer.from(body!, 'base64'))).toEqual(bytes);
  });

  it.each([0, 1, 2, 3, 4, 5])('pads a file of %d bytes like any base64 encoder', async (length) => {
    const bytes = Uint8Array.from({ length }, (_, i) => 250 - i * 61);
    const url = await fileToDataUrl(new Blob([bytes]));
    expect(url).toBe(`data:application/octet-stream;base64,${Buffer.from(bytes).toString('base64')}`);
  });
});
