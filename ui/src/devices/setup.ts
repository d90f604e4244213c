// Builds the device pages once at start-up and connects them to the application's events; the
// application takes them down again when it goes away.

import type { App } from '../shell/app';
import { isMacPlatform } from '../shell/platform';
import type { PlanAccess } from './bind-dialog';
import { DeviceLink } from './device-link';
import { hostTransport } from './host-transport';
import { LocatorPage } from './locator-page';

export interface DevicePages {
  link: DeviceLink;
  locators: LocatorPage;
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
  const isActive = (): boolean => app.deviceType === 'locators';
  const locators = new LocatorPage({
    link,
    isMac: isMacPlatform(app.currentPlatform),
    isActive,
    onFront: () => app.bus.emit('TITLEBAR_EDIT', 'devices'),
    plan: planAccess(app, bind),
    onBindingCounts: (counts) => app.bus.emit('DEVICES_PLAN_COUNTS', counts),
    onOnline: (macs) => app.bus.emit('DEVICES_ONLINE', macs),
  });
  app.own(() => locators.dispose());
  app.bus.on('SIDEBAR_SELECT', (id) => locators.select(id === 'sidebar-item-devices' && isActive()));
  app.bus.on('TITLEBAR_DEVICE_MANAGEMENT_REFRESH', () => locators.refresh());
  return { link, locators };
}
