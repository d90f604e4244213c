import { describe, expect, it } from 'vitest';
import type { LocatorPlacement } from '../../../src/editor/heatmap/boundary';
import { HeatmapRenderer, type HeatmapImage } from '../../../src/editor/heatmap/heatmap';
import { CentreMarker, CoverageBuffer, clipToBox } from '../../../src/editor/heatmap/raster';

const FLOOR = { width: 20, height: 20, origin: { x: 10, y: 10 } };

function at(x: number, y: number, extra: Partial<LocatorPlacement> = {}): LocatorPlacement {
  return { model: 'KR120-S', position: { x, y, z: 3 }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra };
}

function render(locators: LocatorPlacement[], floor = FLOOR): HeatmapImage {
  return new HeatmapRenderer().render(floor, locators)!;
}

/** RGBA of the pixel holding the floor point (x, y). */
function pixel(image: HeatmapImage, x: number, y: number): number[] {
  const i = 4 * (Math.floor(3 * (y - image.top)) * image.width + Math.floor(3 * (x - image.left)));
  return Array.from(image.data.subarray(i, i + 4));
}

function pixels(image: HeatmapImage): number[][] {
  const out: number[][] = [];
  for (let i = 0; i < image.data.length; i += 4) out.push(Array.from(image.data.subarray(i, i + 4)));
  return out;
}

// A mask left where no ramp is: opaque magenta. (Anti-aliased rim pixels, partly covered, blend
// blue with the mask into a faint purple in any drawing of this algorithm; they are not that.)
const isMagenta = ([r, g, b, a]: number[]) => a === 255 && r! > 150 && b! > 150 && g! < 60;

describe('polygon raster', () => {
  it('gives each pixel the area of the polygon inside it', () => {
    const buffer = new CoverageBuffer();
    buffer.reset(8, 8);
    buffer.addPolygon([2.25, 2.25, 5.75, 2.25, 5.75, 5.75, 2.25, 5.75]);
    const alpha = new Uint8Array(64);
    buffer.toAlpha(alpha);
    expect(alpha[2 * 8 + 2]).toBe(Math.round(0.5625 * 255)); // corner: ¾ × ¾
    expect(alpha[2 * 8 + 3]).toBe(Math.round(0.75 * 255)); // edge
    expect(alpha[3 * 8 + 3]).toBe(255);
    expect(alpha[3 * 8 + 6]).toBe(0);
  });

  it('keeps the area of a polygon clipped to the box, whatever its orientation', () => {
    const triangle = [-3, 1, 12, 4, 2, 15]; // reaches outside an 8 × 8 box
    for (const points of [triangle, [...triangle.slice(4), ...triangle.slice(2, 4), ...triangle.slice(0, 2)]]) {
      const buffer = new CoverageBuffer();
      buffer.reset(8, 8);
      buffer.addPolygon(clipToBox(points, 8, 8));
      const alpha = new Uint8Array(64);
      buffer.toAlpha(alpha);
      const inside = new Uint8Array(64);
      new CentreMarker().mark(points, 8, 8, inside);
      // Pixel centres well inside are fully covered and marked; the total area matches the marks.
      expect(alpha[4 * 8 + 4]).toBe(255);
      expect(inside[4 * 8 + 4]).toBe(1);
      const area = alpha.reduce((s, v) => s + v / 255, 0);
      expect(Math.abs(area - inside.reduce((s, v) => s + v, 0))).toBeLessThan(2);
    }
  });
});

