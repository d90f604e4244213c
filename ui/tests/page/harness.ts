// The page as shipped, plus a handle on its application object and modules for the page tests:
// the tests put fake `Project`, `History` and lifecycle objects in place, watch the bus, and make
// applications of their own. Built only for the tests.

import { childIndexOf } from '../../src/components/child-index-of';
import { showFormDialog, showMessageDialog } from '../../src/components/dialogs';
import * as editor from '../../src/editor/start';
import { KwI18n } from '../../src/i18n/kw-i18n';
import { ProjectLifecycle } from '../../src/project/lifecycle';
import { App } from '../../src/shell/app';
import { COMMANDS } from '../../src/shell/commands';
import { buildFrame } from '../../src/shell/frame/build';
import { historyHooks, projectServices } from '../../src/shell/project-services';
import { attachButtonRouting } from '../../src/shell/routing';
import { start } from '../../src/start';
import { FakeStage } from '../unit/fake-stage';

/**
 * Replaces the page's lifecycle by one with the page's own services over a stage without a scene
 * graph, and puts it and its current history on the application.
 */
function installLifecycle(): ProjectLifecycle {
  const app = harness.app;
  const lifecycle = new ProjectLifecycle({
    services: projectServices(app),
    hooks: historyHooks(app, () => undefined),
    createProject: (document, filePath) => new FakeStage(document, filePath),
  });
  const history = () => {
    if (!lifecycle.history) throw new Error('no project is open');
    return lifecycle.history;
  };
  app.lifecycle = lifecycle;
  app.project = undefined;
  app.history = {
    canUndo: () => history().canUndo(),
    canRedo: () => history().canRedo(),
    dirty: () => history().dirty(),
    undo: () => history().undo(),
    redo: () => history().redo(),
    save: () => history().save(),
    saveAs: () => history().saveAs(),
  };
  return lifecycle;
}

const harness = {
  /** The application the page started with. */
  app: undefined as unknown as App,
  App,
  COMMANDS,
  buildFrame,
  attachButtonRouting,
  editor,
  KwI18n,
  childIndexOf,
  showFormDialog,
  showMessageDialog,
  installLifecycle,
};

export type Harness = typeof harness;

(window as unknown as { __vantor: Harness }).__vantor = harness;
// The page reports itself started before this runs, but a test's next look comes in a later task.
start()
  .then((app) => {
    harness.app = app;
  })
  .catch((e: unknown) => console.error('start-up failed', e));
