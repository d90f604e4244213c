// Puts the editor into the application: the environment it works in (bus, edit state, history,
// localisation, the host's dialog and file access), the project lifecycle over the editor's
// `Project`, and the listeners that reach the open project.

import { showMessageDialog } from '../components/dialogs';
import { openDialog } from '../host/dialog';
import { readFileDataUrl } from '../host/fs';
import { t } from '../i18n/localisation';
import type { ProjectDocument } from '../project/document';
import type { ProjectLifecycle } from '../project/lifecycle';
import type { App } from '../shell/app';
import { label } from '../shell/dom';
import { installProjectLifecycle, startUpProject } from '../shell/project-services';
import { installAutosave, offerLeftWork } from '../shell/recovery';
import { installWindowTitle } from '../shell/window-title';
import type { EditorEnv, HistorySink } from './env';
import { OnlineMarks } from './online-marks';
import { accuracyAt } from './accuracy/probe';
import { openProjectSettings } from './accuracy/settings-dialog';
import { attachHeatmap } from './heatmap/stage-heatmap';
import { Project } from './project';
import { installPropertyEditing } from './property-editing';

export function editorEnv(app: App, history: () => HistorySink | undefined): EditorEnv {
  return {
    bus: app.bus,
    editState: app.editState,
    history,
    t,
    showMessage: (key) => {
      showMessageDialog(label(key), [{ text: 'OK', className: 'primary', callback: (dialog) => dialog.remove() }]);
    },
    pickPictureFile: (title, filterName, extensions) =>
      openDialog({ title, multiple: false, filters: [{ name: filterName, extensions: [...extensions] }] }),
    // The bytes arrive raw and the browser encodes them outside the page's script.
    readFileBase64: async (path) => {
      const url = await readFileDataUrl(path);
      return url.slice(url.indexOf(',') + 1);
    },
    heatmapEnabled: () => app.heatmapEnabled,
    heatmapView: () => app.heatmapView,
  };
}

/** The application's open project, if it is an editor project. */
export function editorProject(app: App): Project | undefined {
  return app.project instanceof Project ? app.project : undefined;
}

/** A project on the application's stage for a document; it shows no floor yet. */
export function createEditorProject(
  app: App,
  document: ProjectDocument,
  filePath?: string,
  history: () => HistorySink | undefined = () => undefined,
): Project {
  const project = new Project(document, editorEnv(app, history), app.root, filePath);
  attachHeatmap(project);
  return project;
}

/**
 * The lifecycle over the editor's `Project`, installed on the application: each project it makes
 * becomes the application's project, with its history.
 */
function installLifecycle(app: App): ProjectLifecycle<Project> {
  const lifecycle: ProjectLifecycle<Project> = installProjectLifecycle(
    app,
    (document, filePath): Project => createEditorProject(app, document, filePath, () => lifecycle.history),
    () => editorProject(app)?.redrawHeatmap(),
  );
  app.own(() => editorProject(app)?.destroy());
  return lifecycle;
}

/** The editor's listeners on the application and the start-up project. */
export async function startEditor(app: App): Promise<void> {
  const lifecycle = installLifecycle(app);
  installPropertyEditing(app, () => editorProject(app));
  const autosave = installAutosave(app, lifecycle);
  installWindowTitle(app, () => {
    const { project, history } = lifecycle;
    return project && history ? { filePath: project.filePath, unsaved: history.dirty() } : undefined;
  });
  app.bus.on('PROJECT_SETTINGS_OPEN', () => {
    const project = editorProject(app);
    if (project) openProjectSettings(project);
  });
  app.bus.on('SHORTCUT_DELETE', () => editorProject(app)?.deleteSelection());
  app.bus.on('HISTORY_CHANGE', () => editorProject(app)?.redrawHeatmap());
  app.own(app.onHeatmapSwitch(() => editorProject(app)?.redrawHeatmap()));
  // The pointer moves often and the accuracy view is mostly off: tell the status bar only when
  // there are errors to show or the last ones must go.
  let errorsShown = false;
  app.bus.on('STAGE_CHANGE_MOUSE_POSITION', (p) => {
    const project = editorProject(app);
    const floor = project?.floor;
    const errors = floor && project.accuracyProbe?.(floor, p.x, p.y);
    if (!errors && !errorsShown) return;
    errorsShown = errors !== undefined;
    app.bus.emit('ACCURACY_AT_POINTER', errors);
  });
  const marks = new OnlineMarks(() => editorProject(app));
  app.bus.on('DEVICES_ONLINE', (online, offline) => marks.setOnline(online, offline));
  for (const event of ['HISTORY_CHANGE', 'STAGE_CHANGE_ZOOM', 'TITLEBAR_EDIT'] as const) app.bus.on(event, () => marks.redraw());
  if (__VANTOR_TEST_HOOKS__) {
    const w = window as unknown as { __vantorTest?: Record<string, unknown> };
    w.__vantorTest = {
      ...w.__vantorTest,
      document: () => JSON.stringify(editorProject(app)?.vtData ?? null),
      stage: () => editorProject(app)?.stage,
      /** The open editor project and its history (benchmarks and end-to-end tests drive them). */
      project: () => editorProject(app),
      history: () => lifecycle.history,
      autosave: () => autosave,
      /** The predicted errors at a floor point, metres or null, as the accuracy view computes them. */
      accuracyAt: (floorId: string, x: number, y: number) => {
        const project = editorProject(app);
        return project ? accuracyAt(project, floorId, x, y) : null;
      },
    };
  }
  // The project named on the command line, if any, instead of the new start-up project.
  await startUpProject(lifecycle);
  // Over it, the work that earlier runs left unsaved; the page does not wait for the answer.
  void offerLeftWork(app, lifecycle, autosave);
}
