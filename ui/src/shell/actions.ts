// The actions that the frame's buttons and the shortcut keys share. Each reaches the `Project`,
// the `History` or the lifecycle through its accessor and does nothing while that is absent.
// Asynchronous actions are started, not awaited; their failures are reported by their owners and
// only logged here.

import { getHistory, getLifecycle, getProject } from '../project/current';

function start(what: string, work: Promise<unknown> | undefined): void {
  work?.catch((e: unknown) => console.error(`${what} failed`, e));
}

export function newProject(): void {
  start('new project', getLifecycle()?.newProject());
}

/** Opens `path`, or a project chosen in the open dialog. */
export function openProject(path?: string): void {
  start('open project', getLifecycle()?.openProject(path));
}

export function saveProject(): void {
  start('save', getHistory()?.save());
}

export function saveProjectAs(): void {
  start('save as', getHistory()?.saveAs());
}

export function undo(): void {
  start('undo', getHistory()?.undo());
}

export function redo(): void {
  start('redo', getHistory()?.redo());
}

export function zoomIn(): void {
  getProject()?.zoomIn();
}

export function zoomOut(): void {
  getProject()?.zoomOut();
}

export function zoomTo(percent: number): void {
  getProject()?.zoomTo(percent);
}

export function centerStage(): void {
  getProject()?.centerStage();
}

export function gotoXAxis(): void {
  getProject()?.gotoXAxis();
}

export function gotoYAxis(): void {
  getProject()?.gotoYAxis();
}
