// The page as shipped, plus a handle on its modules for the page tests: the tests put fake
// `Project`, `History` and lifecycle objects in place and watch the bus. Built only for the tests.

import '../../src/main';
import { childIndexOf } from '../../src/components/child-index-of';
import { showFormDialog, showMessageDialog } from '../../src/components/dialogs';
import * as editor from '../../src/editor/start';
import { KwI18n } from '../../src/i18n/kw-i18n';
import * as current from '../../src/project/current';
import { addRecentProject } from '../../src/project/recent-projects';
import { bus } from '../../src/shell/event-bus';
import * as editArea from '../../src/shell/frame/edit-area';
import { setDrawerListRenderer } from '../../src/shell/frame/sidebar-drawer';
import * as state from '../../src/shell/state';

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
};

export type Harness = typeof harness;

(window as unknown as { __vantor: Harness }).__vantor = harness;
