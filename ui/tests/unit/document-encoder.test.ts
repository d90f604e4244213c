// The encoded document is byte for byte the UTF-8 of JSON.stringify, whatever the tree holds and
// however it changes between writes; an unchanged long string is not encoded again.
import fc from 'fast-check';
import { describe, expect, it, vi } from 'vitest';
import { DocumentEncoder, LONG_STRING } from '../../src/project/document-encoder';

async function expectSameAsStringify(encoder: DocumentEncoder, document: object): Promise<void> {
  const bytes = Buffer.from(await encoder.encode(document).arrayBuffer());
  const expected = JSON.stringify(document);
  // Bytes compared whole (an element-wise comparison of megabytes is slow); the text shows a difference.
  if (!bytes.equals(Buffer.from(expected, 'utf8'))) expect(bytes.toString('utf8')).toBe(expected);
  expect(bytes.equals(Buffer.from(expected, 'utf8'))).toBe(true);
}

/** A string of at least LONG_STRING characters made of `unit`. */
function long(unit: string): string {
  return unit.repeat(Math.ceil(LONG_STRING / unit.length));
}

const picture = `data:image/png;base64,${long('iVBORw0KGgo+/=')}`;

describe('DocumentEncoder', () => {
  it.each<[string, object]>([
    ['no long string', { name: 'é "quoted" \\ \n\t\u0001 \u2028 😀 \ud800', floors: [] }],
    ['a picture', { floors: [{ images: [{ id: 'p', dataUrl: picture, x: 1 }] }] }],
    ['the same picture twice and one as an array element', { a: picture, b: [picture, 1, picture] }],
    ['long strings needing escapes', { s: long('"\\\n\u0000é😀\u2028'), t: long('\ud800x') }],
    ['integer-like keys first, then creation order', { z: 1, 2: picture, a: picture, 1: 'x', unknown: { deep: [picture] } }],
    [
      'values JSON leaves out or turns to null',
      { u: undefined, f: () => 1, n: NaN, i: -Infinity, z: -0, arr: [undefined, () => 1, picture], d: new Date(0) },
    ],
    ['a small string that looks like a stand-in', { s: '\u0001abc:0', p: picture, q: '"\\u0001' }],
    ['a long member name', { [long('k')]: picture }],
  ])('gives exactly the text of JSON.stringify: %s', async (_, document) => {
    await expectSameAsStringify(new DocumentEncoder(), document);
  });

  it('gives exactly the text of JSON.stringify for any JSON tree with long strings in it', async () => {
    const longString = fc.string({ unit: 'binary', minLength: 1, maxLength: 8 }).map(long);
    const tree = fc.letrec((tie) => ({
      value: fc.oneof(
        { depthSize: 'small' },
        fc.jsonValue({ maxDepth: 1 }),
        longString,
        fc.array(tie('value'), { maxLength: 4 }),
        fc.dictionary(fc.string({ unit: 'binary', maxLength: 6 }), tie('value'), { maxKeys: 4 }),
      ),
    })).value;
    await fc.assert(
      fc.asyncProperty(fc.dictionary(fc.string({ maxLength: 4 }), tree, { maxKeys: 5 }), async (document) => {
        await expectSameAsStringify(new DocumentEncoder(), document);
      }),
      { numRuns: 60 },
    );
  });

  it('follows the document from write to write, and encodes an unchanged long string once', async () => {
    const encoder = new DocumentEncoder();
    const other = `data:image/jpeg;base64,${long('/9j/4AAQ')}`;
    const document: { floors: Array<{ name: string; images: Array<{ dataUrl: string }> }> } = {
      floors: [{ name: 'Hall', images: [{ dataUrl: picture }, { dataUrl: other }] }],
    };
    await expectSameAsStringify(encoder, document);

    const stringify = vi.spyOn(JSON, 'stringify');
    document.floors[0]!.name = 'Hall 2';
    await expectSameAsStringify(encoder, document);
    const longCalls = () => stringify.mock.calls.filter(([value]) => typeof value === 'string' && value.length >= LONG_STRING);
    expect(longCalls()).toEqual([]);

    // A picture removed, one replaced, one added: the text follows each change.
    document.floors[0]!.images = [{ dataUrl: `${other}A` }];
    await expectSameAsStringify(encoder, document);
    document.floors.push({ name: 'Roof', images: [{ dataUrl: picture }, { dataUrl: `${other}A` }] });
    await expectSameAsStringify(encoder, document);
    expect(longCalls()).toHaveLength(2);
    stringify.mockRestore();
  });
});
