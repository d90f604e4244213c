// What saving and opening a project need from outside the page (the host's project-file
// commands, the system file dialogs, the documents folder, the recent list, the page's own message
// dialogs for failures and for the unsaved-changes question), and where the history's
// announcements go.

import { showMessageDialog } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import { getStartProjectPath } from '../host/app';
import { invoke } from '../host/bridge';
import { openDialog, saveDialog } from '../host/dialog';
import { documentDir, join } from '../host/path';
import type { MessageKey } from '../i18n/message-keys';
import type { CurrentProject } from '../project/current';
import type { FailureDetail } from '../project/history';
import type { ProjectDocument } from '../project/document';
import { type LifecycleServices, PROJECT_FILTER, ProjectLifecycle } from '../project/lifecycle';
import type { RecentProjects } from '../project/recent-projects';
import type { RecoveryWriter } from '../project/recovery-parts';
import type { HistoryHooks, StageProject } from '../project/stage';
import type { App } from './app';
import { h, label } from './dom';

/** The file a failure names and its reason, as text (paths and host errors are never markup). */
function failureDetail(detail: FailureDetail): HTMLElement {
  const reason = 'key' in detail.reason ? label(detail.reason.key) : document.createTextNode(detail.reason.text);
  return h('div', { className: 'failure-detail' }, h('div', { className: 'failure-file' }, detail.path), h('div', { className: 'failure-reason' }, reason));
}

/** A message dialog with one primary "OK" button; resolves when it is closed. */
export function showFailure(message: MessageKey, detail?: FailureDetail): Promise<void> {
  return new Promise((resolve) => {
    const body = detail ? h('div', { className: 'failure' }, label(message), failureDetail(detail)) : label(message);
    showMessageDialog(body, [
      {
        text: 'OK',
        className: 'primary',
        callback: (dialog) => {
          dialog.remove();
          resolve();
        },
      },
    ]);
  });
}

/**
 * Asks "Cancel", "Discard" or "Save" about unsaved changes; true to go ahead. A failed or cancelled
 * save leaves the question open and undecided: the user then cancels, discards or saves again.
 */
export function askUnsavedChanges(save: () => Promise<boolean>): Promise<boolean> {
  return new Promise((resolve) => {
    let saving = false;
    const answer = (dialog: KwModal, goAhead: boolean): void => {
      dialog.remove();
      resolve(goAhead);
    };
    showMessageDialog(label('titlebar-save-alert-message'), [
      { text: 'Cancel', callback: (dialog) => answer(dialog, false) },
      { text: 'Discard', className: 'danger', callback: (dialog) => answer(dialog, true) },
      {
        text: 'Save',
        className: 'primary',
        callback: (dialog) => {
          if (saving) return;
          saving = true;
          save()
            .catch((e: unknown) => {
              console.error('save failed', e);
              return false;
            })
            .then((saved) => {
              saving = false;
              if (saved) answer(dialog, true);
            });
        },
      },
    ]);
  });
}

export function projectServices(recent: RecentProjects, writer: RecoveryWriter): LifecycleServices {
  return {
    openVt: (path) => invoke('open_vt', { path }),
    saveVt: (path, document) => writer.save(path, document),
    openDialog: (options) => openDialog(options),
    // One filter: a name typed without ".vt" gets it, and the host asks before replacing that file.
    saveDialog: (defaultPath) => saveDialog({ defaultPath, filters: [{ ...PROJECT_FILTER, extensions: [...PROJECT_FILTER.extensions] }] }),
    inDocuments: async (fileName) => {
      const folder = await documentDir();
      return fileName === undefined ? folder : join(folder, fileName);
    },
    addRecent: (path, drop) => recent.add(path, drop),
    showFailure,
    askUnsavedChanges,
  };
}

/** The history's announcements on the application's bus; the heatmap is redrawn by its owner. */
export function historyHooks(app: App, redrawHeatmap: () => void): HistoryHooks {
  return {
    historyChange: () => app.bus.emit('HISTORY_CHANGE'),
    floorsChange: () => app.bus.emit('SIDEBAR_MENU_FLOORS_CHANGE'),
    redrawHeatmap,
    editing: () => app.editState,
    titlebarEdit: (...args) => app.bus.emit('TITLEBAR_EDIT', ...args),
  };
}

/**
 * Starts the application's project: the project file named on the command line, asked of the host
 * once, or a new project when none was named or it cannot be asked.
 */
export async function startUpProject(lifecycle: Pick<ProjectLifecycle, 'startUp'>): Promise<void> {
  let path: string | null = null;
  try {
    path = await getStartProjectPath();
  } catch (e) {
    console.error('the project named at start could not be asked for', e);
  }
  await lifecycle.startUp(path ?? undefined);
}

/**
 * Makes the application's project lifecycle: the projects it opens come from `createProject`, and
 * the `App` holds each project and its history while they are open. Start-up is the caller's:
 * `startUpProject` on the answer.
 */
export function installProjectLifecycle<P extends StageProject & CurrentProject>(
  app: App,
  createProject: (document: ProjectDocument, filePath: string | undefined) => P,
  redrawHeatmap: () => void,
): ProjectLifecycle<P> {
  const lifecycle = new ProjectLifecycle<P>({
    services: projectServices(app.recentProjects, app.documentWriter),
    hooks: historyHooks(app, redrawHeatmap),
    createProject,
    opened: (project, history) => {
      app.project = project;
      app.history = history;
    },
  });
  app.lifecycle = lifecycle;
  return lifecycle;
}
