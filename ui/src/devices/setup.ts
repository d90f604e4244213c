// Builds the device pages once at start-up and connects them to the application's events; the
// application takes them down again when it goes away.

import { listenDroppedEvents } from '../host/udp';
import type { App } from '../shell/app';
import { isMacPlatform } from '../shell/platform';
import { showFailure } from '../shell/project-services';
import type { PlanAccess } from './bind-dialog';
import { BeaconPage } from './beacon-page';
import { DeviceLink } from './device-link';
import { hostTransport } from './host-transport';
import { LocatorPage } from './locator-page';
import { showPorts } from './ports';
import { exportCsv } from './table-export';

export interface DevicePages {
  link: DeviceLink;
  locators: LocatorPage;
  beacons: BeaconPage;
}

/** The open project as the device pages reach it; `bind` writes MACs into it as history. */
function planAccess(app: App, bind: PlanAccess['bind']): PlanAccess {
  return {
    document: () => app.project?.vtData,
    bind,
    // A new or opened project makes a new history, which announces itself like any change.
    onChange: (listener) => app.bus.on('HISTORY_CHANGE', listener),
  };
}

export function buildDevicePages(app: App, bind: PlanAccess['bind'] = async () => undefined): DevicePages {
  const link = new DeviceLink(hostTransport);
  const isMac = isMacPlatform(app.currentPlatform);
  const onFront = (): void => app.bus.emit('TITLEBAR_EDIT', 'devices');
  const locators = new LocatorPage({
    link,
    isMac,
    isActive: () => app.deviceType === 'locators',
    onFront,
    plan: planAccess(app, bind),
    onBindingCounts: (counts) => app.bus.emit('DEVICES_PLAN_COUNTS', counts),
    onOnline: (online, offline) => app.bus.emit('DEVICES_ONLINE', online, offline),
  });
  app.root.append(locators.table.element);
  app.own(() => locators.dispose());
  const beacons = new BeaconPage({
    link,
    isMac,
    isActive: () => app.deviceType === 'beacons',
    scanChannelIndex: () => app.scanChannelIndex,
    onFront,
  });
  app.root.append(beacons.table.element);
  app.own(() => beacons.dispose());
  app.bus.on('SIDEBAR_SELECT', (id) => {
    const devices = id === 'sidebar-item-devices';
    const ports = app.root.querySelector<HTMLElement>('#device-management-ports');
    if (devices && ports) void showPorts(ports);
    locators.select(devices && app.deviceType === 'locators');
    beacons.select(devices && app.deviceType === 'beacons');
  });
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_REFRESH', () => {
    locators.refresh();
    beacons.refresh();
  });
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL', () => beacons.scanChannelChanged());
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_FILTER', (text) => {
    locators.table.element.filter = text;
    beacons.table.element.filter = text;
  });
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_RETRY_FAILED', () => {
    const retried = app.deviceType === 'locators' ? locators.retryFailed() : beacons.retryFailed();
    if (retried === 0) void showFailure('No row of the last operation failed');
  });
  app.own(listenDroppedEvents((count) => app.bus.emit('DEVICES_DROPPED', count)));
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_EXPORT_CSV', () => {
    const type = app.deviceType;
    void exportCsv(type === 'locators' ? locators.table : beacons.table, type);
  });
  return { link, locators, beacons };
}
