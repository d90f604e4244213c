// The heatmap on the stage: one image node in a floor's heatmap group, showing the renderer's
// image through a canvas of the floor's raster size, scaled to cover the floor exactly.

import Konva from 'konva';
import type { LocatorPlacement } from './boundary';
import { HeatmapRenderer, type CoverageFigures, type FloorExtent } from './heatmap';
import { CanvasRampPainter } from './ramp';

export class HeatmapView {
  // The engine paints each locator's ramp, so the rims are anti-aliased as its canvas does it.
  private readonly renderer = new HeatmapRenderer(new CanvasRampPainter().paint);
  private readonly canvas = document.createElement('canvas');
  private readonly context: CanvasRenderingContext2D;
  private imageData: ImageData | undefined;
  private node: Konva.Image | undefined;
  private layer: Konva.Container | undefined;

  constructor() {
    const context = this.canvas.getContext('2d');
    if (!context) throw new Error('no 2D canvas context');
    this.context = context;
  }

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
    // The renderer keeps its output buffer while the extent stays, so the wrapper can stay too, and
    // the canvas, which then holds the renderer's last image, needs only what changed.
    if (this.imageData?.data === image.data && image.changed) {
      for (const { x0, y0, x1, y1 } of image.changed) this.context.putImageData(this.imageData, 0, 0, x0, y0, x1 - x0, y1 - y0);
    } else {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.imageData = new ImageData(image.data as Uint8ClampedArray<ArrayBuffer>, image.width, image.height);
      this.context.putImageData(this.imageData, 0, 0);
    }

    if (this.layer !== layer) this.clear();
    const attrs = {
      image: this.canvas,
      x: image.left,
      y: image.top,
      scaleX: 1 / 3,
      scaleY: 1 / 3,
      opacity: 0.5,
      listening: false,
    };
    if (this.node) {
      this.node.setAttrs(attrs);
    } else {
      this.node = new Konva.Image({ ...attrs, name: 'heatmap' });
      layer.add(this.node);
      this.layer = layer;
    }
    layer.getLayer()?.batchDraw();
    return image.figures;
  }

  /** False when the image was taken off the stage by someone else (its floor's layers destroyed). */
  intact(): boolean {
    return !this.node || this.node.getParent() === this.layer;
  }

  /** Removes the image from its layer. */
  clear(): void {
    if (!this.node) return;
    const layer = this.layer;
    this.node.destroy();
    this.node = undefined;
    this.layer = undefined;
    layer?.getLayer()?.batchDraw();
  }
}
