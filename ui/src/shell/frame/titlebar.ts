// The window buttons and the title bar, left to right: application menu, project and device tool
// groups, a flexible gap, the edit area, zoom tools and the device refresh.

import type { App } from '../app';
import { h, suppressContextMenu } from '../dom';
import { buildAppMenu } from './app-menu';
import { installDragRegion } from './drag-region';
import { applyTitlebarMode } from './mode-switch';
import { buildDeviceTools, buildProjectTools, buildRefreshTool, buildZoomTools } from './tool-groups';
import { buildWindowButtons } from './window-buttons';

function separator(): HTMLElement {
  return h('div', { className: 'titlebar-separator' });
}

/**
 * The element with `id` in the application's root: the page's own (which the application gives
 * back empty when it goes) or one made for it.
 */
function frameElement(app: App, id: string): HTMLElement {
  const existing = app.root.querySelector<HTMLElement>(`#${id}`);
  if (existing) {
    // A fresh element in its place drops the listeners the application put on it.
    app.own(() => existing.replaceWith(h('div', { id })));
    return existing;
  }
  const created = h('div', { id });
  app.root.append(created);
  app.own(() => created.remove());
  return created;
}

export function buildTitleBar(app: App): HTMLElement {
  buildWindowButtons(app, frameElement(app, 'window-buttons'));

  const titlebar = frameElement(app, 'titlebar');
  titlebar.className = 'titlebar no-select';
  const projectLeft = buildProjectTools(app);
  const devicesLeft = buildDeviceTools(app);
  const projectRight = buildZoomTools(app);
  const devicesRight = buildRefreshTool(app);
  titlebar.replaceChildren(
    buildAppMenu(app),
    separator(),
    projectLeft,
    devicesLeft,
    separator(),
    h('div', { className: 'titlebar-gap' }),
    app.editArea.build(),
    separator(),
    projectRight,
    devicesRight,
  );
  suppressContextMenu(titlebar);
  installDragRegion(app, titlebar);

  const groups = {
    project: [projectLeft, projectRight],
    devices: [devicesLeft, devicesRight],
    order: required(projectLeft, '.titlebar-accessory-buttons'),
    lock: required(projectLeft, '.titlebar-lock-buttons'),
    beaconTools: required(devicesLeft, '.beacon-tools'),
  };
  app.bus.on('TITLEBAR_EDIT', (...args) => applyTitlebarMode(app, groups, ...args));
  return titlebar;
}

function required(root: HTMLElement, selector: string): HTMLElement {
  const element = root.querySelector<HTMLElement>(selector);
  if (!element) throw new Error(`the title bar has no ${selector}`);
  return element;
}
