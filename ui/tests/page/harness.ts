// The page as shipped, plus a handle on its modules for the page tests: the tests put fake
// `Project`, `History` and lifecycle objects in place and watch the bus. Built only for the tests.

import '../../src/main';
import { childIndexOf } from '../../src/components/child-index-of';
import { showFormDialog, showMessageDialog } from '../../src/components/dialogs';
import * as editor from '../../src/editor/start';
import { KwI18n } from '../../src/i18n/kw-i18n';
import * as current from '../../src/project/current';
import { ProjectLifecycle } from '../../src/project/lifecycle';
import { historyHooks, projectServices } from '../../src/shell/project-services';
import { FakeStage } from '../unit/fake-stage';
import { addRecentProject } from '../../src/project/recent-projects';
import { bus } from '../../src/shell/event-bus';
import * as editArea from '../../src/shell/frame/edit-area';
import { setDrawerListRenderer } from '../../src/shell/frame/sidebar-drawer';
import * as state from '../../src/shell/state';

/**
 * Makes the project lifecycle with the page's own services over a stage without a scene graph,
 * and puts it and its current history where the frame looks for them.
 */
function installLifecycle(): ProjectLifecycle {
  const lifecycle = new ProjectLifecycle({
    services: projectServices(),
    hooks: historyHooks(() => undefined),
    createProject: (document, filePath) => new FakeStage(document, filePath),
  });
  const history = () => {
    if (!lifecycle.history) throw new Error('no project is open');
    return lifecycle.history;
  };
  current.setLifecycle(lifecycle);
  current.setHistory({
    canUndo: () => history().canUndo(),
    canRedo: () => history().canRedo(),
    dirty: () => history().dirty(),
    undo: () => history().undo(),
    redo: () => history().redo(),
    save: () => history().save(),
    saveAs: () => history().saveAs(),
  });
  return lifecycle;
}

const harness = {
  editor,
  bus,
  current,
  state,
  editArea,
  KwI18n,
  addRecentProject,
  childIndexOf,
  showFormDialog,
  showMessageDialog,
  setDrawerListRenderer,
  installLifecycle,
};

export type Harness = typeof harness;

(window as unknown as { __vantor: Harness }).__vantor = harness;
