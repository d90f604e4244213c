// The accuracy views on the stage: the raster's image in a floor's heatmap group, in place of the
// coverage heatmap, with the figures and the legend for the status bar.

import type Konva from 'konva';
import type { AccuracySettings } from '../../project/accuracy-settings';
import type { AccuracyShares } from '../../shell/event-bus';
import type { LocatorPlacement } from '../heatmap/boundary';
import type { FloorExtent } from '../heatmap/heatmap';
import { RasterNode } from '../heatmap/raster-node';
import { AccuracyRaster, BAND_COLOURS, ERROR_BANDS, type AccuracyMode } from './accuracy-raster';
import type { PointErrors } from './model';

/** The legend: each band's upper end (none for the last) and its colour. */
export const LEGEND: AccuracyShares['bands'] = BAND_COLOURS.map((rgb, i) => ({
  upTo: ERROR_BANDS[i],
  colour: `rgb(${rgb.join(', ')})`,
}));

export class AccuracyView {
  private readonly node = new RasterNode('accuracy');
  private shown = false;

  constructor(private readonly raster = new AccuracyRaster()) {}

  /**
   * Draws the view of `floor` into `layer` and returns its figures; undefined when nothing is
   * shown (a floor without area).
   */
  draw(
    layer: Konva.Container,
    floor: FloorExtent,
    locators: readonly LocatorPlacement[],
    settings: AccuracySettings,
    mode: AccuracyMode,
  ): AccuracyShares | undefined {
    const image = this.raster.render(floor, locators, settings, mode);
    if (!image) {
      this.clear();
      return undefined;
    }
    this.node.show(layer, image);
    this.shown = true;
    return { view: mode, ...image.figures, bands: LEGEND };
  }

  /** The errors shown at a floor point; undefined off the floor or while nothing is shown. */
  errorsAt(x: number, y: number): PointErrors | undefined {
    return this.shown ? this.raster.errorsAt(x, y) : undefined;
  }

  intact(): boolean {
    return this.node.intact();
  }

  clear(): void {
    this.shown = false;
    this.node.clear();
  }
}
