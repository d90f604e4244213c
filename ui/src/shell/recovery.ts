// Recovery of unsaved work: the open project's work goes to this run's recovery file as it is
// edited (`Autosave`), and at start-up the work that runs which did not end cleanly left behind is
// offered, newest first, to restore or discard.

import dayjs from 'dayjs';
import { showMessageDialog } from '../components/dialogs';
import { discardRecovery, listRecovery, readRecovery, type LeftWork } from '../host/recovery';
import { Autosave } from '../project/autosave';
import { parseDocument } from '../project/document';
import type { ProjectLifecycle } from '../project/lifecycle';
import type { App } from './app';
import { h, label } from './dom';
import { showFailure } from './project-services';

/** Keeps the lifecycle's open project in this run's recovery file while it has unsaved work. */
export function installAutosave(app: App, lifecycle: Pick<ProjectLifecycle, 'project' | 'history'>): Autosave {
  // Each long string of the document goes to the host once in this run, for saves as well.
  const autosave = new Autosave(
    {
      write: (document, filePath) => app.documentWriter.write(document, filePath),
      discard: () => discardRecovery(),
      writeFailed: () => app.bus.emit('STATUS_NOTICE', 'recovery-write-failed'),
    },
    () => {
      const { project, history } = lifecycle;
      return project && history ? { project, history } : undefined;
    },
  );
  app.bus.on('HISTORY_CHANGE', () => autosave.changed());
  app.recovery = autosave;
  app.own(() => autosave.dispose());
  return autosave;
}

/** The file name at the end of a path. */
function fileName(path: string): string {
  return path.slice(path.lastIndexOf('/') + 1);
}

/** Asks whether to restore one left work; true to restore it. Its time and file name are text. */
function askRestore(left: LeftWork): Promise<boolean> {
  const body = h(
    'div',
    { className: 'recovery-question' },
    h('p', {}, label('recovery-found-message')),
    h('p', { className: 'recovery-time' }, dayjs(left.saved_at).format('YYYY-MM-DD HH:mm:ss')),
    h(
      'p',
      { className: 'recovery-file' },
      left.file_path === null ? label('recovery-never-saved') : fileName(left.file_path),
    ),
  );
  return new Promise((resolve) => {
    showMessageDialog(body, [
      {
        text: 'Discard',
        className: 'danger',
        callback: (dialog) => {
          dialog.remove();
          resolve(false);
        },
      },
      {
        text: 'recovery-restore',
        className: 'primary',
        callback: (dialog) => {
          dialog.remove();
          resolve(true);
        },
      },
    ]);
  });
}

/**
 * Offers the work left by runs that did not end cleanly, newest first, until one is restored. A
 * restored project keeps its file path and counts as unsaved; its recovery file becomes this
 * run's own. Files set aside as damaged are reported once in the status bar.
 */
export async function offerLeftWork(
  app: App,
  lifecycle: Pick<ProjectLifecycle, 'restore'>,
  autosave: Pick<Autosave, 'adopted'>,
): Promise<void> {
  let listing;
  try {
    listing = await listRecovery();
  } catch (e) {
    console.error('recovery files could not be listed', e);
    return;
  }
  if (listing.set_aside.length > 0) app.bus.emit('STATUS_NOTICE', 'recovery-set-aside');
  for (const left of listing.files) {
    if (!(await askRestore(left))) {
      await discardRecovery(left.id).catch((e: unknown) => console.error('recovery file could not be removed', e));
      continue;
    }
    let text;
    try {
      text = await readRecovery(left.id);
    } catch (e) {
      console.error('the recovery file could not be read', e);
      await showFailure('Failed to open project');
      continue;
    }
    let document;
    try {
      document = parseDocument(text);
    } catch (e) {
      console.error('the recovery file holds no project', e);
      // Taken over by this run as it was read: it holds nothing this run can use.
      await discardRecovery().catch(() => undefined);
      await showFailure('Failed to open project');
      continue;
    }
    if (await lifecycle.restore(document, left.file_path ?? undefined)) autosave.adopted();
    return;
  }
}
