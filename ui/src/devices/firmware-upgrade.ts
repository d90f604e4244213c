// Firmware upgrade: the chosen image is registered with the host's file server under a new name,
// and each selected locator with an address is told where to fetch it. The locators' progress
// reports reach their rows through the locator page.

import { openDialog } from '../host/dialog';
import { addFile, getHttpInfo } from '../host/file-server';
import { KwI18n } from '../i18n/kw-i18n';
import { newId } from '../project/new-id';
import { atFirmwareUpdate, textBytes } from './at-text';
import type { DeviceLink } from './device-link';
import { STATUS, type LocatorTable } from './locator-table';
import type { UpgradeRuns, UpgradeSummary } from './upgrade-runs';

/** What an upgrade works with: the link, the rows it reports in and the runs that watch it. */
export interface UpgradeContext {
  link: DeviceLink;
  table: LocatorTable;
  upgrades: UpgradeRuns;
}

/**
 * Asks for an image and sends the upgrade command to each of `macs`; resolves when all are sent.
 * Each locator then ends upgraded, failed by its own report, or failed for want of progress.
 */
export async function upgradeFirmware(
  { link, table, upgrades }: UpgradeContext,
  macs: readonly string[],
  onFinished: (summary: UpgradeSummary) => void = () => undefined,
): Promise<void> {
  const path = await openDialog({
    title: 'BIN',
    multiple: false,
    directory: false,
    filters: [{ name: KwI18n.t('context-menu-image'), extensions: ['bin'] }],
  });
  if (typeof path !== 'string') return;
  const name = `${newId()}.bin`;
  let port: number;
  try {
    await addFile(name, path);
    const info = await getHttpInfo();
    console.log('http info', info);
    port = info.port;
  } catch (e) {
    console.error('firmware upgrade stopped:', e);
    return;
  }
  const location = `:${port}/${name}`;
  const run = upgrades.start(macs, {
    stalled: (mac) => table.setStatus(mac, STATUS.upgradeStalled),
    finished: onFinished,
  });
  for (const mac of macs) {
    const addr = link.book.addressByMac.get(mac);
    if (addr === undefined) {
      table.setStatus(mac, STATUS.notSent);
      run.notSent(mac);
      continue;
    }
    console.log('upgrade', mac, 'from', location);
    table.setStatus(mac, STATUS.sending);
    run.sent(mac);
    link.transport.send(addr, textBytes(atFirmwareUpdate(location))).catch((e: unknown) => console.error(e));
  }
}
