// The page as shipped, plus a handle on its application object and modules for the page tests:
// the tests put fake `Project`, `History` and lifecycle objects in place, watch the bus, and make
// applications of their own. Built only for the tests.

import { childIndexOf } from '../../src/components/child-index-of';
import { showFormDialog, showMessageDialog } from '../../src/components/dialogs';
import * as editor from '../../src/editor/start';
import { isKwChange } from '../../src/components/events';
import { KwI18n } from '../../src/i18n/kw-i18n';
import { App } from '../../src/shell/app';
import { COMMANDS } from '../../src/shell/commands';
import { buildFrame } from '../../src/shell/frame/build';
import { attachButtonRouting } from '../../src/shell/routing';
import { start } from '../../src/start';
import { installProjectLifecycle, startUpProject } from '../../src/shell/project-services';
import { FakeStage } from '../unit/fake-stage';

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
  isKwChange,
  showFormDialog,
  showMessageDialog,
  /** Gives the started application a lifecycle whose projects have a stage without a scene graph. */
  installLifecycle: () =>
    installProjectLifecycle(harness.app, (document, filePath) => new FakeStage(document, filePath), () => undefined),
  startUpProject,
};

export type Harness = typeof harness;

(window as unknown as { __vantor: Harness }).__vantor = harness;
// The page reports itself started before this runs, but a test's next look comes in a later task.
start()
  .then((app) => {
    harness.app = app;
  })
  .catch((e: unknown) => console.error('start-up failed', e));
