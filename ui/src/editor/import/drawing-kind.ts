// Which kind of drawing a picture file is, told by its first bytes rather than its name: the
// drawings that are turned into a picture on import, and the CAD formats that are refused.

import { sniffPictureType } from '../picture-data';

/** Drawings imported through the import dialog, and the formats refused with a message. */
export type DrawingKind = 'pdf' | 'dxf' | 'svg' | 'binary-dxf' | 'dwg';

function text(bytes: Uint8Array): string {
  let out = '';
  for (let i = 0; i < bytes.length; i++) out += String.fromCharCode(bytes[i]!);
  return out;
}

/** The drawing kind of a file's first bytes (a few kilobytes); undefined for anything else. */
export function drawingKind(head: Uint8Array): DrawingKind | undefined {
  const start = text(head.subarray(0, 4096));
  // Readers accept a PDF header within the first kilobyte, after junk some producers prepend.
  if (start.slice(0, 1024).includes('%PDF-')) return 'pdf';
  if (start.startsWith('AutoCAD Binary DXF')) return 'binary-dxf';
  if (/^AC(?:1\d{3}|1\.\d|2\.\d)/.test(start)) return 'dwg';
  // An ASCII DXF opens with group code 0 and SECTION, after optional 999 comments.
  if (/^\s*(?:999\r?\n[^\r\n]*\r?\n\s*)*0\r?\n\s*SECTION\s*\r?\n/.test(start.replace(/^\ufeff|^\xef\xbb\xbf/, ''))) return 'dxf';
  if (sniffPictureType(head) === 'image/svg+xml') return 'svg';
  return undefined;
}
