// Firmware upgrade: the chosen image is registered with the host's file server under a new name;
// the user confirms the image (name, size, SHA-256) and the locators; each selected locator with
// an address is then told where to fetch it. The locators' progress reports reach their rows
// through the locator page, and the end of the run is summed up.

import { showMessageDialog, type DialogButton } from '../components/dialogs';
import { openDialog } from '../host/dialog';
import { addFile, getHttpInfo, type AddedFile } from '../host/file-server';
import { KwI18n } from '../i18n/kw-i18n';
import type { MessageKey } from '../i18n/message-keys';
import { newId } from '../project/new-id';
import { h, label } from '../shell/dom';
import { atFirmwareUpdate, textBytes } from './at-text';
import type { DeviceLink } from './device-link';
import type { LastOperation } from './last-operation';
import { STATUS, type LocatorRow, type LocatorTable } from './locator-table';
import type { UpgradeRuns, UpgradeSummary } from './upgrade-runs';

/** What an upgrade works with: the link, the rows it reports in and the runs that watch it. */
export interface UpgradeContext {
  link: DeviceLink;
  table: LocatorTable;
  upgrades: UpgradeRuns;
  last: LastOperation<LocatorRow>;
}

/**
 * Asks for an image, shows what it is and which locators it goes to, and on OK sends the upgrade
 * command to each of `macs` that has an address. Each locator then ends upgraded, failed by its
 * own report, or failed for want of progress; `onFinished` gets the sum.
 */
export async function upgradeFirmware(
  context: UpgradeContext,
  rows: readonly LocatorRow[],
  onFinished: (summary: UpgradeSummary) => void = showUpgradeSummary,
): Promise<void> {
  const macs = rows.map((r) => r.mac);
  const path = await openDialog({
    title: 'BIN',
    multiple: false,
    directory: false,
    filters: [{ name: KwI18n.t('context-menu-image'), extensions: ['bin'] }],
  });
  if (typeof path !== 'string') return;
  const name = `${newId()}.bin`;
  let image: AddedFile;
  try {
    image = await addFile(name, path);
  } catch (e) {
    console.error('firmware upgrade stopped:', e);
    return refuse('The firmware image could not be read', path);
  }
  // An empty image would leave the locators without firmware.
  if (image.size === 0) return refuse('The firmware image is empty', path);
  let port: number;
  try {
    const info = await getHttpInfo();
    console.log('http info', info);
    port = info.port;
  } catch (e) {
    console.error('firmware upgrade stopped:', e);
    return refuse('The file server is not running', String(e));
  }
  if (!(await confirmUpgrade(path, image, macs))) return;
  const location = `:${port}/${name}`;
  // A retry sends the same image, still registered, to the locators that failed.
  context.last.start(rows, (chosenRows) => sendUpgrade(context, location, chosenRows.map((r) => r.mac), onFinished));
}

/** Tells each of `macs` with an address to fetch the image at `location`, and watches them. */
function sendUpgrade(
  { link, table, upgrades }: UpgradeContext,
  location: string,
  macs: readonly string[],
  onFinished: (summary: UpgradeSummary) => void,
): void {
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

const close: DialogButton = { text: 'OK', className: 'primary', callback: (dialog) => dialog.remove() };

/** The file's name without its folders. */
function baseName(path: string): string {
  return path.split(/[\\/]/).pop() ?? path;
}

function refuse(key: MessageKey, detail: string): void {
  showMessageDialog(h('div', { className: 'upgrade-message' }, label(key, 'danger'), h('div', { className: 'detail' }, detail)), [close]);
}

/** One "name: value" line of the confirmation. */
function fact(name: Node | string, value: string, className = ''): HTMLElement {
  return h('div', { className: `fact ${className}` }, h('span', { className: 'name' }, name, ':'), h('span', { className: 'value' }, value));
}

function confirmUpgrade(path: string, image: AddedFile, macs: readonly string[]): Promise<boolean> {
  return new Promise((resolve) => {
    const size = `${image.size.toLocaleString(KwI18n.current)} ${KwI18n.t('bytes')}`;
    const body = h(
      'div',
      { className: 'upgrade-message' },
      label('Upgrade the firmware of these locators?'),
      fact(label('Firmware image'), baseName(path)),
      fact(label('File size'), size),
      fact('SHA-256', image.sha256, 'digest'),
      fact(label('sidebar-item-locators'), macs.join(', '), 'macs'),
    );
    showMessageDialog(body, [
      { text: 'Cancel', callback: (dialog) => (dialog.remove(), resolve(false)) },
      { text: 'OK', className: 'primary', callback: (dialog) => (dialog.remove(), resolve(true)) },
    ]);
  });
}

/** "3 of 5 upgraded, 2 failed", red when any failed, and the ones that did. */
export function upgradeSummaryText({ total, upgraded, failed }: UpgradeSummary): string {
  return KwI18n.t('{upgraded} of {total} upgraded, {failed} failed')
    .replace('{upgraded}', String(upgraded))
    .replace('{total}', String(total))
    .replace('{failed}', String(failed));
}

function showUpgradeSummary(summary: UpgradeSummary): void {
  const line = h('div', { className: summary.failed > 0 ? 'status-danger' : 'status-success' }, upgradeSummaryText(summary));
  const failed = summary.failedMacs.length > 0 ? [fact(label('Failed'), summary.failedMacs.join(', '), 'macs')] : [];
  showMessageDialog(h('div', { className: 'upgrade-message upgrade-summary' }, line, ...failed), [close]);
}
