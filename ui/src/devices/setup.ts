// Builds the device pages once at start-up and connects them to the frame's events.

import { bus } from '../shell/event-bus';
import { isMacPlatform } from '../shell/platform';
import { getDeviceType } from '../shell/state';
import { DeviceLink } from './device-link';
import { hostTransport } from './host-transport';
import { LocatorPage } from './locator-page';

export interface DevicePages {
  link: DeviceLink;
  locators: LocatorPage;
}

export function buildDevicePages(): DevicePages {
  const link = new DeviceLink(hostTransport);
  const isActive = (): boolean => getDeviceType() === 'locators';
  const locators = new LocatorPage({
    link,
    isMac: isMacPlatform(),
    isActive,
    onFront: () => bus.emit('TITLEBAR_EDIT', 'devices'),
  });
  bus.on('SIDEBAR_SELECT', (id) => locators.select(id === 'sidebar-item-devices' && isActive()));
  bus.on('TITLEBAR_DEVICE_MANAGEMENT_REFRESH', () => locators.refresh());
  return { link, locators };
}
