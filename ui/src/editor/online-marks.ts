// The "online" marks: a small dot at the corner of each locator body whose MAC answered the
// Devices page lately. The dots live in a group of their own above the bodies (the bodies keep
// their parts) and keep their screen size at every zoom. A body being dragged hides its dot
// until it is dropped, so that a drag still redraws only the drag layer.

import Konva from 'konva';
import { macKey } from '../project/mac-key';
import type { Project } from './project';

/** Screen pixels: the dot's radius and its offset from the body's centre. */
const RADIUS = 4;
const OFFSET = 14;

export class OnlineMarks {
  private online: ReadonlySet<string> = new Set();
  private watched: Project | undefined;

  constructor(private readonly project: () => Project | undefined) {}

  setOnline(macs: ReadonlySet<string>): void {
    this.online = macs;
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
    if (!group && this.online.size === 0) return;
    if (!group) {
      group = new Konva.Group({ name: 'online-marks', listening: false });
      layers.layer.add(group);
      group.zIndex(layers.locatorLayer.zIndex() + 1);
    }
    group.destroyChildren();
    const k = 1 / project.scale; // metres per screen pixel
    for (const locator of floor.locators) {
      if (!this.online.has(macKey(locator.mac))) continue;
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
      const dot = project.stage.findOne(`#online-${event.target.id()}`);
      if (dot) dot.visible(false);
    });
    project.stage.on('dragend.online', () => this.redraw());
  }
}
