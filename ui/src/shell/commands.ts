// The program's commands, declared once each (see `command-table.ts`). Their order is the order in
// which the shortcut keys are tried and the order of the menu entries within a section.

import { localisation } from '../i18n/localisation';
import { newProject, openProject, redo, saveProject, saveProjectAs, undo } from './actions';
import type { App } from './app';
import type { Command } from './command-table';
import { SIDEBAR_ITEM_IDS, type SidebarItemId } from './event-bus';
import { highlightSidebarItem, selectSidebarItem } from './frame/sidebar';
import { HEATMAP_VIEWS, type DeviceType, type HeatmapView } from './state';

export type AppCommand = Command<App>;

function selectDeviceType(app: App, type: DeviceType): void {
  app.setDeviceType(type);
  app.bus.emit('TITLEBAR_EDIT', 'devices');
  app.bus.emit('SIDEBAR_SELECT', 'sidebar-item-devices');
}

function selectScanChannel(app: App, button: HTMLElement | undefined): void {
  const index = Number(button?.dataset['id']);
  if (index === app.scanChannelIndex) return;
  app.setScanChannelIndex(index);
  app.bus.emit('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL');
}

function toggleHeatmap(app: App, button: HTMLElement | undefined): void {
  button?.classList.toggle('enabled');
  app.setHeatmapEnabled(!app.heatmapEnabled);
}

function chooseHeatmapView(app: App, button: HTMLElement | undefined): void {
  const view = button?.dataset['id'];
  if (HEATMAP_VIEWS.includes(view as HeatmapView)) app.setHeatmapView(view as HeatmapView);
}

function chooseLanguage(app: App, button: HTMLElement | undefined): void {
  const key = button?.dataset['id'];
  if (!key) return;
  localisation.setLang(key);
  app.bus.emit('LANG_CHANGE');
}

const sidebarCommand = (id: SidebarItemId): AppCommand => ({ id, run: (app) => selectSidebarItem(app, id) });

export const COMMANDS: readonly AppCommand[] = [
  // Commands with shortcut keys, in the order the keys are tried.
  {
    id: 'titlebar-button-undo',
    shortcut: { keys: 'Ctrl+Z', event: 'SHORTCUT_UNDO', pressButton: true, inTextField: 'field' },
    enabled: (app) => app.history?.canUndo() ?? false,
    run: undo,
  },
  {
    id: 'titlebar-button-redo',
    shortcut: { keys: 'Ctrl+Shift+Z', event: 'SHORTCUT_REDO', pressButton: true, inTextField: 'field' },
    enabled: (app) => app.history?.canRedo() ?? false,
    run: redo,
  },
  {
    id: 'titlebar-new-project',
    label: 'titlebar-new-project',
    shortcut: { keys: 'Ctrl+N', event: 'SHORTCUT_NEW', inTextField: 'commit' },
    menu: 'open',
    run: newProject,
  },
  {
    id: 'titlebar-open-project',
    label: 'titlebar-open-project',
    shortcut: { keys: 'Ctrl+O', event: 'SHORTCUT_OPEN', inTextField: 'commit' },
    menu: 'open',
    run: (app) => openProject(app),
  },
  {
    id: 'titlebar-save',
    label: 'titlebar-save',
    shortcut: { keys: 'Ctrl+S', event: 'SHORTCUT_SAVE', inTextField: 'commit' },
    menu: 'save',
    run: saveProject,
  },
  {
    id: 'titlebar-save-as',
    label: 'titlebar-save-as',
    shortcut: { keys: 'Ctrl+Shift+S', event: 'SHORTCUT_SAVE_AS', inTextField: 'commit' },
    menu: 'save',
    run: saveProjectAs,
  },
  {
    id: 'titlebar-project-settings',
    label: 'Project settings...',
    menu: 'save',
    enabled: (app) => app.project !== undefined,
    run: (app) => app.bus.emit('PROJECT_SETTINGS_OPEN'),
  },
  {
    id: 'titlebar-export-report',
    label: 'titlebar-export-report',
    shortcut: { keys: 'Ctrl+P' },
    menu: 'save',
    enabled: (app) => app.project !== undefined,
    run: (app) => app.bus.emit('REPORT_EXPORT'),
  },
  {
    id: 'titlebar-export-floor-image',
    label: 'titlebar-export-floor-image',
    menu: 'save',
    enabled: (app) => app.project !== undefined,
    run: (app) => app.bus.emit('FLOOR_IMAGE_EXPORT'),
  },
  // The editor answers the delete key itself: only it knows whether the stage has the focus.
  { id: 'delete-selection', shortcut: { keys: 'Delete', event: 'SHORTCUT_DELETE' } },
  {
    id: 'titlebar-button-zoom-in',
    shortcut: { keys: 'Ctrl+=', event: 'SHORTCUT_ZOOM_IN' },
    run: (app) => app.project?.zoomIn(),
  },
  {
    id: 'titlebar-button-zoom-out',
    shortcut: { keys: 'Ctrl+-', event: 'SHORTCUT_ZOOM_OUT' },
    run: (app) => app.project?.zoomOut(),
  },

  // Buttons of the frame.
  {
    id: 'sidebar-menu-folder',
    run: (app) => {
      highlightSidebarItem(app, undefined);
      app.drawer.fold();
    },
  },
  ...SIDEBAR_ITEM_IDS.map(sidebarCommand),
  { id: 'axes-origin', run: (app) => app.project?.centerStage() },
  { id: 'axes-x-axis', run: (app) => app.project?.gotoXAxis() },
  { id: 'axes-y-axis', run: (app) => app.project?.gotoYAxis() },
  { id: 'titlebar-button-move', run: (app) => app.setCursorMode('move') },
  { id: 'titlebar-button-select', run: (app) => app.setCursorMode('select') },
  { id: 'titlebar-button-heatmap', run: toggleHeatmap },
  { id: 'select-heatmap-view', run: chooseHeatmapView },
  { id: 'titlebar-language', run: chooseLanguage },
  { id: 'select-device-management-locators', run: (app) => selectDeviceType(app, 'locators') },
  { id: 'select-device-management-beacons', run: (app) => selectDeviceType(app, 'beacons') },
  { id: 'select-device-management-scan-channel', run: selectScanChannel },
  { id: 'device-management-refresh', run: (app) => app.bus.emit('TITLEBAR_DEVICE_MANAGEMENT_REFRESH') },
  {
    id: 'titlebar-button-zoom-to',
    run: (app, button) => app.project?.zoomTo(Number(button?.dataset['id'])),
  },
  { id: 'device-management-export-csv', run: (app) => app.bus.emit('TITLEBAR_DEVICE_MANAGEMENT_EXPORT_CSV') },
  { id: 'device-management-retry-failed', run: (app) => app.bus.emit('TITLEBAR_DEVICE_MANAGEMENT_RETRY_FAILED') },
];
