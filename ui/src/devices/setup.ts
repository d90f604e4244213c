// Builds the device pages once at start-up and connects them to the application's events; the
// application takes them down again when it goes away.

import type { App } from '../shell/app';
import { isMacPlatform } from '../shell/platform';
import { DeviceLink } from './device-link';
import { hostTransport } from './host-transport';
import { LocatorPage } from './locator-page';

export interface DevicePages {
  link: DeviceLink;
  locators: LocatorPage;
}

export function buildDevicePages(app: App): DevicePages {
  const link = new DeviceLink(hostTransport);
  const isActive = (): boolean => app.deviceType === 'locators';
  const locators = new LocatorPage({
    link,
    isMac: isMacPlatform(app.currentPlatform),
    isActive,
    onFront: () => app.bus.emit('TITLEBAR_EDIT', 'devices'),
  });
  app.own(() => locators.dispose());
  app.bus.on('SIDEBAR_SELECT', (id) => locators.select(id === 'sidebar-item-devices' && isActive()));
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_REFRESH', () => locators.refresh());
  return { link, locators };
}
