// The button routing table: what each button of the frame does, by button id (the same id may
// stand on several buttons). It is attached once, when the document is ready, to every button
// that exists then; buttons made later carry their own handlers.

import { KwI18n } from '../i18n/kw-i18n';
import { getProject } from '../project/current';
import {
  centerStage,
  gotoXAxis,
  gotoYAxis,
  newProject,
  openProject,
  redo,
  saveProject,
  saveProjectAs,
  undo,
  zoomIn,
  zoomOut,
  zoomTo,
} from './actions';
import { bus, type SidebarItemId } from './event-bus';
import { foldDrawer, showDrawerList } from './frame/sidebar-drawer';
import { EDITOR_ITEMS, highlightSidebarItem } from './frame/sidebar';
import { setCursorMode } from './frame/tool-groups';
import {
  getScanChannelIndex,
  isAwayFromEditor,
  isHeatmapEnabled,
  setDeviceType,
  setHeatmapEnabled,
  setScanChannelIndex,
  type DeviceType,
} from './state';

type Route = (button: HTMLElement) => void;

/**
 * A sidebar press: tell the pages, then highlight and open the item's list. From a device page or
 * the deployment page, an editor item first returns to the editor in floor mode, with nothing
 * highlighted and the drawer folded.
 */
export function selectSidebarItem(id: SidebarItemId): void {
  bus.emit('SIDEBAR_SELECT', id);
  const returning = isAwayFromEditor() && EDITOR_ITEMS.has(id);
  highlightSidebarItem(returning ? undefined : id);
  if (returning) {
    bus.emit('TITLEBAR_EDIT', 'floor', getProject()?.floor);
    foldDrawer();
  } else {
    showDrawerList(id);
  }
}

function selectDeviceType(type: DeviceType): void {
  setDeviceType(type);
  bus.emit('TITLEBAR_EDIT', 'devices');
  bus.emit('SIDEBAR_SELECT', 'sidebar-item-devices');
}

function selectScanChannel(button: HTMLElement): void {
  const index = Number(button.dataset['id']);
  if (index === getScanChannelIndex()) return;
  setScanChannelIndex(index);
  bus.emit('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL');
}

function toggleHeatmap(button: HTMLElement): void {
  button.classList.toggle('enabled');
  setHeatmapEnabled(!isHeatmapEnabled());
}

function chooseLanguage(button: HTMLElement): void {
  const key = button.dataset['id'];
  if (!key) return;
  KwI18n.setLang(key);
  bus.emit('LANG_CHANGE');
}

const sidebarRoute =
  (id: SidebarItemId): Route =>
  () =>
    selectSidebarItem(id);

export const ROUTES: Readonly<Record<string, Route>> = {
  'sidebar-menu-folder': () => {
    highlightSidebarItem(undefined);
    foldDrawer();
  },
  'sidebar-item-floors': sidebarRoute('sidebar-item-floors'),
  'sidebar-item-locators': sidebarRoute('sidebar-item-locators'),
  'sidebar-item-images': sidebarRoute('sidebar-item-images'),
  'sidebar-item-dimensions': sidebarRoute('sidebar-item-dimensions'),
  'sidebar-item-devices': sidebarRoute('sidebar-item-devices'),
  'sidebar-item-deploy': sidebarRoute('sidebar-item-deploy'),
  'titlebar-new-project': newProject,
  'titlebar-open-project': () => openProject(),
  'titlebar-save': saveProject,
  'titlebar-save-as': saveProjectAs,
  'axes-origin': centerStage,
  'axes-x-axis': gotoXAxis,
  'axes-y-axis': gotoYAxis,
  'titlebar-button-undo': undo,
  'titlebar-button-redo': redo,
  'titlebar-button-move': () => setCursorMode('move'),
  'titlebar-button-select': () => setCursorMode('select'),
  'titlebar-button-heatmap': toggleHeatmap,
  'titlebar-language': chooseLanguage,
  'select-device-management-locators': () => selectDeviceType('locators'),
  'select-device-management-beacons': () => selectDeviceType('beacons'),
  'select-device-management-scan-channel': selectScanChannel,
  'device-management-refresh': () => bus.emit('TITLEBAR_DEVICE_MANAGEMENT_REFRESH'),
  'titlebar-button-zoom-out': zoomOut,
  'titlebar-button-zoom-in': zoomIn,
  'titlebar-button-zoom-to': (button) => zoomTo(Number(button.dataset['id'])),
};

/** Gives every routed button under `root` its action. */
export function attachButtonRouting(root: ParentNode = document): void {
  for (const button of root.querySelectorAll<HTMLElement>('button[id]')) {
    const route = Object.hasOwn(ROUTES, button.id) ? ROUTES[button.id] : undefined;
    if (route) button.addEventListener('click', () => route(button));
  }
}
