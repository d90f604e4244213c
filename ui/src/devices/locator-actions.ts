// The locator menu and what each entry does to the selected rows: copy MAC, the scan-channel,
// network, heartbeat and MAC dialogs, restart, factory reset and firmware upgrade. Each command's
// results go to the row found by MAC, when it still exists.

import { showFormDialog, showMessageDialog, type DialogButton } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import { writeText } from '../host/clipboard';
import type { MessageKey } from '../i18n/message-keys';
import { mostFrequent } from '../shell/most-frequent';
import { RADIO_CHANNELS } from '../shell/state';
import { AT_FACTORY, AT_RESET, AT_SAVE_CONFIG, atSetScanChannels } from './at-text';
import type { DeviceLink } from './device-link';
import { upgradeFirmware } from './firmware-upgrade';
import type { LastOperation } from './last-operation';
import type { UpgradeRuns } from './upgrade-runs';
import { CMD_HEARTBEAT, CMD_NETWORK, CMD_SET_MAC, macBytes, macText, modelKind, scanChannelMask } from './frame';
import { checkScanChannels, heartbeatSettings, isMacText, networkSettings, numberedAddresses } from './locator-settings';
import { STATUS, type LocatorRow, type LocatorTable, type Status } from './locator-table';

const TIMEOUT_MS = 1000;

/** What the actions work on: the table, the link, and the MACs waiting to come back after a restart. */
export interface LocatorContext {
  table: LocatorTable;
  link: DeviceLink;
  awaitingRestart: Set<string>;
  upgrades: UpgradeRuns;
  /** The last operation started from the menu, for "Retry failed". */
  last: LastOperation<LocatorRow>;
  /** Opens the dialog that binds a row to a planned locator. */
  bind(row: LocatorRow): void;
}

type Action = (context: LocatorContext, selection: LocatorRow[]) => void;

/** The menu entries in order; null stands for a divider. */
export const LOCATOR_MENU: ReadonlyArray<{ id: string; key: MessageKey; run: Action } | null> = [
  { id: 'copy-mac', key: 'Copy MAC', run: copyMac },
  { id: 'bind-plan', key: 'Bind to planned locator...', run: (c, rows) => rows[0] && c.bind(rows[0]) },
  null,
  { id: 'scan-channel', key: 'context-menu-channel', run: scanChannelDialog },
  { id: 'network', key: 'context-menu-network', run: networkDialog },
  { id: 'heartbeat', key: 'context-menu-heartbeat', run: heartbeatDialog },
  null,
  { id: 'mac', key: 'context-menu-mac', run: macDialog },
  { id: 'dfu', key: 'context-menu-dfu', run: (c, rows) => void upgradeFirmware(c, rows) },
  null,
  { id: 'restart', key: 'context-menu-restart', run: restart },
  { id: 'reset-factory', key: 'context-menu-reset-factory', run: factoryResetDialog },
];

/** Builds the locator menu for a `kw-context-menu`. */
export function fillLocatorMenu(menu: HTMLElement, context: LocatorContext, selection: LocatorRow[]): void {
  for (const entry of LOCATOR_MENU) {
    if (!entry) {
      const divider = document.createElement('div');
      divider.className = 'kw-dropdown-menu-divider';
      menu.append(divider);
      continue;
    }
    const button = document.createElement('button');
    button.type = 'button';
    button.id = entry.id;
    button.className = 'kw-dropdown-menu-item';
    const label = document.createElement('kw-i18n');
    label.setAttribute('key', entry.key);
    button.append(label);
    button.addEventListener('click', () => entry.run(context, selection));
    menu.append(button);
  }
}

const macsOf = (rows: readonly LocatorRow[]): string[] => rows.map((r) => r.mac);

/**
 * Shows "Sending command" on the rows a command is about to go to, and answers them; a row
 * without a known address cannot be sent to, and says so instead.
 */
function markSending({ table, link }: LocatorContext, rows: readonly LocatorRow[]): LocatorRow[] {
  return rows.filter((row) => {
    const known = link.book.addressByMac.has(row.mac);
    table.setStatus(row.mac, known ? STATUS.sending : STATUS.notSent);
    return known;
  });
}

/**
 * Sends one AT command to the rows (and again to them when the user repeats the operation), each
 * marked as sent first; `onReply` takes each locator's answer, a silent one shows `timeoutStatus`.
 */
