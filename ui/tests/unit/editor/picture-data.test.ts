import { describe, expect, it } from 'vitest';
import type { Picture } from '../../../src/project/document';
import { base64ByteLength, fillPictureGeometry, pictureDataUrl, sniffPictureType } from '../../../src/editor/picture-data';
import { checkFloorField, newFloor } from '../../../src/editor/floor-form';
import { locatorModel } from '../../../src/editor/locator-models';

const bytes = (text: string): Uint8Array => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe('picture type by content', () => {
  it.each([
    ['\x89PNG\r\n\x1a\n', 'image/png'],
    ['\xff\xd8\xff\xe0', 'image/jpeg'],
    ['GIF89a', 'image/gif'],
    ['RIFF\0\0\0\0WEBPVP8 ', 'image/webp'],
    ['BM\0\0', 'image/bmp'],
    ['\0\0\x01\0\x01\0', 'image/x-icon'],
    ['II*\0', 'image/tiff'],
    ['MM\0*', 'image/tiff'],
    ['\0\0\0\x1cftypavif', 'image/avif'],
    ['\0\0\0\x18ftypheic', 'image/heic'],
    ['<svg xmlns="http://www.w3.org/2000/svg"/>', 'image/svg+xml'],
    ['\xef\xbb\xbf<?xml version="1.0"?>\n<!-- drawn -->\n<!DOCTYPE svg PUBLIC "x">\n<svg>', 'image/svg+xml'],
    ['<html><svg>', 'application/octet-stream'],
    ['', 'application/octet-stream'],
  ])('%j is %s', (head, type) => expect(sniffPictureType(bytes(head))).toBe(type));

  it('the data URL carries the sniffed type and the bytes unchanged', () => {
    const base64 = btoa('<svg xmlns="http://www.w3.org/2000/svg" width="4" height="2"/>');
    expect(pictureDataUrl(base64)).toBe(`data:image/svg+xml;base64,${base64}`);
    expect(base64ByteLength(btoa('abcd'))).toBe(4);
    expect(base64ByteLength(btoa('abcde'))).toBe(5);
  });
});

describe('picture fill-in', () => {
  it('fills only the missing members from the decoded image and writes them into the picture', () => {
    const picture: Picture = { id: 'p', name: 'n', dataUrl: '', x: 0, y: 0, scaleX: 0.02, rotation: 30 };
    const geometry = fillPictureGeometry(picture, { width: 1000, height: 500 });
    expect(geometry).toEqual({ width: 1000, height: 500, scaleX: 0.02, scaleY: 1, rotation: 30 });
    expect(picture).toMatchObject({ width: 1000, height: 500, scaleX: 0.02, scaleY: 1, rotation: 30 });
  });
});

describe('floor dialog checks', () => {
  it.each([
    ['width', '0', 'Width must be a positive integer'],
    ['width', '1', ''],
    ['width', '2000', ''],
    ['width', '2001', 'Width must not exceed 2000 m'],
    ['width', '1.5', 'Width must be a positive integer'],
    ['width', '-3', 'Width must be a positive integer'],
    ['width', '', 'Width must be a positive integer'],
    ['height', ' 20 ', ''],
    ['height', 'x', 'Height must be a positive integer'],
    ['name', '  ', 'Name is required'],
    ['name', ' a ', ''],
  ] as const)('%s %j gives %j', (field, value, message) => expect(checkFloorField(field, value)).toBe(message));

  it('a floor 51 × 20 has its origin at its centre', () => {
    expect(newFloor(' Hall ', '51', '20')).toMatchObject({ name: 'Hall', width: 51, height: 20, origin: { x: 25.5, y: 10 } });
  });
});

describe('locator models', () => {
  it.each([
    ['KR120-S', 'small', '120'],
    ['KR130-T', 'small', '130'],
    ['KR140-XL-S', 'large', '140'],
    ['FOO-XL', 'large', ''],
    ['foo', 'small', ''],
    [undefined, 'small', ''],
  ])('%s has a %s body labelled %j', (model, body, label) => {
    expect(locatorModel(model)).toMatchObject({ body, bodyText: label });
  });
});
