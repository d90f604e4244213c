// The window's title: the open project's file name, marked while it has unsaved changes, so the
// task bar says which project a window shows. The host shows the page's document title.

import { showProjectFile } from '../host/window';
import type { App } from './app';

const PRODUCT_NAME = 'Vantor';
const UNSAVED_MARK = '\u25CF'; // a filled circle, as editors mark a modified document

/** "site.vt — Vantor", "● site.vt — Vantor" while unsaved; the product name alone without a file. */
export function windowTitle(filePath: string | undefined, unsaved: boolean): string {
  const name = filePath ? filePath.slice(filePath.lastIndexOf('/') + 1) : '';
  const title = name ? `${name} \u2014 ${PRODUCT_NAME}` : PRODUCT_NAME;
  return unsaved ? `${UNSAVED_MARK} ${title}` : title;
}

/**
 * Keeps the document title on the open project after every change of its history or file, and
 * tells the shell when the file changes.
 */
export function installWindowTitle(
  app: App,
  open: () => { filePath?: string | undefined; unsaved: boolean } | undefined,
): void {
  let shownFile: string | null | undefined;
  const show = (): void => {
    const project = open();
    document.title = windowTitle(project?.filePath, project?.unsaved ?? false);
    // Before the start-up project opens, the shell keeps the file named on the command line.
    if (!project) return;
    const file = project.filePath ?? null;
    if (file === shownFile) return;
    shownFile = file;
    showProjectFile(file).catch((e: unknown) => console.error('the shell could not be told the open file', e));
  };
  app.bus.on('HISTORY_CHANGE', show);
  show();
}
