// The title bar's tool groups: project tools (undo, redo, pointer tools, heatmap, order, lock),
// device tools (device type, scan channel), zoom tools and the device refresh.

import type { App } from '../app';
import { isEnabled } from '../command-table';
import { h, icon, label } from '../dom';
import type { CursorMode, OrderDirection } from '../event-bus';
import { HEATMAP_VIEWS, SCAN_CHANNELS, type HeatmapView } from '../state';
import type { MessageKey } from '../../i18n/message-keys';
import { menuItem, menuPanel } from './menu';
import { localisation, t } from '../../i18n/localisation';

export const ZOOM_PRESETS = [1, 10, 30, 50, 100, 200, 300, 500, 1000] as const;

function separator(): HTMLElement {
  return h('div', { className: 'titlebar-separator' });
}

function toolButton(id: string, iconName: Parameters<typeof icon>[0]): HTMLButtonElement {
  return h('button', { id, className: 'titlebar-button' }, icon(iconName));
}

const HEATMAP_VIEW_KEYS: Record<HeatmapView, MessageKey> = {
  coverage: 'Coverage',
  accuracy: 'Accuracy',
  'single-failure': 'Single failure',
};

/**
 * The choice of what the heatmap shows, a narrow button beside the heatmap's (the title bar's
 * room goes to the edit area): its tooltip names the view shown, and its entry is marked.
 */
function buildHeatmapViewChoice(app: App): HTMLElement {
  const button = h('button', { id: 'titlebar-heatmap-view', className: 'titlebar-button heatmap-view' }, icon('chevronDown'));
  const views = menuPanel();
  const entries = HEATMAP_VIEWS.map((view) => {
    const entry = menuItem({ id: 'select-heatmap-view', key: HEATMAP_VIEW_KEYS[view], data: { id: view } });
    views.append(entry);
    return entry;
  });
  const show = (): void => {
    button.title = t(HEATMAP_VIEW_KEYS[app.heatmapView]);
    button.dataset['view'] = app.heatmapView;
    entries.forEach((entry, i) => entry.classList.toggle('selected', HEATMAP_VIEWS[i] === app.heatmapView));
  };
  show();
  app.own(app.onHeatmapSwitch(show));
  app.bus.on('LANG_CHANGE', show);
  return h('kw-dropdown', { className: 'heatmap-view-choice' }, button, views);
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
    buildHeatmapViewChoice(app),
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

/** The device tables' filter field: rows whose text contains what is typed stay in sight. */
function deviceFilter(app: App): HTMLInputElement {
  const input = h('input', {
    id: 'device-management-filter',
    className: 'titlebar-filter',
    attributes: { type: 'search', spellcheck: 'false', autocomplete: 'off' },
  });
  const showPlaceholder = (): void => {
    input.placeholder = t('Filter rows');
    input.title = input.placeholder;
  };
  app.own(localisation.addView(showPlaceholder));
  showPlaceholder();
  input.addEventListener('input', () => app.bus.emit('TITLEBAR_DEVICE_MANAGEMENT_FILTER', input.value));
  // Keys typed here are the field's own: no shortcut of the editor or the tables takes them.
  input.addEventListener('keydown', (event) => event.stopPropagation());
  return input;
}

export function buildRefreshTool(app: App): HTMLElement {
  return h(
    'div',
    { id: 'devices', className: 'titlebar-right-area' },
    deviceFilter(app),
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
