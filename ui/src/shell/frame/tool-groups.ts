// The title bar's tool groups: project tools (undo, redo, pointer tools, heatmap, order, lock),
// device tools (device type, scan channel), zoom tools and the device refresh.

import { getHistory } from '../../project/current';
import { undo, redo } from '../actions';
import { h, icon, label } from '../dom';
import { bus, type OrderDirection } from '../event-bus';
import {
  editState,
  getDeviceType,
  getScanChannelIndex,
  SCAN_CHANNELS,
  type CursorMode,
} from '../state';
import { registerLockButton, runLockAction, runOrderAction } from './edit-area';
import { menuItem, menuPanel } from './menu';

export const ZOOM_PRESETS = [1, 10, 30, 50, 100, 200, 300, 500, 1000] as const;
const FLASH_MS = 100;

let undoButton: HTMLButtonElement | undefined;
let redoButton: HTMLButtonElement | undefined;
let zoomValue: HTMLElement | undefined;
let deviceTypeButton: HTMLElement | undefined;
let scanChannelButton: HTMLElement | undefined;

const toolButtons = new Map<CursorMode, HTMLElement>();
const flashTimers = new Map<HTMLElement, number>();

function separator(): HTMLElement {
  return h('div', { className: 'titlebar-separator' });
}

function toolButton(id: string, iconName: Parameters<typeof icon>[0]): HTMLButtonElement {
  return h('button', { id, className: 'titlebar-button' }, icon(iconName));
}

/** Writes the cursor mode, marks its tool button and tells the stage. */
export function setCursorMode(mode: CursorMode): void {
  editState.cursorMode = mode;
  for (const [m, button] of toolButtons) button.classList.toggle('selected', m === mode);
  bus.emit('CURSOR_MODE_CHANGE', mode);
}

/** Shows the button pressed for a moment, restarting the moment on a repeat. */
function flash(button: HTMLElement): void {
  button.classList.add('active');
  clearTimeout(flashTimers.get(button));
  flashTimers.set(
    button,
    window.setTimeout(() => button.classList.remove('active'), FLASH_MS),
  );
}

function flashAndRun(button: HTMLButtonElement | undefined, action: () => void): void {
  if (!button || button.disabled) return;
  flash(button);
  action();
}

function orderButton(id: string, iconName: Parameters<typeof icon>[0], direction: OrderDirection): HTMLElement {
  const button = toolButton(id, iconName);
  button.addEventListener('click', () => runOrderAction(direction));
  return button;
}

export function buildProjectTools(): HTMLElement {
  undoButton = toolButton('titlebar-button-undo', 'undo');
  redoButton = toolButton('titlebar-button-redo', 'redo');
  undoButton.disabled = true;
  redoButton.disabled = true;
  const move = toolButton('titlebar-button-move', 'move');
  const select = toolButton('titlebar-button-select', 'select');
  move.classList.add('selected');
  toolButtons.set('move', move).set('select', select);
  const heatmap = h(
    'button',
    { id: 'titlebar-button-heatmap', className: 'titlebar-button enabled' },
    h('span', { className: 'heatmap-disc' }),
  );
  const lock = toolButton('titlebar-button-lock', 'lockOpen');
  lock.addEventListener('click', runLockAction);
  registerLockButton(lock);

  bus.on('HISTORY_CHANGE', () => {
    const history = getHistory();
    if (!history || !undoButton || !redoButton) return;
    undoButton.disabled = !history.canUndo();
    redoButton.disabled = !history.canRedo();
  });
  bus.on('SHORTCUT_UNDO', () => flashAndRun(undoButton, undo));
  bus.on('SHORTCUT_REDO', () => flashAndRun(redoButton, redo));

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
export function showDeviceType(): void {
  const key = getDeviceType() === 'locators' ? 'sidebar-item-locators' : 'sidebar-item-beacons';
  deviceTypeButton?.querySelector('kw-i18n')?.setAttribute('key', key);
}

/** Shows the scan channel: "All Channels" for index 0, else "Channel" and its number. */
export function showScanChannel(): void {
  if (!scanChannelButton) return;
  scanChannelButton.replaceChildren(...scanChannelLabel(getScanChannelIndex()), icon('chevronDown'));
}

function scanChannelLabel(index: number): Array<Node | string> {
  return index === 0
    ? [label('All Channels')]
    : [label('Channel'), h('span', { className: 'channel-number' }, String(SCAN_CHANNELS[index]))];
}

export function buildDeviceTools(): HTMLElement {
  deviceTypeButton = h(
    'button',
    { id: 'selected-device-type', className: 'titlebar-text-button' },
    label('sidebar-item-locators'),
    icon('chevronDown'),
  );
  const deviceTypes = menuPanel();
  deviceTypes.append(
    menuItem({ id: 'select-device-management-locators', key: 'sidebar-item-locators' }),
    menuItem({ id: 'select-device-management-beacons', key: 'sidebar-item-beacons' }),
  );

  scanChannelButton = h('button', { id: 'selected-scan-channel', className: 'titlebar-text-button' });
  const channels = menuPanel();
  SCAN_CHANNELS.forEach((_, index) => {
    channels.append(
      menuItem(
        { id: 'select-device-management-scan-channel', data: { id: String(index) } },
        ...scanChannelLabel(index),
      ),
    );
  });
  showScanChannel();
  showDeviceType();
  bus.on('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL', showScanChannel);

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

/** Shows a zoom factor (1 = 100 %) as a whole percentage. */
export function showZoom(factor: number): void {
  if (zoomValue) zoomValue.textContent = `${Math.round(factor * 100)}%`;
}

export function buildZoomTools(): HTMLElement {
  zoomValue = h('button', { className: 'titlebar-text-button zoom-value' }, '100%');
  const presets = menuPanel();
  for (const percent of ZOOM_PRESETS) {
    presets.append(
      menuItem({ id: 'titlebar-button-zoom-to', data: { id: String(percent) } }, `${percent}%`),
    );
  }
  bus.on('STAGE_CHANGE_ZOOM', showZoom);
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
  );
}
