// Floors drawn as the editor draws them, into pictures: a floor of the report with its heatmap
// (whatever the switch says), fitted as if the window showed the whole floor; and the floor shown
// as the window shows it, at a multiple of its size, for the PNG export.
//
// The capture changes the stage's transform and the floor's screen-constant sizes only between
// two statements of one task: nothing is painted meanwhile, and everything is put back before the
// task ends.

import Konva from 'konva';
import type { Floor } from '../project/document';
import type { RgbaPicture } from '../host/report';
import { ConstraintShape } from '../editor/constraint-shape';
import type { FloorLayers, Project } from '../editor/project';
import { HeatmapView } from '../editor/heatmap/heatmap-view';
import { hasArea, isPlaced } from '../editor/heatmap/stage-heatmap';
import type { Figures } from './report-model';

/** The editor's background behind every floor. */
export const STAGE_BACKGROUND = '#111111';

const nextTask = (): Promise<void> => new Promise((resolve) => setTimeout(resolve, 0));

export interface FloorShot {
  picture: RgbaPicture;
  /** The floor's coverage figures; none for a floor without area. */
  figures: Figures | undefined;
}

function pixelsOf(canvas: HTMLCanvasElement, background?: string): RgbaPicture {
  let source = canvas;
  if (background) {
    // The window shows the stage over its background: the picture does too.
    source = document.createElement('canvas');
    source.width = canvas.width;
    source.height = canvas.height;
    const c = source.getContext('2d')!;
    c.fillStyle = background;
    c.fillRect(0, 0, source.width, source.height);
    c.drawImage(canvas, 0, 0);
  }
  const data = source.getContext('2d')!.getImageData(0, 0, source.width, source.height).data;
  return { width: source.width, height: source.height, rgba: new Uint8Array(data.buffer, data.byteOffset, data.byteLength) };
}

export class FloorCapture {
  /** A heatmap of its own: the one on the stage follows the switch and the floor shown. */
  private readonly heatmap = new HeatmapView();

  constructor(private readonly project: Project) {}

  /**
   * Draws `floor` with its heatmap, pictures, locators, dimensions and constraints, fitted into
   * `maxWidth` × `maxHeight` pixels. A floor never shown is drawn for the picture and forgotten
   * again afterwards.
   */
  async floor(floor: Floor, maxWidth: number, maxHeight: number): Promise<FloorShot | undefined> {
    const project = this.project;
    const drawnBefore = project.layers.has(floor.id);
    if (!drawnBefore) await project.drawFloorHidden(floor);
    const layers = project.layers.get(floor.id);
    // Decoded off the page thread where the engine can, so that the drawing below does not decode;
    // and in a task of its own, apart from the pictures' loading.
    for (const node of layers?.accessoryLayer.getChildren() ?? []) {
      const image = node instanceof Konva.Image ? node.image() : undefined;
      if (image instanceof HTMLImageElement) await image.decode().catch(() => undefined);
    }
    await nextTask();
    if (!layers || !hasArea(floor)) {
      if (!drawnBefore && project.floor !== floor) project.closeFloor(floor.id);
      return undefined;
    }
    const shown = project.floor === floor;
    const stage = project.stage;
    // The scale at which the window would show the whole floor.
    const scale = Math.min(stage.width() / floor.width, stage.height() / floor.height);
    const ratio = Math.min(maxWidth / (floor.width * scale), maxHeight / (floor.height * scale));
    const root: Konva.Node = shown ? stage : layers.layer;
    const saved = { scale: root.scale(), position: root.position() };
    const restoreScale = shown ? project.scale : layers.scale;
    const hidden = [...layers.heatmapLayer.getChildren(), layers.transformer].filter((n) => n.visible());
    const addedConstraints = layers.constraintLayer.getChildren().length === 0 ? this.addConstraints(floor, layers) : [];
    let canvas: HTMLCanvasElement;
    let figures: Figures | undefined;
    try {
      root.scale({ x: scale, y: scale });
      root.position({ x: floor.origin.x * scale, y: floor.origin.y * scale });
      project.scaleFloorLayers(layers, scale);
      for (const shape of layers.constraintLayer.getChildren()) if (shape instanceof ConstraintShape) shape.setStageScale(scale);
      for (const node of hidden) node.visible(false);
      const locators = floor.locators.filter(isPlaced);
      figures = locators.length ? this.heatmap.draw(layers.heatmapLayer, floor, locators) : { atLeast1: 0, atLeast2: 0, atLeast3: 0 };
      canvas = layers.layer.toCanvas({ x: 0, y: 0, width: floor.width * scale, height: floor.height * scale, pixelRatio: ratio });
    } finally {
      this.heatmap.clear();
      for (const node of hidden) node.visible(true);
      for (const shape of addedConstraints) shape.destroy();
      root.scale(saved.scale);
      root.position(saved.position);
      project.scaleFloorLayers(layers, restoreScale);
      for (const shape of layers.constraintLayer.getChildren()) if (shape instanceof ConstraintShape) shape.setStageScale(restoreScale);
      if (!drawnBefore && !shown) project.closeFloor(floor.id);
    }
    await nextTask();
    return { picture: pixelsOf(canvas), figures };
  }

  /** The constraint polygons the editor shows while the heatmap is on. */
  private addConstraints(floor: Floor, layers: FloorLayers): ConstraintShape[] {
    const shapes: ConstraintShape[] = [];
    for (const locator of floor.locators) {
      if (Array.isArray(locator.constraint) && locator.constraint.length >= 3 && locator.position) {
        const shape = new ConstraintShape(locator.id, locator.position, locator.constraint, this.project.gestures.constraintHandlers);
        layers.constraintLayer.add(shape);
        shapes.push(shape);
      }
    }
    return shapes;
  }

  /**
   * The floor shown as the window shows it, `ratio` times its size in pixels, over the stage's
   * background; with the heatmap and its constraint polygons whatever the switch says, or
   * without them when `heatmap` is false.
   */
  view(ratio: number, heatmap: boolean): RgbaPicture | undefined {
    const project = this.project;
    const layers = project.floor && project.layers.get(project.floor.id);
    if (!layers) return undefined;
    const floor = project.floor!;
    const hidden = [layers.transformer, ...(heatmap ? [] : [layers.heatmapLayer, layers.constraintLayer])].filter((n) => n.visible());
    // With the switch off the stage shows no heatmap: the picture gets one of its own.
    const own = heatmap && layers.heatmapLayer.getChildren().length === 0 && hasArea(floor);
    const addedConstraints = own && layers.constraintLayer.getChildren().length === 0 ? this.addConstraints(floor, layers) : [];
    let canvas: HTMLCanvasElement;
    try {
      for (const node of hidden) node.visible(false);
      for (const shape of addedConstraints) shape.setStageScale(project.scale);
      const locators = own ? floor.locators.filter(isPlaced) : [];
      if (locators.length) this.heatmap.draw(layers.heatmapLayer, floor, locators);
      const stage = project.stage;
      canvas = layers.layer.toCanvas({ x: 0, y: 0, width: stage.width(), height: stage.height(), pixelRatio: ratio });
    } finally {
      this.heatmap.clear();
      for (const shape of addedConstraints) shape.destroy();
      for (const node of hidden) node.visible(true);
    }
    return pixelsOf(canvas, STAGE_BACKGROUND);
  }
}
