// The plan's check by the accuracy view's own raster of the floor.

import { AccuracyRaster } from '../accuracy/accuracy-raster';
import { PIXELS_PER_METRE, type LocatorPlacement } from '../heatmap/boundary';
import { CentreMarker } from '../heatmap/raster';
import type { AccuracyPlanRequest } from './accuracy-search';

/**
 * The share of the area's pixels within the target by the accuracy view's raster of the floor:
 * one raster and one mask of the area for a request, whose buffers every check reuses.
 */
export class ViewCheck {
  private readonly raster = new AccuracyRaster();
  private marks: Uint8Array | undefined;

  constructor(private readonly request: AccuracyPlanRequest) {}

  share(locators: readonly LocatorPlacement[]): number {
    const { accuracy: t, area } = this.request;
    const { raster } = this;
    const mode = t.singleFailure ? 'single-failure' : 'accuracy';
    const image = raster.render(t.floor, locators, { tagHeight: t.tagHeight, angleError: t.angleError, target: t.error }, mode);
    if (!image) return 0;
    if (!this.marks) {
      const polygon = Float64Array.from(area.flatMap((p) => [PIXELS_PER_METRE * (p.x - image.left), PIXELS_PER_METRE * (p.y - image.top)]));
      this.marks = new Uint8Array(image.width * image.height);
      new CentreMarker().mark(polygon, image.width, image.height, this.marks);
    }
    const { marks } = this;
    let inArea = 0;
    let within = 0;
    for (let p = 0; p < marks.length; p++) {
      if (!marks[p]) continue;
      inArea++;
      const x = image.left + ((p % image.width) + 0.5) / PIXELS_PER_METRE;
      const y = image.top + (Math.floor(p / image.width) + 0.5) / PIXELS_PER_METRE;
      const errors = raster.errorsAt(x, y)!;
      const e = t.singleFailure ? errors.singleFailure : errors.error;
      if (e !== null && e <= t.error) within++;
    }
    return inArea === 0 ? 0 : within / inArea;
  }
}

/** The share of the area's pixels within the target by the accuracy view's raster of the floor. */
export function viewShare(request: AccuracyPlanRequest, locators: readonly LocatorPlacement[]): number {
  return new ViewCheck(request).share(locators);
}
