import { describe, expect, it } from 'vitest';
import { AccuracyRaster, bandOf, BAND_COLOURS, type AccuracyImage, type AccuracyMode } from '../../../src/editor/accuracy/accuracy-raster';
import { pointErrors } from '../../../src/editor/accuracy/model';
import type { LocatorPlacement } from '../../../src/editor/heatmap/boundary';
import { DEFAULT_ACCURACY_SETTINGS, type AccuracySettings } from '../../../src/project/accuracy-settings';

const FLOOR = { width: 20, height: 14, origin: { x: 10, y: 7 } };
const SETTINGS = DEFAULT_ACCURACY_SETTINGS;

function at(x: number, y: number, z = 3, extra: Partial<LocatorPlacement> = {}): LocatorPlacement {
  return { model: 'KR120-S', position: { x, y, z }, angles: { yaw: 0, pitch: 0, roll: 0 }, ...extra };
}

const scene = (): LocatorPlacement[] => [
  at(-3, -2),
  at(2, -1, 2.6),
  at(0, 3, 3.5, { constraint: [{ x: -4, y: -4 }, { x: 4, y: -4 }, { x: 0, y: 1 }] }),
  at(5, 2, 3, { angles: { yaw: 30, pitch: 20, roll: 0 } }),
];

/** Every pixel centre of the floor, floor metres. */
function centres(image: AccuracyImage): Array<{ x: number; y: number; p: number }> {
  const out = [];
  for (let row = 0; row < image.height; row++) {
    for (let col = 0; col < image.width; col++) {
      out.push({ x: image.left + (col + 0.5) / 3, y: image.top + (row + 0.5) / 3, p: row * image.width + col });
    }
  }
  return out;
}

function snapshot(raster: AccuracyRaster, image: AccuracyImage) {
  return { data: image.data.slice(), figures: image.figures, values: centres(image).map(({ x, y }) => raster.errorsAt(x, y)) };
}

function fresh(locators: LocatorPlacement[], settings: AccuracySettings = SETTINGS, mode: AccuracyMode = 'accuracy') {
  const raster = new AccuracyRaster();
  return snapshot(raster, raster.render(FLOOR, locators, settings, mode)!);
}

describe('accuracy raster', () => {
  it('gives each pixel the model of the locators that cover it on the heatmap', () => {
    // One locator 3 m high over the pixel centre (0.5/3, 0.5/3): the worked case at that pixel.
    const raster = new AccuracyRaster();
    const c = 0.5 / 3;
    raster.render(FLOOR, [at(c, c)], SETTINGS, 'accuracy');
    expect(raster.errorsAt(c, c)!.error).toBeCloseTo(Math.SQRT2 * ((3 * Math.PI) / 180) * 1.8, 6);
    expect(raster.errorsAt(c, c)!.singleFailure).toBeNull();
    // Outside its 5.41 m boundary it contributes nothing.
    expect(raster.errorsAt(c + 6, c)).toEqual({ error: null, singleFailure: null });

    // The constraint of the third locator keeps it out of (−1, 5.5), which the others do not reach.
    const locators = scene().slice(0, 3);
    raster.render(FLOOR, locators, SETTINGS, 'accuracy');
    expect(raster.errorsAt(-1 + c, 5.5 + c)).toEqual({ error: null, singleFailure: null });
    // Where the first two overlap (and the third's constraint holds), three contribute.
    const x = -1 / 3 + c;
    const y = -1 / 3 + c;
    const expected = pointErrors(locators.map((l) => l.position), x, y, 1.2, 3);
    expect(raster.errorsAt(x, y)!.error).toBeCloseTo(expected.error!, 5);
    expect(raster.errorsAt(x, y)!.singleFailure).toBeCloseTo(expected.singleFailure!, 5);
  });

  it('shares are the pixels within the target, and the colours follow the bands', () => {
    const raster = new AccuracyRaster();
    for (const mode of ['accuracy', 'single-failure'] as const) {
      const image = raster.render(FLOOR, scene(), SETTINGS, mode)!;
      const values = centres(image).map(({ x, y }) => raster.errorsAt(x, y)!);
      const share = (pick: (v: (typeof values)[number]) => number | null) =>
        values.filter((v) => pick(v) !== null && pick(v)! <= SETTINGS.target).length / values.length;
      expect(image.figures.withinTarget).toBe(share((v) => v.error));
      expect(image.figures.withinTargetSingleFailure).toBe(share((v) => v.singleFailure));
      expect(image.figures.withinTarget).toBeGreaterThan(image.figures.withinTargetSingleFailure);
      for (const [i, v] of values.entries()) {
        const shown = mode === 'accuracy' ? v.error : v.singleFailure;
        const rgba = Array.from(image.data.subarray(4 * i, 4 * i + 4));
        expect(rgba).toEqual(shown === null ? [0, 0, 0, 0] : [...BAND_COLOURS[bandOf(shown)]!, 255]);
      }
    }
  });

  it.each([
    ['one locator moved', (l: LocatorPlacement[]) => (l[1]!.position.x += 0.1)],
    ['one moved far', (l: LocatorPlacement[]) => (l[0]!.position = { x: 7, y: 4, z: 3 })],
    ['one removed', (l: LocatorPlacement[]) => l.splice(2, 1)],
    ['one added', (l: LocatorPlacement[]) => l.push(at(-6, 4))],
    ['a constraint vertex moved', (l: LocatorPlacement[]) => (l[2]!.constraint![2]!.y = 3)],
    ['a duplicate added and one moved', (l: LocatorPlacement[]) => { l.push(at(-3, -2)); l[3]!.position.y -= 1; }],
  ])('after an edit (%s) equals a fresh render', (_, edit) => {
    const raster = new AccuracyRaster();
    const locators = scene();
    raster.render(FLOOR, locators, SETTINGS, 'single-failure');
    edit(locators);
    const image = raster.render(FLOOR, locators, SETTINGS, 'single-failure')!;
    expect(snapshot(raster, image)).toEqual(fresh(locators, SETTINGS, 'single-failure'));
  });

  it('scales every value with the angle error, and recomputes for a new tag height', () => {
    const raster = new AccuracyRaster();
    const locators = scene();
    const before = snapshot(raster, raster.render(FLOOR, locators, SETTINGS, 'accuracy')!);
    const doubled = snapshot(raster, raster.render(FLOOR, locators, { ...SETTINGS, angleError: 6 }, 'accuracy')!);
    let compared = 0;
    before.values.forEach((v, i) => {
      const w = doubled.values[i]!;
      if (v!.error === null) expect(w!.error).toBeNull();
      else expect(w!.error! / v!.error).toBeCloseTo(2, 6), compared++;
      if (v!.singleFailure !== null) expect(w!.singleFailure! / v!.singleFailure).toBeCloseTo(2, 6);
    });
    expect(compared).toBeGreaterThan(1000);
    expect(doubled.figures.withinTarget).toBeLessThan(before.figures.withinTarget);
    expect(doubled).toEqual(fresh(locators, { ...SETTINGS, angleError: 6 }));
    const lower = { ...SETTINGS, tagHeight: 0.5, target: 0.6 };
    expect(snapshot(raster, raster.render(FLOOR, locators, lower, 'accuracy')!)).toEqual(fresh(locators, lower));
  });
});