function sendAtToRows(context: LocatorContext, rows: LocatorRow[], command: string, onReply: (mac: string) => void, timeoutStatus: Status): void {
  const { table, link } = context;
  context.last.start(rows, (chosenRows) =>
    link.sendAtCommand(macsOf(markSending(context, chosenRows)), command, TIMEOUT_MS, onReply, (mac) => table.setStatus(mac, timeoutStatus)),
  );
}

const CANCEL: DialogButton = { text: 'Cancel', callback: (dialog) => dialog.remove() };
const ok = (callback: (dialog: KwModal) => void): DialogButton => ({ text: 'OK', className: 'primary', callback });

function copyMac(_context: LocatorContext, rows: LocatorRow[]): void {
  const first = rows[0];
  if (first) writeText(first.mac.replaceAll(':', '')).catch((e: unknown) => console.error(e));
}

function alarm(dialog: KwModal, key: MessageKey | ''): void {
  const line = dialog.querySelector<HTMLElement>('.alarm')!;
  line.replaceChildren();
  if (key === '') return;
  const message = document.createElement('kw-i18n');
  message.className = 'danger';
  message.setAttribute('key', key);
  line.append(message);
}

function narrow(dialog: KwModal): void {
  dialog.querySelector<HTMLElement>('.modal-box')!.style.width = '300px';
}

/** Empties the alarm line whenever something is typed. */
function clearAlarmOnInput(dialog: KwModal): void {
  dialog.addEventListener('input', () => alarm(dialog, ''));
}

function input(dialog: KwModal, id: string): HTMLInputElement {
  return dialog.querySelector<HTMLInputElement>(`#${id}`)!;
}

function scanChannelDialog(context: LocatorContext, rows: LocatorRow[]): void {
  const current = mostFrequent(rows.map((r) => r.scanChannel));
  const chosen = current ? current.split(',').map(Number).filter((c) => (RADIO_CHANNELS as readonly number[]).includes(c)) : [];
  const body =
    '<div class="device-dialog"><span><kw-i18n key="context-menu-channel"></kw-i18n>:</span><div class="channels"></div><div class="alarm"></div></div>';
  const setup = (dialog: KwModal): void => {
    for (const channel of RADIO_CHANNELS) {
      const box = document.createElement('kw-checkbox');
      box.id = 'channel';
      box.dataset['id'] = String(channel);
      // The channel's number is its own label.
      box.setAttribute('label', String(channel));
      box.setAttribute('noaction', 'true');
      box.setAttribute('checked', String(chosen.includes(channel)));
      dialog.querySelector('.channels')!.append(box);
      box.addEventListener('click', () => {
        const at = chosen.indexOf(channel);
        if (at >= 0) chosen.splice(at, 1);
        else chosen.push(channel);
        box.setAttribute('checked', String(at < 0));
        alarm(dialog, '');
      });
    }
  };
  showFormDialog(body, setup, [
    CANCEL,
    ok((dialog) => {
      const refused = checkScanChannels(rows.map((r) => r.model), chosen);
      if (refused) return alarm(dialog, refused);
      dialog.remove();
      const text = chosen.join(',');
      const command = atSetScanChannels(scanChannelMask(chosen));
      const { table } = context;
      sendAtToRows(
        context,
        rows,
        command,
        (mac) => {
          table.setFields(mac, { scanChannel: text });
          saveConfiguration(context, mac, () => table.setFields(mac, { scanChannel: text }));
        },
        STATUS.timeout,
      );
    }),
  ]);
}

/**
 * Reports a frame command's result on each row: success, failure (result 0) or time-out. The
 * payload is the same for every row, or made for each row (values that belong to one device).
 */
function sendSettings(
  context: LocatorContext,
  rows: LocatorRow[],
  cmd: number,
  payload: Uint8Array | ((index: number) => Uint8Array),
  onSuccess: (mac: string) => void,
): void {
  const { table, link } = context;
  rows.forEach((row, index) =>
    link.sendFrameCommand(
      [{ mac: row.mac, kind: modelKind(row.model) }],
      cmd,
      typeof payload === 'function' ? payload(index) : payload,
      TIMEOUT_MS,
      (mac, frame) => {
        if ((frame.data[0] ?? 0) !== 0) onSuccess(mac);
        else table.setStatus(mac, STATUS.failed);
      },
      (mac) => table.setStatus(mac, STATUS.timeout),
      (mac) => table.setStatus(mac, STATUS.badMac),
    ),
  );
}

