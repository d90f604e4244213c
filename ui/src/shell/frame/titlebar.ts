// The window buttons and the title bar, left to right: application menu, project and device tool
// groups, a flexible gap, the edit area, zoom tools and the device refresh.

import { h, suppressContextMenu } from '../dom';
import { bus } from '../event-bus';
import { buildAppMenu } from './app-menu';
import { installDragRegion } from './drag-region';
import { buildEditArea } from './edit-area';
import { applyTitlebarMode, registerModeGroups } from './mode-switch';
import { buildDeviceTools, buildProjectTools, buildRefreshTool, buildZoomTools } from './tool-groups';
import { buildWindowButtons } from './window-buttons';

function separator(): HTMLElement {
  return h('div', { className: 'titlebar-separator' });
}

function ensureElement(id: string): HTMLElement {
  const existing = document.getElementById(id);
  if (existing) return existing;
  const created = h('div', { id });
  document.body.append(created);
  return created;
}

export function buildTitleBar(): HTMLElement {
  buildWindowButtons(ensureElement('window-buttons'));

  const titlebar = ensureElement('titlebar');
  titlebar.className = 'titlebar no-select';
  const projectLeft = buildProjectTools();
  const devicesLeft = buildDeviceTools();
  const projectRight = buildZoomTools();
  const devicesRight = buildRefreshTool();
  titlebar.replaceChildren(
    buildAppMenu(),
    separator(),
    projectLeft,
    devicesLeft,
    separator(),
    h('div', { className: 'titlebar-gap' }),
    buildEditArea(),
    separator(),
    projectRight,
    devicesRight,
  );
  suppressContextMenu(titlebar);
  installDragRegion(titlebar);

  registerModeGroups({
    project: [projectLeft, projectRight],
    devices: [devicesLeft, devicesRight],
    order: required(projectLeft, '.titlebar-accessory-buttons'),
    lock: required(projectLeft, '.titlebar-lock-buttons'),
    beaconTools: required(devicesLeft, '.beacon-tools'),
  });
  bus.on('TITLEBAR_EDIT', applyTitlebarMode);
  return titlebar;
}

function required(root: HTMLElement, selector: string): HTMLElement {
  const element = root.querySelector<HTMLElement>(selector);
  if (!element) throw new Error(`the title bar has no ${selector}`);
  return element;
}
