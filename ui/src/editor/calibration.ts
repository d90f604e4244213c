// Scale calibration of a picture: the user clicks two points on it and types the real distance
// between them; both scales of the picture are multiplied by typed ÷ measured, about its top-left
// corner, as one history item. While picking, clicks neither select nor drag, a line follows the
// pointer after the first point, and Escape or a right-click cancels.

import Konva from 'konva';
import { showFormDialog } from '../components/dialogs';
import { label } from '../shell/dom';
import { calibrationFactor, parseDistance } from './geometry';
import type { EditorStage } from './editor-stage';
import type { PointerMode } from './pointer-modes';
import { screenConstant, type Point } from './viewport';

export class Calibration {
  /** Picking two points: clicks pick, the line follows the pointer, a right-click cancels. */
  private readonly mode: PointerMode = {
    press: (event) => {
      if (event.evt.button === 0) this.project.container.focus({ preventScroll: true });
    },
    move: () => this.follow(),
    click: (event) => {
      if (event.evt.button !== 0) return;
      if (this.project.floor) this.project.env.bus.emit('STAGE_IN');
      this.pick();
    },
    contextMenu: (event) => {
      event.evt.preventDefault();
      this.cancel();
    },
    exit: () => this.cancel(),
  };
  private picture: Konva.Image | undefined;
  private first: Point | undefined;
  private line: Konva.Line | undefined;
  private wasDraggable = false;

  constructor(private readonly project: EditorStage) {
    window.addEventListener('keydown', this.onKey);
  }

  get active(): boolean {
    return this.project.modes.isIn(this.mode);
  }

  destroy(): void {
    window.removeEventListener('keydown', this.onKey);
    this.cancel();
  }

  private readonly onKey = (event: KeyboardEvent): void => {
    if (this.active && event.key === 'Escape') this.cancel();
  };

  /** The topmost picture under the pointer, if it is not locked. */
  pictureUnderPointer(): Konva.Image | undefined {
    const pointer = this.project.stage.getPointerPosition();
    const group = this.project.accessoryLayer;
    if (!pointer || !group) return undefined;
    const pictures = group.getChildren().filter((n): n is Konva.Image => n instanceof Konva.Image);
    for (const node of pictures.reverse()) {
      const local = node.getAbsoluteTransform().copy().invert().point(pointer);
      if (local.x >= 0 && local.y >= 0 && local.x <= node.width() && local.y <= node.height()) {
        return node.draggable() ? node : undefined;
      }
    }
    return undefined;
  }

  start(picture: Konva.Image): void {
    this.cancel();
    const layer = this.project.layer;
    if (!layer) return;
    this.picture = picture;
    this.wasDraggable = this.project.stage.draggable();
    this.project.stage.draggable(false);
    // The whole floor ignores the pointer: clicks reach the stage and nothing starts dragging.
    layer.listening(false);
    this.project.modes.enter(this.mode);
  }

  cancel(): void {
    if (!this.active) return;
    this.project.modes.leave(this.mode);
    this.first = undefined;
    this.picture = undefined;
    this.line?.destroy();
    this.line = undefined;
    this.project.layer?.listening(true);
    this.project.stage.draggable(this.wasDraggable && this.project.env.editState.cursorMode === 'move');
    this.project.dragLayer.batchDraw();
  }

  private pick(): void {
    const p = this.project.pointerFloorPosition();
    if (!p) return;
    if (!this.first) {
      this.first = p;
      const k = screenConstant(this.project.scale);
      this.line = new Konva.Line({ name: 'calibration-line', points: [p.x, p.y, p.x, p.y], stroke: 'deepskyblue', strokeWidth: 0.04 * k, dash: [0.2 * k, 0.1 * k], listening: false });
      this.project.dragLayer.add(this.line);
      return;
    }
    const a = this.first;
    const picture = this.picture;
    this.line?.points([a.x, a.y, p.x, p.y]);
    if (picture) this.askDistance(picture, a, p);
  }

  private follow(): void {
    if (!this.first || !this.line) return;
    const p = this.project.pointerFloorPosition();
    if (!p) return;
    this.line.points([this.first.x, this.first.y, p.x, p.y]);
    this.project.dragLayer.batchDraw();
  }

  private askDistance(picture: Konva.Image, a: Point, b: Point): void {
    const body = document.createElement('div');
    body.className = 'calibration-dialog';
    const row = document.createElement('label');
    row.className = 'form-field';
    const input = document.createElement('input');
    input.name = 'distance';
    input.inputMode = 'decimal';
    const error = document.createElement('div');
    error.className = 'form-error';
    row.append(label('Distance between the two points (m)'), input, error);
    body.append(row);
    const factor = (): number | undefined => {
      const typed = parseDistance(input.value);
      return typed === undefined ? undefined : calibrationFactor(a, b, typed);
    };
    const check = (): number | undefined => {
      const key = calibrationFactor(a, b, 1) === undefined
        ? 'The two points are the same'
        : parseDistance(input.value) === undefined ? 'Distance must be a positive number' : '';
      error.replaceChildren(...(key ? [label(key)] : []));
      error.dataset['key'] = key;
      return key ? undefined : factor();
    };
    showFormDialog(body, () => {
      input.addEventListener('input', () => check());
      input.focus();
    }, [
      { text: 'Cancel', callback: (dialog) => { dialog.remove(); this.cancel(); } },
      {
        text: 'OK',
        className: 'primary',
        callback: (dialog) => {
          const k = check();
          if (k === undefined) return;
          dialog.remove();
          this.cancel();
          this.apply(picture, k);
        },
      },
    ]);
  }

  private apply(node: Konva.Image, k: number): void {
    const floor = this.project.floor;
    const layers = floor && this.project.layers.get(floor.id);
    const index = floor?.images.findIndex((p) => p.id === node.id()) ?? -1;
    const picture = floor?.images[index];
    if (!floor || !layers || !picture) return;
    const prev = { floorId: floor.id, index, scaleX: picture.scaleX ?? 1, scaleY: picture.scaleY ?? 1 };
    const curr = { floorId: floor.id, index, scaleX: prev.scaleX * k, scaleY: prev.scaleY * k };
    picture.scaleX = curr.scaleX;
    picture.scaleY = curr.scaleY;
    this.project.redrawImage(floor, picture);
    this.project.push([{ type: 'image', id: picture.id, data: { prev, curr } }]);
    layers.selection.update(layers.selection.nodes());
  }
}