/**
 * Stores a configuration the locator applied, so that it survives a restart: "Saving..." until
 * the locator confirms ("Configured successfully") or the save times out.
 */
function saveConfiguration(context: LocatorContext, mac: string, onSaved: () => void = () => undefined): void {
  const { table, link } = context;
  table.setStatus(mac, STATUS.saving);
  link.sendAtCommand(
    [mac],
    AT_SAVE_CONFIG,
    TIMEOUT_MS,
    () => {
      onSaved();
      table.setStatus(mac, STATUS.configured);
    },
    () => table.setStatus(mac, STATUS.saveTimeout),
  );
}

/** A labelled text input, as markup. */
function field(id: string, key: MessageKey, placeholder: string, suffix = ''): string {
  const label = document.createElement('label');
  label.className = 'field';
  const text = document.createElement('span');
  const name = document.createElement('kw-i18n');
  name.setAttribute('key', key);
  text.append(name, suffix);
  const input = document.createElement('input');
  input.id = id;
  input.type = 'text';
  input.placeholder = placeholder;
  label.append(text, input);
  return label.outerHTML;
}

function networkDialog(context: LocatorContext, rows: LocatorRow[]): void {
  const body =
    '<div class="device-dialog"><div class="toggle-row"><kw-i18n key="DHCP"></kw-i18n><kw-toggle id="dhcp"></kw-toggle></div>' +
    `<div id="form">${field('ip', 'IP', 'e.g. 123.123.123.123')}<kw-i18n class="hint hidden" id="ip-numbering" key="Addresses are numbered upwards from this one, row by row"></kw-i18n>${field('subnet', 'Subnet', 'e.g. 123.123.123.123/24')}` +
    `${field('default-gateway', 'Default Gateway', 'e.g. 123.123.123.1')}</div><div class="alarm"></div></div>`;
  let toggle: HTMLElement;
  const setup = (dialog: KwModal): void => {
    narrow(dialog);
    const dhcp = mostFrequent(rows.map((r) => r.dhcp)) === 'YES';
    toggle = dialog.querySelector<HTMLElement>('#dhcp')!;
    toggle.setAttribute('checked', String(dhcp));
    const form = dialog.querySelector<HTMLElement>('#form')!;
    form.classList.toggle('hidden', dhcp);
    toggle.addEventListener('change', () => {
      form.classList.toggle('hidden', isOn(toggle));
      alarm(dialog, '');
    });
    // One static address cannot go to several locators: the first row takes it, the next ones the addresses above.
    dialog.querySelector('#ip-numbering')!.classList.toggle('hidden', rows.length < 2);
    input(dialog, 'ip').value = (rows.length > 1 ? rows[0]?.ip : mostFrequent(rows.map((r) => r.ip))) ?? '';
    input(dialog, 'subnet').value = mostFrequent(rows.map((r) => r.subnet)) ?? '';
    input(dialog, 'default-gateway').value = mostFrequent(rows.map((r) => r.gateway)) ?? '';
    clearAlarmOnInput(dialog);
  };
  showFormDialog(body, setup, [
    CANCEL,
    ok((dialog) => {
      const dhcp = isOn(toggle);
      const subnet = input(dialog, 'subnet').value;
      const gateway = input(dialog, 'default-gateway').value;
      const addresses = dhcp ? [] : numberedAddresses(input(dialog, 'ip').value, subnet, rows.length, gateway);
      if (typeof addresses === 'string') return alarm(dialog, addresses);
      const settings = (dhcp ? [''] : addresses).map((ip) =>
        networkSettings({ dhcp, ip, subnet, gateway }),
      );
      const refused = settings.find((s) => typeof s === 'string');
      if (refused !== undefined) return alarm(dialog, refused);
      dialog.remove();
      const payloads = new Map(rows.map((row, index) => [row.mac, (settings as Uint8Array[])[dhcp ? 0 : index]!]));
      context.last.start(rows, (chosenRows) => {
        const targets = markSending(context, chosenRows);
        sendSettings(context, targets, CMD_NETWORK, (index) => payloads.get(targets[index]!.mac)!, (mac) => {
          context.table.setFields(mac, { dhcp: dhcp ? 'YES' : 'NO' });
          saveConfiguration(context, mac);
        });
      });
    }),
  ]);
}

