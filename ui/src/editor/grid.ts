// The grid and the axes of a floor. The grid is one shape that strokes only the whole-metre lines
// in view, so that a 2,000 m floor costs no more to draw than a small one.

import Konva from 'konva';
import type { Floor } from '../project/document';
import { isMajorGridLine, visibleGridIndices } from './geometry';
import { visibleFloorRect } from './viewport';

const MAJOR = '#3672B8';
const MINOR = '#3672B888';
const LINE_WIDTH = 0.01;

function strokeLines(context: CanvasRenderingContext2D, floor: Floor, major: boolean, view: ReturnType<typeof visibleFloorRect>): void {
  const ox = floor.origin.x;
  const oy = floor.origin.y;
  const [i0, i1] = visibleGridIndices(floor.width, ox, view.x1, view.x2);
  const [j0, j1] = visibleGridIndices(floor.height, oy, view.y1, view.y2);
  // Lines run only across the part in view: a long path outside it costs the rasteriser too.
  const top = Math.max(-oy, view.y1);
  const bottom = Math.min(floor.height - oy, view.y2);
  const left = Math.max(-ox, view.x1);
  const right = Math.min(floor.width - ox, view.x2);
  context.beginPath();
  for (let i = i0; i <= i1; i++) {
    if (isMajorGridLine(i) !== major) continue;
    context.moveTo(i - ox, top);
    context.lineTo(i - ox, bottom);
  }
  for (let j = j0; j <= j1; j++) {
    if (isMajorGridLine(j) !== major) continue;
    context.moveTo(left, j - oy);
    context.lineTo(right, j - oy);
  }
  context.strokeStyle = major ? MAJOR : MINOR;
  context.lineWidth = LINE_WIDTH;
  context.stroke();
}

/** The grid group ("grid"): one line per whole metre across the floor, every fifth opaque. */
export function buildGrid(floor: Floor): Konva.Group {
  const group = new Konva.Group({ name: 'grid', listening: false });
  const lines = new Konva.Shape({
    name: 'grid-lines',
    listening: false,
    perfectDrawEnabled: false,
    sceneFunc: (konvaContext, shape) => {
      const stage = shape.getStage();
      if (!(floor.width >= 0) || !(floor.height >= 0)) return;
      // Off the stage (a floor drawn for a report), the whole floor is in view.
      const view = stage
        ? visibleFloorRect(stage.scaleX(), stage.position(), stage.size())
        : { x1: -floor.origin.x, y1: -floor.origin.y, x2: floor.width - floor.origin.x, y2: floor.height - floor.origin.y };
      const context = konvaContext._context;
      strokeLines(context, floor, false, view);
      strokeLines(context, floor, true, view);
    },
  });
  group.add(lines);
  return group;
}

/** The axes group ("axes"): red x to the right edge, green y to the bottom edge, 0.3 m past them. */
export function buildAxes(floor: Floor): Konva.Group {
  const group = new Konva.Group({ name: 'axes', listening: false });
  const style = { strokeWidth: LINE_WIDTH, pointerLength: 0.3, pointerWidth: 0.3, listening: false };
  group.add(
    new Konva.Arrow({ name: 'x-axis', points: [0, 0, floor.width - floor.origin.x + 0.3, 0], stroke: 'red', fill: 'red', ...style }),
    new Konva.Arrow({ name: 'y-axis', points: [0, 0, 0, floor.height - floor.origin.y + 0.3], stroke: 'green', fill: 'green', ...style }),
  );
  return group;
}
