// The heatmap on the stage: the renderer's image in a floor's heatmap group, scaled to cover the
// floor exactly.

import type Konva from 'konva';
import type { LocatorPlacement } from './boundary';
import { HeatmapRenderer, type CoverageFigures, type FloorExtent } from './heatmap';
import { CanvasRampPainter } from './ramp';
import { RasterNode } from './raster-node';

export class HeatmapView {
  private readonly node = new RasterNode('heatmap');

  /** By default the engine paints each locator's ramp, so the rims are anti-aliased as its canvas does it. */
  constructor(private readonly renderer = new HeatmapRenderer(new CanvasRampPainter().paint)) {}

  /**
   * Draws the heatmap of `floor` into `layer` (replacing what it showed before) and returns its
   * coverage figures; undefined when nothing is shown (a floor without area).
   */
  draw(layer: Konva.Container, floor: FloorExtent, locators: readonly LocatorPlacement[]): CoverageFigures | undefined {
    const image = this.renderer.render(floor, locators);
    if (!image) {
      this.clear();
      return undefined;
    }
    this.node.show(layer, image);
    return image.figures;
  }

  /** False when the image was taken off the stage by someone else (its floor's layers destroyed). */
  intact(): boolean {
    return this.node.intact();
  }

  /** Removes the image from its layer. */
  clear(): void {
    this.node.clear();
  }
}
