// The drawing groups of one floor, bottom to top: pictures, grid and axes, heatmap, constraint
// polygons, locators, dimensions, the transformer and the selection band. Also what keeps the
// picture nodes: they decode in any order but stack in the order of the floor's list.

import Konva from 'konva';
import type { Floor, Picture, PlanePoint } from '../project/document';
import { ConstraintShape, type ConstraintHandlers } from './constraint-shape';
import type { EditorStage, FloorLayers } from './editor-stage';
import { buildAxes, buildGrid } from './grid';
import { FloorSelection } from './selection';
import { PIXELS_PER_METRE_AT_100 } from './viewport';

/** A floor's empty groups with its grid and axes, its selection, at 100 % and not yet placed. */
export function createFloorLayers(stage: EditorStage, floor: Floor): FloorLayers {
  const layer = new Konva.Layer({ id: `floor-${floor.id}` });
  const group = (name: string): Konva.Group => new Konva.Group({ name });
  const accessoryLayer = group('accessory-layer');
  const helperLayer = new Konva.Group({ name: 'helper-layer', listening: false });
  const heatmapLayer = new Konva.Group({ name: 'heatmap-layer', listening: false });
  const constraintLayer = group('constraint-layer');
  const locatorLayer = group('locator-layer');
  const dimensionLayer = group('dimension-layer');
  helperLayer.add(buildGrid(floor), buildAxes(floor));
  const transformer = new Konva.Transformer({
    anchorStroke: 'skyblue',
    borderStroke: 'skyblue',
    anchorCornerRadius: 50,
    rotateEnabled: false,
    resizeEnabled: false,
    borderEnabled: false,
  });
  const band = new Konva.Rect({ name: 'selection-band', fill: '#8cb1eb66', stroke: 'skyblue', visible: false, listening: false });
  layer.add(accessoryLayer, helperLayer, heatmapLayer, constraintLayer, locatorLayer, dimensionLayer, transformer, band);
  const layers = { layer, accessoryLayer, helperLayer, heatmapLayer, constraintLayer, locatorLayer, dimensionLayer, transformer, band,
    scale: PIXELS_PER_METRE_AT_100, position: { x: 0, y: 0 } } as FloorLayers;
  layers.selection = new FloorSelection(stage, floor, layers);
  layers.select = (nodes) => layers.selection.select(nodes);
  layers.unselectAll = () => layers.selection.unselectAll();
  layers.removeTransformer = () => layers.selection.detach();
  return layers;
}

/** Draws the grid and the axes of a floor again after its size or origin changed. */
export function redrawGridAndAxes(layers: FloorLayers, floor: Floor): void {
  layers.helperLayer.destroyChildren();
  layers.helperLayer.add(buildGrid(floor), buildAxes(floor));
}

/** Stacks the picture nodes in the order of the floor's list. */
export function sortPictureNodes(floor: Floor, layers: FloorLayers): void {
  const order = new Map(floor.images.map((p, i) => [p.id, i]));
  const nodes = [...layers.accessoryLayer.getChildren()].sort((a, b) => (order.get(a.id()) ?? 0) - (order.get(b.id()) ?? 0));
  nodes.forEach((node, i) => node.zIndex(i));
}

/** Sets a picture node from the picture's place, size and lock. */
export function followPicture(node: Konva.Image, picture: Picture): void {
  node.setAttrs({
    image: node.image(),
    x: picture.x, y: picture.y, rotation: picture.rotation ?? 0,
    width: picture.width, height: picture.height, scaleX: picture.scaleX ?? 1, scaleY: picture.scaleY ?? 1,
    draggable: picture.locked !== true,
  });
}

/** Draws the polygon of each locator of the floor constrained to three vertices or more. */
export function drawConstraintShapes(layers: FloorLayers, floor: Floor, scale: number, handlers: ConstraintHandlers): void {
  for (const locator of floor.locators) {
    if (Array.isArray(locator.constraint) && locator.constraint.length >= 3 && locator.position) {
      const shape = new ConstraintShape(locator.id, locator.position, locator.constraint, handlers);
      shape.setStageScale(scale);
      layers.constraintLayer.add(shape);
    }
  }
}

/** Gives a polygon the handles and the outline of these vertices. */
export function followConstraint(shape: ConstraintShape, vertices: readonly PlanePoint[]): void {
  while (shape.handles.length > vertices.length) shape.removeVertex(shape.handles.length - 1);
  vertices.forEach((v, i) => {
    if (i < shape.handles.length) shape.setVertex(i, v);
    else shape.insertVertex(i, v);
  });
}
