// The stage's pointer modes: one mode at a time receives the stage's pointer events (press, move,
// release, click, context menu). The pointer tools' idle mode is the one the stage returns to; a
// gesture enters its own mode and leaves it when it ends, so that no handler asks which gesture
// is going on.

import type Konva from 'konva';

export type StagePointerEvent = Konva.KonvaEventObject<MouseEvent>;

export interface PointerMode {
  press?(event: StagePointerEvent): void;
  move?(): void;
  /** The button went up anywhere in the window. */
  release?(): void;
  click?(event: StagePointerEvent): void;
  contextMenu?(event: StagePointerEvent): void;
  /** The mode was left, for another one or because the stage went away. */
  exit?(): void;
}

export class PointerModes {
  private idle: PointerMode = {};
  private current: PointerMode = this.idle;
  private readonly onRelease = (): void => this.current.release?.();

  constructor(stage: Konva.Stage) {
    stage.on('mousedown', (event) => this.current.press?.(event));
    stage.on('mousemove', () => this.current.move?.());
    stage.on('click', (event) => this.current.click?.(event));
    stage.on('contextmenu', (event) => this.current.contextMenu?.(event));
    window.addEventListener('mouseup', this.onRelease);
  }

  destroy(): void {
    window.removeEventListener('mouseup', this.onRelease);
    this.enter(this.idle);
  }

  /** Sets the mode the stage is in between gestures, and enters it. */
  setIdle(mode: PointerMode): void {
    this.idle = mode;
    this.enter(mode);
  }

  /** Leaves the mode the stage is in and enters `mode`. */
  enter(mode: PointerMode): void {
    const left = this.current;
    this.current = mode;
    if (left !== mode) left.exit?.();
  }

  /** Goes back to idle when `mode` is the one the stage is in. */
  leave(mode: PointerMode): void {
    if (this.current === mode) this.enter(this.idle);
  }

  isIn(mode: PointerMode): boolean {
    return this.current === mode;
  }
}
