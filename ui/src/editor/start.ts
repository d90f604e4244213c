// Puts the editor into the page: the environment it works in (bus, edit state, history,
// localisation, the host's dialog and file access), the start-up project, and the listeners that
// reach the open project.

import { showMessageDialog } from '../components/dialogs';
import { openDialog } from '../host/dialog';
import { readFileBase64 } from '../host/fs';
import { KwI18n } from '../i18n/kw-i18n';
import { getHistory, getProject, setProject } from '../project/current';
import { newProjectDocument, type ProjectDocument } from '../project/document';
import { label } from '../shell/dom';
import { bus } from '../shell/event-bus';
import { editState, isHeatmapEnabled, onHeatmapSwitch } from '../shell/state';
import type { EditorEnv, HistorySink } from './env';
import { Project } from './project';

function historySink(): HistorySink | undefined {
  const history = getHistory() as unknown as Partial<HistorySink> | undefined;
  return history && typeof history.push === 'function' ? (history as HistorySink) : undefined;
}

export function pageEditorEnv(): EditorEnv {
  return {
    bus,
    editState,
    history: historySink,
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

/** Replaces the open project by one showing `document`'s first floor. */
export async function openEditorProject(document: ProjectDocument, filePath?: string): Promise<Project> {
  currentEditorProject()?.destroy();
  const project = new Project(document, pageEditorEnv(), globalThis.document.body, filePath);
  setProject(project);
  const first = document.floors[0];
  if (first) await project.openFloor(first);
  return project;
}

/** The listeners that reach whichever project is open, and the start-up project. */
export async function startEditor(): Promise<void> {
  bus.on('SHORTCUT_DELETE', () => currentEditorProject()?.deleteSelection());
  bus.on('HISTORY_CHANGE', () => currentEditorProject()?.redrawHeatmap());
  onHeatmapSwitch(() => currentEditorProject()?.redrawHeatmap());
  if (__VANTOR_TEST_HOOKS__) {
    const w = window as unknown as { __vantorTest?: Record<string, unknown> };
    w.__vantorTest = {
      ...w.__vantorTest,
      document: () => JSON.stringify(currentEditorProject()?.vtData ?? null),
      stage: () => currentEditorProject()?.stage,
      /** The open editor project (benchmarks and end-to-end tests drive it directly). */
      project: () => currentEditorProject(),
      /** Opens a document given as JSON text, showing its first floor. */
      openDocument: async (text: string) => {
        await openEditorProject(JSON.parse(text) as ProjectDocument);
      },
    };
  }
  await openEditorProject(newProjectDocument());
}
