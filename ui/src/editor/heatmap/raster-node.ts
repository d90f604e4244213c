// A raster image of a floor on the stage: one image node in a floor's heatmap group, showing an
// RGBA buffer at 3 pixels per metre through a canvas of its size, scaled to cover the floor. A
// buffer shown again with the boxes that changed puts only those onto the canvas.

import Konva from 'konva';
import type { Box } from './edit-boxes';

export interface RasterImage {
  /** Straight RGBA, `width` × `height` pixels. */
  data: Uint8ClampedArray;
  width: number;
  height: number;
  /** Floor position of the image's top-left corner, metres. */
  left: number;
  top: number;
  /** Where it differs from the image last shown from the same buffer; absent when anywhere. */
  changed?: readonly Box[];
}

export class RasterNode {
  private readonly canvas = document.createElement('canvas');
  private readonly context: CanvasRenderingContext2D;
  /** The buffer whose image the canvas shows. */
  private source: Uint8ClampedArray | undefined;
  private node: Konva.Image | undefined;
  private layer: Konva.Container | undefined;

  /** `name` names the node on the stage. */
  constructor(private readonly name: string) {
    const context = this.canvas.getContext('2d');
    if (!context) throw new Error('no 2D canvas context');
    this.context = context;
  }

  /** Shows the image in `layer` (replacing what this node showed before). */
  show(layer: Konva.Container, image: RasterImage): void {
    // The caller keeps its buffer while the extent stays; the canvas, which then holds the last
    // image, needs only what changed.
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
      this.node = new Konva.Image({ image: this.canvas, scaleX: 1 / 3, scaleY: 1 / 3, opacity: 0.5, listening: false, name: this.name });
      layer.add(this.node);
      this.layer = layer;
    }
    // The canvas stays the node's image; only the floor's corner may move.
    this.node.position({ x: image.left, y: image.top });
    layer.getLayer()?.batchDraw();
  }

  /**
   * Copies one box of the image to the canvas, through an image of the box's size: an image made
   * on the whole buffer may hold a copy of it (WebKit's does), and that copy costs more than the box.
   */
  private putBox(image: RasterImage, { x0, y0, x1, y1 }: Box): void {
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
