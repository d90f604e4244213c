// What draws a floor's elements into its groups: locator bodies, pictures (decoded first) and
// dimensions, each with its gestures attached.

import Konva from 'konva';
import type { Dimension, Floor, Locator, Picture } from '../project/document';
import { ensureElementLists } from '../project/document-edits';
import { DimensionShape } from './dimension-shape';
import type { FloorLayers } from './editor-stage';
import type { ElementGestures } from './element-gestures';
import { sortPictureNodes } from './floor-layers';
import { LocatorShape, type LocatorBitmaps, type LocatorTemplates } from './locator-shape';
import { fillPictureGeometry } from './picture-data';
import { decodePicture } from './picture-shape';
import { screenConstant } from './viewport';

/** What drawing needs of the project: the floors drawn, the gestures, the locator bodies' caches. */
export interface ElementDrawing {
  readonly layers: ReadonlyMap<string, FloorLayers>;
  readonly gestures: ElementGestures;
  readonly templates: LocatorTemplates;
  readonly bitmaps: LocatorBitmaps;
  scaleOf(floorId: string): number;
}

export async function drawFloorElements(project: ElementDrawing, floor: Floor, layers: FloorLayers): Promise<void> {
  ensureElementLists(floor);
  floor.locators.forEach((locator, index) => drawLocator(project, layers, floor.id, index, locator, false));
  const drawn = floor.images.map((picture, index) => drawPicture(project, layers, floor, picture, index));
  floor.dimensions.forEach((dimension) => drawDimension(project, layers, floor.id, dimension));
  await Promise.all(drawn);
}

/** Draws a locator's body; `scaleNow` gives it the floor's screen-constant size at once. */
export function drawLocator(project: ElementDrawing, layers: FloorLayers, floorId: string, index: number, locator: Locator, scaleNow: boolean): LocatorShape | undefined {
  if (!locator || typeof locator !== 'object' || !locator.position || !locator.angles) return undefined;
  const body = new LocatorShape(locator, project.templates, project.bitmaps);
  if (scaleNow) {
    const k = screenConstant(project.scaleOf(floorId));
    body.scale({ x: k, y: k });
  }
  project.gestures.attachLocator(body, floorId, index);
  layers.locatorLayer.add(body);
  return body;
}

/** Draws a picture; one that does not decode is left undrawn (and stays in the document). */
export async function drawPicture(project: ElementDrawing, layers: FloorLayers, floor: Floor, picture: Picture, index: number): Promise<Konva.Image | undefined> {
  try {
    return await decodeAndDrawPicture(project, layers, floor, picture, index);
  } catch (e) {
    console.warn(`picture ${String(picture?.id)} is not drawn:`, e instanceof Error ? e.message : e);
    return undefined;
  }
}

/** As `drawPicture`, but throws when the picture does not decode. */
export async function decodeAndDrawPicture(project: ElementDrawing, layers: FloorLayers, floor: Floor, picture: Picture, index: number): Promise<Konva.Image | undefined> {
  if (!picture || typeof picture !== 'object') return undefined;
  const element = await decodePicture(picture.dataUrl);
  if (!project.layers.has(floor.id) || !floor.images.includes(picture)) return undefined;
  const geometry = fillPictureGeometry(picture, { width: element.naturalWidth, height: element.naturalHeight });
  const node = new Konva.Image({ image: element, id: picture.id, name: 'editable', ...geometry, x: picture.x, y: picture.y, draggable: picture.locked !== true });
  node.setAttr('editType', 'image');
  project.gestures.attachPicture(node, floor.id, index);
  layers.accessoryLayer.add(node);
  // Pictures decode in any order: keep the node order equal to the list order.
  sortPictureNodes(floor, layers);
  return node;
}

export function drawDimension(project: ElementDrawing, layers: FloorLayers, floorId: string, dimension: Dimension): DimensionShape | undefined {
  if (!dimension || typeof dimension !== 'object') return undefined;
  const shape = new DimensionShape(dimension, floorId, project.gestures.dimensionHandlers);
  shape.setStageScale(project.scaleOf(floorId));
  layers.dimensionLayer.add(shape);
  return shape;
}
