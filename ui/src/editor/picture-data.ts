// Picture files as data: the media type told by their first bytes, the data URL they are stored
// as, the size limits that keep the page within its memory, and the members a drawn picture
// fills in from the decoded image.

import type { Picture } from '../project/document';

/** Larger files are refused: their base64 text alone would take several hundred megabytes. */
export const MAX_PICTURE_BYTES = 100 * 1024 * 1024;
/** Larger images are refused: decoded at 4 bytes a pixel they exhaust the web view's memory. */
export const MAX_PICTURE_PIXELS = 100_000_000;

/** The extensions the picture file dialog offers (PDF and DXF drawings are imported as pictures). */
export const PICTURE_EXTENSIONS = [
  'jpg', 'jpeg', 'png', 'gif', 'bmp', 'webp', 'svg', 'ico', 'tiff', 'tif', 'heic', 'heif', 'avif', 'pdf', 'dxf',
] as const;

function startsWith(bytes: Uint8Array, at: number, text: string): boolean {
  if (bytes.length < at + text.length) return false;
  for (let i = 0; i < text.length; i++) if (bytes[at + i] !== text.charCodeAt(i)) return false;
  return true;
}

/**
 * The media type of a picture file by its content; "application/octet-stream" when unknown. SVG
 * needs its type: a web view will not draw SVG markup given under any other.
 */
export function sniffPictureType(bytes: Uint8Array): string {
  if (startsWith(bytes, 0, '\x89PNG')) return 'image/png';
  if (startsWith(bytes, 0, '\xff\xd8\xff')) return 'image/jpeg';
  if (startsWith(bytes, 0, 'GIF8')) return 'image/gif';
  if (startsWith(bytes, 0, 'RIFF') && startsWith(bytes, 8, 'WEBP')) return 'image/webp';
  if (startsWith(bytes, 0, 'BM')) return 'image/bmp';
  if (startsWith(bytes, 0, '\x00\x00\x01\x00')) return 'image/x-icon';
  if (startsWith(bytes, 0, 'II*\x00') || startsWith(bytes, 0, 'MM\x00*')) return 'image/tiff';
  if (startsWith(bytes, 4, 'ftyp')) {
    const brand = String.fromCharCode(...bytes.subarray(8, 12));
    if (brand === 'avif' || brand === 'avis') return 'image/avif';
    if (['heic', 'heix', 'heim', 'heis', 'hevc', 'hevx', 'mif1', 'msf1'].includes(brand)) return 'image/heic';
  }
  const head = new TextDecoder('utf-8', { fatal: false }).decode(bytes.subarray(0, 4096)).replace(/^\ufeff/, '');
  if (/^\s*(<\?xml[^>]*>\s*)?(<!--[\s\S]*?-->\s*)*(<!DOCTYPE svg[^>]*>\s*)?<svg[\s>]/i.test(head)) return 'image/svg+xml';
  return 'application/octet-stream';
}

/** Bytes held by base64 text (without decoding it). */
export function base64ByteLength(base64: string): number {
  const padding = base64.endsWith('==') ? 2 : base64.endsWith('=') ? 1 : 0;
  return Math.floor((base64.length * 3) / 4) - padding;
}

/** The bytes base64 text holds. */
export function base64Bytes(base64: string): Uint8Array {
  const binary = atob(base64);
  const out = new Uint8Array(binary.length);
  for (let i = 0; i < binary.length; i++) out[i] = binary.charCodeAt(i);
  return out;
}

/** Decodes the first bytes of base64 text, enough to tell a file's type. */
export function base64Head(base64: string, bytes = 4096): Uint8Array {
  const chars = Math.ceil(bytes / 3) * 4;
  return base64Bytes(base64.slice(0, Math.min(base64.length, chars)));
}

/** A picture file's base64 bytes as a data URL whose media type follows the content. */
export function pictureDataUrl(base64: string): string {
  return `data:${sniffPictureType(base64Head(base64))};base64,${base64}`;
}

/**
 * The data URL to decode a stored picture from: files written by other versions carry no usable
 * media type, so the type is taken from the content when the bytes are base64.
 */
export function decodableDataUrl(dataUrl: string): string {
  const match = /^data:([^,]*?);base64,/i.exec(dataUrl);
  if (!match) return dataUrl;
  const body = dataUrl.slice(match[0].length);
  try {
    const type = sniffPictureType(base64Head(body));
    return type === 'application/octet-stream' ? dataUrl : `data:${type};base64,${body}`;
  } catch {
    return dataUrl;
  }
}

export type PictureGeometry = Required<Pick<Picture, 'width' | 'height' | 'scaleX' | 'scaleY' | 'rotation'>>;

/**
 * The members a drawn picture needs: what the picture has, and for each one it lacks the decoded
 * image's value (natural size, scale 1, no rotation), which is also written into the picture.
 */
export function fillPictureGeometry(picture: Picture, natural: { width: number; height: number }): PictureGeometry {
  const decoded: PictureGeometry = { width: natural.width, height: natural.height, scaleX: 1, scaleY: 1, rotation: 0 };
  const out = { ...decoded };
  for (const key of ['width', 'height', 'scaleX', 'scaleY', 'rotation'] as const) {
    const value = picture[key];
    if (typeof value === 'number' && Number.isFinite(value)) out[key] = value;
    else picture[key] = decoded[key];
  }
  return out;
}
