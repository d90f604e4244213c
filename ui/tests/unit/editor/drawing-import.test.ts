import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { drawingKind } from '../../../src/editor/import/drawing-kind';
import { drawingExtents, readDxf, DxfError } from '../../../src/editor/import/dxf';
import { dxfLayout, DXF_MARGIN } from '../../../src/editor/import/dxf-raster';
import { fitScale, pageMetresPerPixel, pageRenderSize, parseDrawingScale } from '../../../src/editor/import/picture-size';
import { MAX_PICTURE_PIXELS } from '../../../src/editor/picture-data';
import { BINARY_DXF_HEAD, DWG_HEAD, dxfText, threePagePdf, twoLayerDxf } from '../../fixtures/drawings.mjs';

const bytes = (text: string): Uint8Array => Uint8Array.from(text, (c) => c.charCodeAt(0));

describe('drawing kind by content', () => {
  it.each([
    ['a PDF', threePagePdf().subarray(0, 64), 'pdf'],
    ['a PDF after junk', Buffer.concat([Buffer.from('junk\n'), threePagePdf().subarray(0, 64)]), 'pdf'],
    ['an ASCII DXF', Buffer.from(twoLayerDxf()), 'dxf'],
    ['a DXF opening with a comment', Buffer.from('999\nmade by hand\n  0\nSECTION\n  2\nHEADER\n'), 'dxf'],
    ['a binary DXF', BINARY_DXF_HEAD, 'binary-dxf'],
    ['a DWG', DWG_HEAD, 'dwg'],
    ['an SVG', Buffer.from('<?xml version="1.0"?><svg xmlns="http://www.w3.org/2000/svg"/>'), 'svg'],
    ['a PNG', Buffer.from('\x89PNG\r\n\x1a\n', 'latin1'), undefined],
    ['text that names SECTION later', Buffer.from('hello\n0\nSECTION\n'), undefined],
  ])('%s', (_, head, kind) => expect(drawingKind(new Uint8Array(head))).toBe(kind));
});

describe('drawing scale and picture size', () => {
  it.each([
    ['1:100', 100], ['1 : 50', 50], ['1/200', 200], ['100', 100], ['2:1', 0.5], ['1:2,5', 2.5],
    ['', undefined], ['1:0', undefined], ['a:100', undefined], ['1:100:2', undefined], ['-1:100', undefined],
  ])('%j is 1:%s', (text, ratio) => expect(parseDrawingScale(text)).toBe(ratio));

  it('a page at 150 or 300 dpi or a pixel width has the pixels of its size in inches', () => {
    expect(pageRenderSize(720, 504, { dpi: 150 })).toMatchObject({ width: 1500, height: 1050, reduced: false });
    expect(pageRenderSize(720, 504, { dpi: 300 })).toMatchObject({ width: 3000, height: 2100, reduced: false });
    expect(pageRenderSize(720, 504, { pixelWidth: 1000 })).toMatchObject({ width: 1000, height: 700, reduced: false });
    // A1 at 300 dpi stays within the limit; A0 does not and is lowered to the largest that fits.
    const a1 = pageRenderSize(1684, 2384, { dpi: 300 });
    expect(a1.reduced).toBe(false);
    const a0 = pageRenderSize(2384, 3370, { dpi: 300 });
    expect(a0.reduced).toBe(true);
    expect(a0.width * a0.height).toBeLessThanOrEqual(MAX_PICTURE_PIXELS);
    expect(a0.width * a0.height).toBeGreaterThan(MAX_PICTURE_PIXELS * 0.999);
    expect(a0.width / a0.height).toBeCloseTo(2384 / 3370, 3);
  });

  it('metres a pixel spans follow from the drawing scale and the resolution', () => {
    // 1:100 at 300 dpi: a pixel is 1/300 inch on paper, 100 times that in the building.
    expect(pageMetresPerPixel(300 / 72, 100)).toBeCloseTo(0.0254 / 3, 12);
    expect(pageMetresPerPixel(150 / 72, 50)).toBeCloseTo(0.0254 / 3, 12);
    expect(fitScale(10, 10, 1, 50)).toMatchObject({ width: 7, height: 7, reduced: true });
  });
});

