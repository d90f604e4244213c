// The heatmap on the stage: one image node in a floor's heatmap group, showing the renderer's
// image through a canvas of the floor's raster size, scaled to cover the floor exactly.

import Konva from 'konva';
import type { LocatorPlacement } from './boundary';
import type { Box } from './edit-boxes';
import { HeatmapRenderer, type CoverageFigures, type FloorExtent, type HeatmapImage } from './heatmap';
import { CanvasRampPainter } from './ramp';

export class HeatmapView {
  private readonly canvas = document.createElement('canvas');
  private readonly context: CanvasRenderingContext2D;
  /** The renderer's buffer whose image the canvas shows. */
  private source: Uint8ClampedArray | undefined;
  private node: Konva.Image | undefined;
  private layer: Konva.Container | undefined;

  /** By default the engine paints each locator's ramp, so the rims are anti-aliased as its canvas does it. */
  constructor(private readonly renderer = new HeatmapRenderer(new CanvasRampPainter().paint)) {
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
    // The renderer keeps its output buffer while the extent stays; the canvas, which then holds
    // the renderer's last image, needs only what changed.
    if (this.source === image.data && image.changed) {
      for (const box of image.changed) this.putBox(image, box);
    } else {
      this.canvas.width = image.width;
      this.canvas.height = image.height;
      this.context.putImageData(new ImageData(image.data as Uint8ClampedArray<ArrayBuffer>, image.width, image.height), 0, 0);
      this.source = image.data;
    }

    if (this.layer !== layer) this.clear();
    if (!this.node) {
      this.node = new Konva.Image({ image: this.canvas, scaleX: 1 / 3, scaleY: 1 / 3, opacity: 0.5, listening: false, name: 'heatmap' });
      layer.add(this.node);
      this.layer = layer;
    }
    // The canvas stays the node's image; only the floor's corner may move.
    this.node.position({ x: image.left, y: image.top });
    layer.getLayer()?.batchDraw();
    return image.figures;
  }

  /**
   * Copies one box of the image to the canvas, through an image of the box's size: an image made
   * on the renderer's buffer may hold a copy of it (WebKit's does), and the copy of the whole
   * buffer costs more than the box.
   */
  private putBox(image: HeatmapImage, { x0, y0, x1, y1 }: Box): void {
    const rowBytes = 4 * (x1 - x0);
    const patch = new ImageData(x1 - x0, y1 - y0);
    for (let y = y0; y < y1; y++) {
      const from = 4 * (y * image.width + x0);
      patch.data.set(image.data.subarray(from, from + rowBytes), (y - y0) * rowBytes);
    }
    this.context.putImageData(patch, x0, y0);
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
