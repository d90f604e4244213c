// The arithmetic of an imported drawing's picture: how many pixels a page or drawing becomes at
// the resolution chosen, kept within the picture limit, and the metres each pixel spans.

import { MAX_PICTURE_PIXELS } from '../picture-data';

/** Points (1/72 inch) to metres. */
export const METRES_PER_POINT = 0.0254 / 72;

/**
 * The ratio of a drawing scale typed as "1:100", "1 : 50", "1/200" or "100": how many lengths in
 * the building one length on paper stands for. Undefined for anything else.
 */
export function parseDrawingScale(input: string): number | undefined {
  const match = /^\s*(?:(\d+(?:[.,]\d+)?)\s*[:/]\s*)?(\d+(?:[.,]\d+)?)\s*$/.exec(input);
  if (!match) return undefined;
  const paper = match[1] === undefined ? 1 : Number(match[1].replace(',', '.'));
  const real = Number(match[2]!.replace(',', '.'));
  const ratio = real / paper;
  return Number.isFinite(ratio) && ratio > 0 ? ratio : undefined;
}

export type Resolution = { dpi: number } | { pixelWidth: number };

export interface RenderSize {
  /** Pixels per point (PDF) or per drawing unit (DXF). */
  scale: number;
  width: number;
  height: number;
  /** True when the resolution asked for would pass the pixel limit and a smaller one was taken. */
  reduced: boolean;
}

/**
 * The picture size of something `width` × `height` units large drawn at `scale` pixels a unit,
 * lowered to the largest scale whose picture stays within the pixel limit.
 */
export function fitScale(width: number, height: number, scale: number, limit = MAX_PICTURE_PIXELS): RenderSize {
  const size = (s: number) => ({ width: Math.max(1, Math.round(width * s)), height: Math.max(1, Math.round(height * s)) });
  let fitted = size(scale);
  if (fitted.width * fitted.height <= limit) return { scale, ...fitted, reduced: false };
  let s = scale * Math.sqrt(limit / (fitted.width * fitted.height));
  fitted = size(s);
  // Rounding can overshoot by a row or a column: step down until it fits.
  while (fitted.width * fitted.height > limit) {
    s *= 0.9999;
    fitted = size(s);
  }
  return { scale: s, ...fitted, reduced: true };
}

/** The picture size of a PDF page of `width` × `height` points at a resolution. */
export function pageRenderSize(width: number, height: number, resolution: Resolution, limit = MAX_PICTURE_PIXELS): RenderSize {
  const scale = 'dpi' in resolution ? resolution.dpi / 72 : resolution.pixelWidth / width;
  return fitScale(width, height, scale, limit);
}

/** Metres a pixel spans on a page drawn at `scale` pixels a point, for a drawing scale of 1:`ratio`. */
export function pageMetresPerPixel(scale: number, ratio: number): number {
  return (ratio * METRES_PER_POINT) / scale;
}

/** Metres of one drawing unit by the DXF header's `$INSUNITS` code; undefined when unitless or unknown. */
export const DXF_UNIT_METRES: Readonly<Record<number, number>> = {
  1: 0.0254, // inches
  2: 0.3048, // feet
  3: 1609.344, // miles
  4: 0.001, // millimetres
  5: 0.01, // centimetres
  6: 1, // metres
  7: 1000, // kilometres
  8: 0.0254e-6, // microinches
  9: 0.0254e-3, // mils
  10: 0.9144, // yards
  11: 1e-10, // ångströms
  12: 1e-9, // nanometres
  13: 1e-6, // microns
  14: 0.1, // decimetres
  15: 10, // decametres
  16: 100, // hectometres
};
