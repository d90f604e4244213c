// Builds the device pages once at start-up and connects them to the application's events; the
// application takes them down again when it goes away.

import type { App } from '../shell/app';
import { isMacPlatform } from '../shell/platform';
import { BeaconPage } from './beacon-page';
import { DeviceLink } from './device-link';
import { hostTransport } from './host-transport';
import { LocatorPage } from './locator-page';
import { exportCsv } from './table-export';

export interface DevicePages {
  link: DeviceLink;
  locators: LocatorPage;
  beacons: BeaconPage;
}

export function buildDevicePages(app: App): DevicePages {
  const link = new DeviceLink(hostTransport);
  const isMac = isMacPlatform(app.currentPlatform);
  const onFront = (): void => app.bus.emit('TITLEBAR_EDIT', 'devices');
  const locators = new LocatorPage({ link, isMac, isActive: () => app.deviceType === 'locators', onFront });
  app.own(() => locators.dispose());
  const beacons = new BeaconPage({
    link,
    isMac,
    isActive: () => app.deviceType === 'beacons',
    scanChannelIndex: () => app.scanChannelIndex,
    onFront,
  });
  app.own(() => beacons.dispose());
  app.bus.on('SIDEBAR_SELECT', (id) => {
    const devices = id === 'sidebar-item-devices';
    locators.select(devices && app.deviceType === 'locators');
    beacons.select(devices && app.deviceType === 'beacons');
  });
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_REFRESH', () => {
    locators.refresh();
    beacons.refresh();
  });
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_SELECT_SCAN_CHANNEL', () => beacons.scanChannelChanged());
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_EXPORT_CSV', () => {
    const type = app.deviceType;
    void exportCsv(type === 'locators' ? locators.table : beacons.table, type);
  });
  return { link, locators, beacons };
}
