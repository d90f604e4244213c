import { describe, expect, it } from 'vitest';
import { createIdGenerator, newId } from '../../src/project/new-id';

/** A random source that answers the given bytes in order. */
function bytes(...values: number[]): (n: number) => Uint8Array {
  const queue = [...values];
  return (n) => Uint8Array.from(queue.splice(0, n));
}

describe('newId', () => {
  it('lays out seconds, the five random bytes and the counter, big-endian', () => {
    const next = createIdGenerator(bytes(0xa1, 0xb2, 0xc3, 0xd4, 0xe5, 0x01, 0x02, 0x03), () => 1_700_000_000_999);
    expect(next()).toBe('6553f100' + 'a1b2c3d4e5' + '010203');
    expect(next()).toBe('6553f100' + 'a1b2c3d4e5' + '010204');
  });

  it('differs only in the counter within one second and wraps the counter from ffffff to 000000', () => {
    const next = createIdGenerator(bytes(1, 2, 3, 4, 5, 0xff, 0xff, 0xfe), () => 5_000);
    const ids = [next(), next(), next()];
    expect(ids.map((id) => id.slice(0, 18))).toEqual(Array(3).fill('00000005' + '0102030405'));
    expect(ids.map((id) => id.slice(18))).toEqual(['fffffe', 'ffffff', '000000']);
  });

  it('draws its random part once and makes 24 lower-case hex digits without "-"', () => {
    const ids = Array.from({ length: 1000 }, () => newId());
    for (const id of ids) expect(id).toMatch(/^[0-9a-f]{24}$/);
    expect(new Set(ids.map((id) => id.slice(8, 18))).size).toBe(1);
    expect(new Set(ids).size).toBe(ids.length);
  });
});
