// Puts the editor into the page: the environment it works in (bus, edit state, history,
// localisation, the host's dialog and file access), the project lifecycle over the editor's
// `Project`, and the listeners that reach the open project.

import { showMessageDialog } from '../components/dialogs';
import { openDialog } from '../host/dialog';
import { readFileBase64 } from '../host/fs';
import { KwI18n } from '../i18n/kw-i18n';
import { getProject, setHistory, setLifecycle, setProject, type CurrentProject } from '../project/current';
import type { ProjectDocument } from '../project/document';
import type { History } from '../project/history';
import { ProjectLifecycle } from '../project/lifecycle';
import { label } from '../shell/dom';
import { bus } from '../shell/event-bus';
import { historyHooks, projectServices } from '../shell/project-services';
import { editState, isHeatmapEnabled, onHeatmapSwitch } from '../shell/state';
import type { EditorEnv, HistorySink } from './env';
import { Project } from './project';

export function pageEditorEnv(history: () => HistorySink | undefined): EditorEnv {
  return {
    bus,
    editState,
    history,
    t: (key) => KwI18n.t(key),
    showMessage: (key) => {
      showMessageDialog(label(key), [{ text: 'OK', className: 'primary', callback: (dialog) => dialog.remove() }]);
    },
    pickPictureFile: (title, filterName, extensions) =>
      openDialog({ title, multiple: false, filters: [{ name: filterName, extensions: [...extensions] }] }),
    readFileBase64,
    heatmapEnabled: isHeatmapEnabled,
  };
}

/** The open editor project, if the current project is one. */
export function currentEditorProject(): Project | undefined {
  const project = getProject();
  return project instanceof Project ? project : undefined;
}

/** A project on the page's stage for a document; it shows no floor yet. */
export function createEditorProject(document: ProjectDocument, filePath?: string, history?: () => HistorySink | undefined): Project {
  return new Project(document, pageEditorEnv(history ?? (() => undefined)), globalThis.document.body, filePath);
}

/**
 * The lifecycle over the editor's `Project`; after each change of project the frame's accessors
 * are pointed at the new project and its history.
 */
function installLifecycle(): ProjectLifecycle {
  let lifecycle: ProjectLifecycle | undefined;
  const currentHistory = (): History | undefined => lifecycle?.history;
  lifecycle = new ProjectLifecycle({
    services: projectServices(),
    hooks: historyHooks(() => currentEditorProject()?.redrawHeatmap()),
    createProject: (document, filePath) => {
      const project = createEditorProject(document, filePath, currentHistory);
      setProject(project as CurrentProject);
      return project;
    },
  });
  const history = (): History => {
    if (!lifecycle?.history) throw new Error('no project is open');
    return lifecycle.history;
  };
  setLifecycle(lifecycle);
  setHistory({
    canUndo: () => !!lifecycle?.history?.canUndo(),
    canRedo: () => !!lifecycle?.history?.canRedo(),
    dirty: () => !!lifecycle?.history?.dirty(),
    undo: async () => history().undo(),
    redo: async () => history().redo(),
    save: async () => history().save(),
    saveAs: async () => history().saveAs(),
  });
  return lifecycle;
}

/** The listeners that reach whichever project is open, and the start-up project. */
export async function startEditor(): Promise<void> {
  const lifecycle = installLifecycle();
  bus.on('SHORTCUT_DELETE', () => currentEditorProject()?.deleteSelection());
  bus.on('HISTORY_CHANGE', () => currentEditorProject()?.redrawHeatmap());
  onHeatmapSwitch(() => currentEditorProject()?.redrawHeatmap());
  if (__VANTOR_TEST_HOOKS__) {
    const w = window as unknown as { __vantorTest?: Record<string, unknown> };
    w.__vantorTest = {
      ...w.__vantorTest,
      document: () => JSON.stringify(currentEditorProject()?.vtData ?? null),
      stage: () => currentEditorProject()?.stage,
      /** The open editor project and its history (benchmarks and end-to-end tests drive them). */
      project: () => currentEditorProject(),
      history: () => lifecycle.history,
    };
  }
  await lifecycle.startUp();
}
