// The actions that the frame's buttons, the menu and the shortcut keys share. Each reaches the
// `Project`, the `History` or the lifecycle through the `App` and does nothing while that is
// absent. Asynchronous actions are started, not awaited; their failures are reported by their
// owners and only logged here.

import type { App } from './app';

function start(what: string, work: Promise<unknown> | undefined): void {
  work?.catch((e: unknown) => console.error(`${what} failed`, e));
}

export function newProject(app: App): void {
  start('new project', app.lifecycle?.newProject());
}

/** Opens `path`, or a project chosen in the open dialog. */
export function openProject(app: App, path?: string): void {
  start('open project', app.lifecycle?.openProject(path));
}

export function saveProject(app: App): void {
  start('save', app.history?.save());
}

export function saveProjectAs(app: App): void {
  start('save as', app.history?.saveAs());
}

export function undo(app: App): void {
  start('undo', app.history?.undo());
}

export function redo(app: App): void {
  start('redo', app.history?.redo());
}