function isOn(toggle: HTMLElement): boolean {
  return toggle.getAttribute('checked') === 'true';
}

function heartbeatDialog(context: LocatorContext, rows: LocatorRow[]): void {
  const body =
    `<div class="device-dialog">${field('heartbeat-address', 'NAT Address', 'e.g. 123.123.123.123:12345')}` +
    `${field('heartbeat-interval', 'NAT Heartbeat Interval', 'e.g. 5', '(s):')}<div class="alarm"></div></div>`;
  const setup = (dialog: KwModal): void => {
    narrow(dialog);
    input(dialog, 'heartbeat-address').value = mostFrequent(rows.map((r) => r.natAddress)) ?? '';
    input(dialog, 'heartbeat-interval').value = mostFrequent(rows.map((r) => r.natInterval)) ?? '';
    clearAlarmOnInput(dialog);
  };
  showFormDialog(body, setup, [
    CANCEL,
    ok((dialog) => {
      const address = input(dialog, 'heartbeat-address').value;
      const interval = input(dialog, 'heartbeat-interval').value;
      const settings = heartbeatSettings(address, interval);
      if (typeof settings === 'string') return alarm(dialog, settings);
      dialog.remove();
      context.last.start(rows, (chosenRows) =>
        sendSettings(context, markSending(context, chosenRows), CMD_HEARTBEAT, settings, (mac) => {
          context.table.setFields(mac, { natAddress: address, natInterval: interval });
          saveConfiguration(context, mac);
        }),
      );
    }),
  ]);
}

function macDialog(context: LocatorContext, rows: LocatorRow[]): void {
  // A MAC names one device: written to several, they would answer under one identity.
  if (rows.length > 1) {
    showMessageDialog('<kw-i18n key="Select one locator to change its MAC address"></kw-i18n>', [ok((dialog) => dialog.remove())]);
    return;
  }
  const body = '<div class="device-dialog"><label class="field">MAC<input id="mac" type="text"></label><div class="alarm"></div></div>';
  const setup = (dialog: KwModal): void => {
    narrow(dialog);
    input(dialog, 'mac').value = rows[0]?.mac.replaceAll(':', '') ?? '';
    clearAlarmOnInput(dialog);
  };
  showFormDialog(body, setup, [
    CANCEL,
    ok((dialog) => {
      const value = input(dialog, 'mac').value;
      if (!isMacText(value)) return alarm(dialog, 'MAC must be valid');
      dialog.remove();
      const bytes = macBytes(value);
      const newMac = macText(bytes, ':');
      const { table, link, awaitingRestart } = context;
      context.last.start(rows, (chosenRows) =>
        sendSettings(context, markSending(context, chosenRows), CMD_SET_MAC, bytes, (mac) => {
          // The locator comes back under its new MAC; its old address-book pair is stale.
          link.book.forget(mac);
          const key = table.renameMac(mac, newMac) ? newMac : mac;
          awaitingRestart.add(newMac);
          table.setStatus(key, STATUS.configuredRestarting);
        }),
      );
    }),
  ]);
}

function restart(context: LocatorContext, rows: LocatorRow[]): void {
  const { table, awaitingRestart } = context;
  sendAtToRows(
    context,
    rows,
    AT_RESET,
    (mac) => {
      awaitingRestart.add(mac);
      table.setStatus(mac, STATUS.restarting);
    },
    STATUS.restartTimeout,
  );
}

function factoryResetDialog(context: LocatorContext, rows: LocatorRow[]): void {
  const body = '<kw-i18n class="danger" key="Are you sure you want to reset to the factory settings?"></kw-i18n>';
  showMessageDialog(body, [
    CANCEL,
    ok((dialog) => {
      dialog.remove();
      const { table, link } = context;
      sendAtToRows(
        context,
        rows,
        AT_FACTORY,
        (mac) => {
          link.book.forget(mac);
          table.setStatus(mac, STATUS.reset);
        },
        STATUS.resetTimeout,
      );
    }),
  ]);
}
