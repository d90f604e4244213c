// The "online" marks: a small dot at the corner of each locator body whose MAC answered the
// Devices page lately, and a larger red cross in a ring where a locator heard before has gone
// silent (it must stand out on the heatmap). The marks live in a group of their own above the
// bodies (the bodies keep their parts) and keep their screen size at every zoom. A body being
// dragged hides its mark until it is dropped, so that a drag still redraws only the drag layer.

import Konva from 'konva';
import { macKey } from '../project/mac-key';
import type { Project } from './project';

/** Screen pixels: the dot's radius and its offset from the body's centre. */
const RADIUS = 4;
const OFFLINE_RADIUS = 7;
const OFFSET = 14;

export class OnlineMarks {
  private online: ReadonlySet<string> = new Set();
  private offline: ReadonlySet<string> = new Set();
  private watched: Project | undefined;

  constructor(private readonly project: () => Project | undefined) {}

  setOnline(online: ReadonlySet<string>, offline: ReadonlySet<string> = new Set()): void {
    this.online = online;
    this.offline = offline;
    this.redraw();
  }

  /** Draws the dots of the floor shown again (after a change of the plan, the floor or the zoom). */
  redraw(): void {
    const project = this.project();
    if (!project) return;
    this.watch(project);
    const floor = project.floor;
    const layers = floor && project.layers.get(floor.id);
    if (!floor || !layers) return;
    let group = layers.layer.findOne<Konva.Group>('.online-marks');
    if (!group && this.online.size === 0 && this.offline.size === 0) return;
    if (!group) {
      group = new Konva.Group({ name: 'online-marks', listening: false });
      layers.layer.add(group);
      group.zIndex(layers.locatorLayer.zIndex() + 1);
    }
    group.destroyChildren();
    const k = 1 / project.scale; // metres per screen pixel
    for (const locator of floor.locators) {
      const key = macKey(locator.mac);
      if (this.offline.has(key)) {
        group.add(offlineMark(locator.id, locator.position.x + OFFSET * k, locator.position.y - OFFSET * k, k));
        continue;
      }
      if (!this.online.has(key)) continue;
      group.add(
        new Konva.Circle({
          id: `online-${locator.id}`,
          x: locator.position.x + OFFSET * k,
          y: locator.position.y - OFFSET * k,
          radius: RADIUS * k,
          fill: '#2ecc71',
          stroke: '#111',
          strokeWidth: k,
        }),
      );
    }
    layers.layer.batchDraw();
  }

  private watch(project: Project): void {
    if (this.watched === project) return;
    this.watched = project;
    project.stage.on('dragstart.online', (event) => {
      for (const prefix of ['online', 'offline']) project.stage.findOne(`#${prefix}-${event.target.id()}`)?.visible(false);
    });
    project.stage.on('dragend.online', () => this.redraw());
  }
}

/** A red ring with a white cross, `k` metres per screen pixel. */
function offlineMark(id: string, x: number, y: number, k: number): Konva.Group {
  const r = OFFLINE_RADIUS * k;
  const arm = r * 0.5;
  const mark = new Konva.Group({ id: `offline-${id}`, x, y });
  mark.add(new Konva.Circle({ radius: r, fill: '#e74c3c', stroke: '#fff', strokeWidth: 1.5 * k }));
  for (const [dx, dy] of [[1, 1], [1, -1]] as const) {
    mark.add(new Konva.Line({ points: [-arm * dx, -arm * dy, arm * dx, arm * dy], stroke: '#fff', strokeWidth: 2 * k, lineCap: 'round' }));
  }
  return mark;
}