describe('heatmap raster', () => {
  it('draws an untilted locator 3 m high as a circle of 5.41 m, green out to 2.31 m, red at the rim', () => {
    const image = render([at(0, 0)]);
    expect(image.width).toBe(60);
    expect([image.left, image.top]).toEqual([-10, -10]);
    // Along the row through the centre: covered pixels reach 5.41 m; pure green to 2.31 m.
    const row = Array.from({ length: 30 }, (_, i) => pixel(image, (i + 0.5) / 3, 0.1));
    const covered = row.filter((p) => p[3]! > 0).length;
    expect(Math.abs(covered / 3 - 5.41)).toBeLessThanOrEqual(1 / 3);
    const green = row.findIndex((p) => p[0]! > 2);
    expect(Math.abs(green / 3 - 2.31)).toBeLessThanOrEqual(1 / 3);
    expect(row[0]).toEqual([0, 255, 0, 255]);
    expect(row[11]).toEqual([expect.any(Number), 255, 0, 255]); // yellow band, 3.83 m
    expect(row[11]![0]).toBeGreaterThan(100);
    expect(row[15]!.slice(0, 3)).toEqual([255, expect.any(Number), 0]);
    expect(row[15]![1]).toBeLessThan(128);
    expect(pixel(image, 9.9, 9.9)).toEqual([0, 0, 0, 0]);
    expect(pixels(image).some(isMagenta)).toBe(false);
  });

  it('clips a locator by its own constraint only', () => {
    const square = [
      { x: -1, y: -1 },
      { x: 1, y: -1 },
      { x: 1, y: 1 },
      { x: -1, y: 1 },
    ];
    const image = render([at(-4, 0, { constraint: square }), at(4, 0)]);
    const alone = render([at(4, 0)]);
    expect(pixel(image, -4, 0)).toEqual([0, 255, 0, 255]);
    expect(pixel(image, -4, 1.5)[3]).toBe(0);
    expect(pixel(image, -2.5, 0)[3]).toBe(0);
    const right = (im: HeatmapImage) => pixels(im).filter((_, i) => i % 60 >= 30);
    expect(right(image)).toEqual(right(alone));
    expect(pixels(image).some(isMagenta)).toBe(false);
    expect(image.figures.atLeast1 * 400).toBeCloseTo(4 + alone.figures.atLeast1 * 400, 0);
  });

  it('shows overlaps greener than either locator alone', () => {
    const both = render([at(-2, 0), at(2, 0)]);
    const one = render([at(-2, 0)]);
    // 4 m from the first, 0 m from the second's rim side: yellow alone, less red together.
    const [r1, g1] = pixel(one, 1.9, 2.5);
    const [r2, g2] = pixel(both, 1.9, 2.5);
    expect(r1).toBeGreaterThan(60);
    expect(r2).toBeLessThan(r1!);
    expect(g2).toBeGreaterThanOrEqual(g1!);
    expect(pixels(both).some(isMagenta)).toBe(false);
  });

  it('gives the shares covered by one, two and three locators by pixel centres', () => {
    const { figures } = render([at(-2, 0), at(2, 0)]);
    expect(figures.atLeast1).toBeCloseTo(0.334, 2);
    expect(Math.abs(figures.atLeast1 / 0.334 - 1)).toBeLessThan(0.02);
    expect(Math.abs(figures.atLeast2 / 0.1233 - 1)).toBeLessThan(0.02);
    expect(figures.atLeast3).toBe(0);
  });

  it('skips locators that cannot be drawn and still draws the others', () => {
    const good = render([at(1, 1)]);
    const mixed = render([
      at(-3, 0, { position: { x: -3, y: 0, z: 0 } }),
      at(1, 1),
      at(3, 3, { angles: { yaw: 0, pitch: Number.NaN, roll: 0 } }),
    ]);
    expect(mixed.data).toEqual(good.data);
    expect(mixed.figures).toEqual(good.figures);
  });

  it('shows nothing for a floor without area', () => {
    const renderer = new HeatmapRenderer();
    expect(renderer.render({ ...FLOOR, width: 0 }, [at(0, 0)])).toBeUndefined();
    expect(renderer.render({ ...FLOOR, height: 0 }, [at(0, 0)])).toBeUndefined();
  });

  // Three locators' boxes cover less than the floor (cleared box by box), six more (cleared whole).
  it.each([3, 6])('reuses its surfaces without carrying anything over from the last drawing of %i locators', (n) => {
    const renderer = new HeatmapRenderer();
    renderer.render(FLOOR, [at(-2, 0), at(2, 0), at(0, 3), at(-6, -6), at(6, -6), at(-6, 6)].slice(0, n));
    const again = renderer.render(FLOOR, [at(5, 5)])!;
    expect(Array.from(again.data)).toEqual(Array.from(render([at(5, 5)]).data));
    expect(again.figures).toEqual(render([at(5, 5)]).figures);
  });

  // The document is changed in place between drawings; a reused renderer must see every change.
  const square = () => [{ x: -1, y: -1 }, { x: 1, y: -1 }, { x: 1, y: 1 }, { x: -1, y: 1 }];
  it.each<[string, (ls: LocatorPlacement[], floor: typeof FLOOR) => void]>([
    ['a locator moved', (ls) => { ls[0]!.position.x += 0.4; }],
    ['a locator raised and tilted', (ls) => { ls[1]!.position.z = 4; ls[1]!.angles.pitch = 20; }],
    ['a constraint vertex moved', (ls) => { ls[2]!.constraint![0]!.x = -2; }],
    ['a locator doubled', (ls) => { ls.push({ ...ls[0]!, position: { ...ls[0]!.position } }); }],
    ['the origin shifted by a fraction of a pixel', (_, floor) => { floor.origin.x += 0.1; }],
    ['a locator removed', (ls) => { ls.splice(1, 1); }],
    ['a locator added under the others', (ls) => { ls.unshift(at(0, -2)); }],
    ['a locator moved onto another', (ls) => { ls[2]!.position.x = -2.5; }],
    ['two overlapping locators drawn in the other order', (ls) => { ls.reverse(); }],
    ['two overlapping locators swapped in the list', (ls) => { [ls[0], ls[1]] = [ls[1]!, ls[0]!]; }],
    ['a locator moved where another was, which moved on', (ls) => { ls[0]!.position.x = 3; ls[1]!.position.y = 1; }],
    ['nothing', () => undefined],
  ])('draws the same as a fresh renderer after %s', (_, change) => {
    const floor = { ...FLOOR, origin: { ...FLOOR.origin } };
    // Enough others that an edit redraws only its own boxes.
    const others = [-7, -3.5, 0, 3.5, 7].flatMap((x) => [at(x, -7), at(x, 7)]);
    const locators = [at(-3, 0), at(3, 0), at(0, 3, { constraint: square() }), ...others];
    const renderer = new HeatmapRenderer();
    renderer.render(floor, locators);
    change(locators, floor);
    const again = renderer.render(floor, locators)!;
    const fresh = new HeatmapRenderer().render(floor, locators)!;
    expect(Array.from(again.data)).toEqual(Array.from(fresh.data));
    expect(again.figures).toEqual(fresh.figures);
  });

  it('is transparent on a floor without locators and places the image at the floor corner', () => {
    const image = render([], { width: 7, height: 5, origin: { x: 2, y: 1 } });
    expect([image.width, image.height, image.left, image.top]).toEqual([21, 15, -2, -1]);
    expect(image.data.every((v) => v === 0)).toBe(true);
    expect(image.figures).toEqual({ atLeast1: 0, atLeast2: 0, atLeast3: 0 });
  });
});
