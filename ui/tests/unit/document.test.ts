import { describe, expect, it } from 'vitest';
import {
  DocumentParseError,
  newProjectDocument,
  parseDocument,
  serializeDocument,
} from '../../src/project/document';

describe('new-project document', () => {
  it('has one floor with four demonstration locators and one dimension, as documented', () => {
    const doc = newProjectDocument();
    expect(doc.name).toBe('Untitled Project');
    expect(doc.floors).toHaveLength(1);
    const floor = doc.floors[0]!;
    expect(floor).toMatchObject({
      name: 'Untitled Floor',
      width: 30,
      height: 20,
      origin: { x: 10, y: 10 },
      default_locator_height: 3,
      default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
      images: [],
    });
    expect(floor.locators.map((l) => [l.position.x, l.position.y])).toEqual([
      [0, 0],
      [-5, -5],
      [5, 5],
      [-5, 5],
    ]);
    for (const locator of floor.locators) {
      expect(locator).toMatchObject({
        name: 'Untitled Locator',
        model: 'KR120-S',
        locked: false,
        mac: '',
        position: { z: 2 },
        angles: { yaw: 0, pitch: 0, roll: 0 },
      });
    }
    expect(floor.locators.map((l) => l.constraint)).toEqual([
      undefined,
      undefined,
      [
        { x: -3, y: -3 },
        { x: -3, y: 3 },
        { x: 3, y: 3 },
        { x: 3, y: -3 },
      ],
      undefined,
    ]);
    expect(floor.dimensions).toEqual([
      { id: expect.any(String), name: 'Untitled Dimension', points: [0, 10, 5, 10], locked: false },
    ]);
  });

  it('gets fresh, distinct ids each time', () => {
    const ids = (doc = newProjectDocument()) => [
      doc.id,
      ...doc.floors.flatMap((f) => [f.id, ...f.locators.map((l) => l.id), ...f.dimensions.map((d) => d.id)]),
    ];
    const all = [...ids(), ...ids()];
    expect(new Set(all).size).toBe(all.length);
    for (const id of all) expect(id).toMatch(/^[0-9a-f]{24}$/);
  });
});

describe('serialising and parsing', () => {
  it('writes compact JSON that parses back to the same document', () => {
    const doc = newProjectDocument();
    const text = serializeDocument(doc);
    expect(text).not.toMatch(/\n|": /);
    expect(parseDocument(text)).toEqual(doc);
  });

  it('keeps unknown members and the order of members through open and save', () => {
    const text =
      '{"zeta":{"b":1,"a":[true,null]},"id":"p","name":"n","floors":[{"id":"f","name":"F","width":1,"height":2,' +
      '"origin":{"x":0,"y":0},"default_locator_height":3,"default_locator_angles":{"yaw":0,"pitch":0,"roll":0},' +
      '"locators":[{"vendorTag":"x","id":"l","name":"L","model":"M","position":{"x":1.5,"y":-0.25,"z":2},' +
      '"angles":{"yaw":0,"pitch":0,"roll":0}}],"images":[],"dimensions":[]}],"alpha":1e-7}';
    expect(serializeDocument(parseDocument(text))).toBe(text);
  });

  it('accepts a document without floors', () => {
    expect(parseDocument('{"floors":[]}').floors).toEqual([]);
  });

  it.each([
    ['not JSON', '{"floors": ['],
    ['an empty text', ''],
    ['a list', '[{"floors":[]}]'],
    ['null', 'null'],
    ['a number', '42'],
    ['an object without floors', '{"id":"x"}'],
    ['floors that are not a list', '{"floors":{}}'],
  ])('rejects %s', (_, text) => {
    expect(() => parseDocument(text)).toThrow(DocumentParseError);
  });
});
