// The title bar's tool groups: project tools (undo, redo, pointer tools, heatmap, order, lock),
// device tools (device type, scan channel), zoom tools and the device refresh.

import type { App } from '../app';
import { isEnabled } from '../command-table';
import { h, icon, label } from '../dom';
import type { CursorMode, OrderDirection } from '../event-bus';
import { SCAN_CHANNELS } from '../state';
import { menuItem, menuPanel } from './menu';

export const ZOOM_PRESETS = [1, 10, 30, 50, 100, 200, 300, 500, 1000] as const;

function separator(): HTMLElement {
  return h('div', { className: 'titlebar-separator' });
}

function toolButton(id: string, iconName: Parameters<typeof icon>[0]): HTMLButtonElement {
  return h('button', { id, className: 'titlebar-button' }, icon(iconName));
}

export function buildProjectTools(app: App): HTMLElement {
  const undoButton = toolButton('titlebar-button-undo', 'undo');
  const redoButton = toolButton('titlebar-button-redo', 'redo');
  undoButton.disabled = true;
  redoButton.disabled = true;
  const move = toolButton('titlebar-button-move', 'move');
  const select = toolButton('titlebar-button-select', 'select');
  move.classList.add('selected');
  const toolButtons = new Map<CursorMode, HTMLElement>([
    ['move', move],
    ['select', select],
  ]);
  const heatmap = h(
    'button',
    { id: 'titlebar-button-heatmap', className: 'titlebar-button enabled' },
    h('span', { className: 'heatmap-disc' }),
  );
  const lock = toolButton('titlebar-button-lock', 'lockOpen');
  lock.addEventListener('click', () => app.editArea.runLockAction());
  app.editArea.registerLockButton(lock);

  const orderButton = (id: string, iconName: Parameters<typeof icon>[0], direction: OrderDirection): HTMLElement => {
    const button = toolButton(id, iconName);
    button.addEventListener('click', () => app.editArea.runOrderAction(direction));
    return button;
  };

  app.bus.on('CURSOR_MODE_CHANGE', (mode) => {
    for (const [m, button] of toolButtons) button.classList.toggle('selected', m === mode);
  });
  app.bus.on('HISTORY_CHANGE', () => {
    if (!app.history) return;
    for (const button of [undoButton, redoButton]) {
      const command = app.commands.get(button.id);
      button.disabled = command !== undefined && !isEnabled(command, app);
    }
  });

  return h(
    'div',
    { id: 'project', className: 'titlebar-left-area' },
    undoButton,
    redoButton,
    separator(),
    move,
    select,
    heatmap,
    h(
      'div',
      { id: 'titlebar-accessory-buttons', className: 'titlebar-accessory-buttons' },
      separator(),
      orderButton('titlebar-button-move-top', 'moveTop', 'top'),
      orderButton('titlebar-button-move-up', 'moveUp', 'up'),
      orderButton('titlebar-button-move-down', 'moveDown', 'down'),
      orderButton('titlebar-button-move-bottom', 'moveBottom', 'bottom'),
    ),
    h('div', { id: 'titlebar-lock-buttons', className: 'titlebar-lock-buttons' }, separator(), lock),
  );
}

/** Shows the device type on its button. */
export function showDeviceType(app: App): void {
  const key = app.deviceType === 'locators' ? 'sidebar-item-locators' : 'sidebar-item-beacons';
  app.root.querySelector('#selected-device-type kw-i18n')?.setAttribute('key', key);
}

function scanChannelLabel(index: number): Array<Node | string> {
  return index === 0
    ? [label('All Channels')]
    : [label('Channel'), h('span', { className: 'channel-number' }, String(SCAN_CHANNELS[index]))];
}

export function buildDeviceTools(app: App): HTMLElement {
  const deviceTypeButton = h(
    'button',
    { id: 'selected-device-type', className: 'titlebar-text-button' },
    label(app.deviceType === 'locators' ? 'sidebar-item-locators' : 'sidebar-item-beacons'),
    icon('chevronDown'),
  );
  const deviceTypes = menuPanel();
  deviceTypes.append(
    menuItem({ id: 'select-device-management-locators', key: 'sidebar-item-locators' }),
    menuItem({ id: 'select-device-management-beacons', key: 'sidebar-item-beacons' }),
  );

  const scanChannelButton = h('button', { id: 'selected-scan-channel', className: 'titlebar-text-button' });
  const channels = menuPanel();
  SCAN_CHANNELS.forEach((_, index) => {
    channels.append(
      menuItem({ id: 'select-device-management-scan-channel', data: { id: String(index) } }, ...scanChannelLabel(index)),
    );
  });
  // "All Channels" for index 0, else "Channel" and its number.
  const showScanChannel = (): void =>
    scanChannelButton.replaceChildren(...scanChannelLabel(app.scanChannelIndex), icon('chevronDown'));
  showScanChannel();
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL', showScanChannel);

  return h(
    'div',
    { id: 'devices', className: 'titlebar-left-area' },
    h('kw-dropdown', { className: 'device-type' }, deviceTypeButton, deviceTypes),
    h(
      'div',
      { id: 'beacon-tools', className: 'beacon-tools' },
      h('kw-dropdown', { className: 'scan-channel' }, scanChannelButton, channels),
    ),
  );
}

export function buildZoomTools(app: App): HTMLElement {
  const zoomValue = h('button', { className: 'titlebar-text-button zoom-value' }, '100%');
  const presets = menuPanel();
  for (const percent of ZOOM_PRESETS) {
    presets.append(menuItem({ id: 'titlebar-button-zoom-to', data: { id: String(percent) } }, `${percent}%`));
  }
  // The zoom factor (1 = 100 %) as a whole percentage.
  app.bus.on('STAGE_CHANGE_ZOOM', (factor) => {
    zoomValue.textContent = `${Math.round(factor * 100)}%`;
  });
  return h(
    'div',
    { id: 'project', className: 'titlebar-right-area' },
    toolButton('titlebar-button-zoom-out', 'zoomOut'),
    h('kw-dropdown', { className: 'zoom' }, zoomValue, presets),
    toolButton('titlebar-button-zoom-in', 'zoomIn'),
  );
}

export function buildRefreshTool(): HTMLElement {
  return h(
    'div',
    { id: 'devices', className: 'titlebar-right-area' },
    h(
      'button',
      { id: 'device-management-refresh', className: 'titlebar-text-button refresh' },
      icon('refresh'),
      label('Refresh'),
    ),
    h('span', { id: 'device-management-ports', className: 'titlebar-ports' }),
    h('button', { id: 'device-management-retry-failed', className: 'titlebar-text-button retry-failed' }, label('Retry failed')),
    h('button', { id: 'device-management-export-csv', className: 'titlebar-text-button export-csv' }, label('Export CSV...')),
  );
}