describe('DXF drawings', () => {
  it('reads the entities of two layers in millimetres with their units', () => {
    const drawing = readDxf(twoLayerDxf());
    expect(drawing.units).toBe(4);
    expect(drawing.layers).toEqual([
      { name: 'FURNITURE', off: false, count: 1 },
      { name: 'WALLS', off: false, count: 4 },
    ]);
    expect(drawingExtents(drawing, new Set())).toEqual({ minX: 0, minY: 0, maxX: 10000, maxY: 5000 });
    // The block's square lands where it was inserted, on the insert's layer.
    const square = drawing.paths.find((p) => p.layer === 'FURNITURE')!;
    expect(square.closed).toBe(true);
    expect(square.points).toEqual([7000, 1000, 8000, 1000, 8000, 2000, 7000, 2000]);
    const circle = drawing.paths.find((p) => p.layer === 'WALLS' && p.points[0] === 3000)!;
    for (let i = 0; i < circle.points.length; i += 2) expect(Math.hypot(circle.points[i]! - 2500, circle.points[i + 1]! - 2500)).toBeCloseTo(500, 6);
    expect(drawingExtents(drawing, new Set(['WALLS']))).toEqual({ minX: 7000, minY: 1000, maxX: 8000, maxY: 2000 });
    expect(readDxf(twoLayerDxf({ units: null })).units).toBe(0);
  });

  it('draws bulges, ellipses, splines, rotated and mirrored inserts and texts where they belong', () => {
    const drawing = readDxf(dxfText({
      BLOCKS: [[0, 'BLOCK'], [2, 'B'], [10, 1], [20, 0], [0, 'LINE'], [8, '0'], [10, 1], [20, 0], [11, 2], [21, 0], [0, 'ENDBLK']],
      ENTITIES: [
        // A half circle by a bulge of 1 from (0, 0) to (2, 0), counter-clockwise: below the chord.
        [0, 'LWPOLYLINE'], [8, 'A'], [90, 2], [70, 0], [10, 0], [20, 0], [42, 1], [10, 2], [20, 0],
        [0, 'ELLIPSE'], [8, 'A'], [10, 0], [20, 0], [11, 0], [21, 4], [40, 0.5], [41, 0], [42, 6.283185307179586],
        [0, 'SPLINE'], [8, 'A'], [70, 0], [71, 2], [40, 0], [40, 0], [40, 0], [40, 1], [40, 1], [40, 1], [10, 0], [20, 0], [10, 1], [20, 2], [10, 2], [20, 0],
        [0, 'INSERT'], [8, 'I'], [2, 'B'], [10, 10], [20, 10], [41, 2], [42, 2], [50, 90],
        [0, 'INSERT'], [8, 'M'], [2, 'B'], [10, 10], [20, 10], [230, -1],
        [0, 'TEXT'], [8, 'T'], [10, 3], [20, 4], [40, 0.5], [1, 'Room %%d1'], [50, 30],
        [0, 'LINE'], [8, 'P'], [67, 1], [10, 0], [20, 0], [11, 99], [21, 99],
      ],
    }));
    const layer = (name: string) => drawing.paths.filter((p) => p.layer === name);
    const [arc, ellipse, spline] = layer('A');
    expect(arc!.points.slice(0, 2)).toEqual([0, 0]);
    expect(arc!.points.slice(-2)[0]).toBeCloseTo(2, 9);
    const lowest = Math.min(...arc!.points.filter((_, i) => i % 2 === 1));
    expect(lowest).toBeCloseTo(-1, 2);
    const ys = ellipse!.points.filter((_, i) => i % 2 === 1), xs = ellipse!.points.filter((_, i) => i % 2 === 0);
    expect(Math.max(...ys)).toBeCloseTo(4, 6);
    expect(Math.max(...xs)).toBeCloseTo(2, 2);
    expect(spline!.points.slice(0, 2)).toEqual([0, 0]);
    expect(spline!.points.slice(-2)).toEqual([2, 0]);
    expect(Math.max(...spline!.points.filter((_, i) => i % 2 === 1))).toBeCloseTo(1, 6);
    // Base point (1, 0) goes to (10, 10); x scaled by 2 and turned 90° runs up.
    const [turned] = layer('I');
    expect(turned!.points.map((v) => Math.round(v * 1e9) / 1e9)).toEqual([10, 10, 10, 12]);
    const [mirrored] = layer('M');
    expect(mirrored!.points).toEqual([-10, 10, -11, 10]);
    expect(drawing.texts).toEqual([{ layer: 'T', x: 3, y: 4, height: 0.5, rotation: 30, text: 'Room °1', align: 'left' }]);
    expect(layer('P')).toEqual([]);
  });

  it('a drawing is laid out within its width and the pixel limit, with metres a pixel from its units', () => {
    const drawing = readDxf(twoLayerDxf());
    const layout = dxfLayout(drawing, new Set(), 4000)!;
    expect(layout.width).toBe(4000);
    expect(layout.scale).toBeCloseTo((4000 - 2 * DXF_MARGIN) / 10000, 12);
    expect(layout.height).toBe(Math.round(5000 * layout.scale + 2 * DXF_MARGIN));
    const huge = dxfLayout(drawing, new Set(), 20000)!;
    expect(huge.reduced).toBe(true);
    expect(huge.width * huge.height).toBeLessThanOrEqual(MAX_PICTURE_PIXELS);
    expect(dxfLayout(drawing, new Set(['WALLS', 'FURNITURE']), 4000)).toBeUndefined();
  });

  it.each([
    ['random text', 'hello world\nthis is not a drawing\n'],
    ['a group code that is no number', '  0\nSECTION\n  x\nHEADER\n'],
    // 1,000 × 1,000 copies of a block of 100 circles: a small file of 7 billion points.
    ['a block array beyond reason', dxfText({
      BLOCKS: [[0, 'BLOCK'], [2, 'B'], [10, 0], [20, 0], ...Array.from({ length: 100 }, (): Array<[number, number | string]> => [[0, 'CIRCLE'], [8, '0'], [10, 0], [20, 0], [40, 1]]).flat(), [0, 'ENDBLK']],
      ENTITIES: [[0, 'INSERT'], [8, 'A'], [2, 'B'], [10, 0], [20, 0], [70, 1000], [71, 1000], [44, 3], [45, 3]],
    })],
    // A block that inserts itself ten times draws nothing but expands 10^16 times.
    ['a block that inserts itself', dxfText({
      BLOCKS: [[0, 'BLOCK'], [2, 'B'], [10, 0], [20, 0], ...Array.from({ length: 10 }, (): Array<[number, number | string]> => [[0, 'INSERT'], [8, '0'], [2, 'B'], [10, 1], [20, 1]]).flat(), [0, 'ENDBLK']],
      ENTITIES: [[0, 'INSERT'], [8, 'A'], [2, 'B'], [10, 0], [20, 0]],
    })],
  ])('%s is refused', (_, text) => expect(() => readDxf(text)).toThrow(DxfError));

  it('any sequence of the codes and values drawings use reads to finite geometry or is refused as DXF', () => {
    const codes = [0, 2, 8, 9, 10, 11, 20, 21, 40, 41, 42, 44, 45, 50, 51, 62, 66, 67, 70, 71, 72, 73, 90, 230];
    const words = ['SECTION', 'ENDSEC', 'HEADER', 'TABLES', 'BLOCKS', 'ENTITIES', 'BLOCK', 'ENDBLK', 'LINE', 'LWPOLYLINE', 'POLYLINE',
      'VERTEX', 'SEQEND', 'ARC', 'CIRCLE', 'ELLIPSE', 'SPLINE', 'TEXT', 'MTEXT', 'INSERT', 'ATTRIB', 'LAYER', 'B', '0', '$INSUNITS'];
    const value = fc.oneof(fc.constantFrom(...words), fc.double({ noNaN: false }).map(String), fc.integer({ min: -3, max: 300 }).map(String));
    const pair = fc.tuple(fc.constantFrom(...codes), value);
    const head = fc.constant([[0, 'SECTION'], [2, 'BLOCKS'], [0, 'BLOCK'], [2, 'B']] as Array<[number, string]>);
    fc.assert(
      fc.property(head, fc.array(pair, { maxLength: 300 }), (start, pairs) => {
        const text = [...start, ...pairs].map(([c, v]) => `${c}\n${v}`).join('\n');
        try {
          const drawing = readDxf(text);
          for (const path of drawing.paths) expect(path.points.every(Number.isFinite)).toBe(true);
          for (const t of drawing.texts) expect([t.x, t.y, t.height].every(Number.isFinite)).toBe(true);
        } catch (e) {
          expect(e).toBeInstanceOf(DxfError);
        }
      }),
      { numRuns: 300 },
    );
  });
});
