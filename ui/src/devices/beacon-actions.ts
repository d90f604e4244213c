// The beacon menu and its dialogs: Configure (channel, frequency, power), Height and Send Custom
// Data. Each operation goes to the selected beacons grouped by their channel and runs in the
// background; the dialog closes at once. Input the beacons cannot take keeps the dialog open with
// its message.

import { showFormDialog, type DialogButton } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import type { MessageKey } from '../i18n/message-keys';
import { h, icon, label } from '../shell/dom';
import { menuItem, menuPanel } from '../shell/frame/menu';
import { RADIO_CHANNELS } from '../shell/state';
import { BEACON_FREQUENCIES, BEACON_POWERS } from './beacon-cells';
import { BEACON_FLAG_CONFIGURE, BEACON_FLAG_HEIGHT_OR_DATA, BEACON_OP_CONFIGURE, BEACON_OP_CUSTOM_DATA } from './beacon-ops';
import { groupByChannel, type BeaconGroup, type BeaconRuns } from './beacon-runs';
import {
  configurationData,
  configurationDefaults,
  customData,
  heightData,
  heightDefault,
  heightTenths,
  type BeaconConfiguration,
} from './beacon-settings';
import type { BeaconRow, BeaconTable } from './beacon-table';
import type { LastOperation } from './last-operation';

/** What the actions work on: the table, the operation runs and the last operation, for "Retry failed". */
export interface BeaconContext {
  table: BeaconTable;
  runs: BeaconRuns;
  last: LastOperation<BeaconRow>;
}

type Action = (context: BeaconContext, selection: BeaconRow[]) => void;

export const BEACON_MENU: ReadonlyArray<{ id: string; key: MessageKey; run: Action }> = [
  { id: 'configure', key: 'Configure', run: configureDialog },
  { id: 'height', key: 'Height', run: heightDialog },
  { id: 'send-custom-data', key: 'Send Custom Data', run: customDataDialog },
];

/** Builds the beacon menu for a `kw-context-menu`. */
export function fillBeaconMenu(menu: HTMLElement, context: BeaconContext, selection: BeaconRow[]): void {
  for (const entry of BEACON_MENU) {
    const button = menuItem({ id: entry.id, key: entry.key });
    button.addEventListener('click', () => entry.run(context, selection));
    menu.append(button);
  }
}

const CANCEL: DialogButton = { text: 'Cancel', callback: (dialog) => dialog.remove() };
const ok = (callback: (dialog: KwModal) => void): DialogButton => ({ text: 'OK', className: 'primary', callback });

const groupsOf = (rows: readonly BeaconRow[]): BeaconGroup[] =>
  groupByChannel(rows.map((r) => ({ mac: r.mac, channel: r.values.channel })));

function setStatuses({ table }: BeaconContext, rows: readonly BeaconRow[], status: 'In queue' | 'Sending command'): void {
  for (const row of rows) table.setStatus(row.mac, status);
}

/** Waits for a run; when it stops early, the rows it had not reached yet end as failed instead of waiting. */
function report(run: Promise<boolean>, { table }: BeaconContext, rows: readonly BeaconRow[]): void {
  const stopped = (why: unknown): void => {
    console.error('beacon operation stopped:', why);
    for (const row of rows) {
      const current = table.row(row.mac)?.status;
      if (current === 'In queue' || current === 'Sending command') table.setStatus(row.mac, 'Failed');
    }
  };
  run.then((finished) => finished || stopped('a broadcast failed'), stopped);
}

function narrow(dialog: KwModal): void {
  dialog.querySelector<HTMLElement>('.modal-box')!.style.width = '300px';
}

/** Shows `key` in the message line, or empties it. */
function message(line: HTMLElement, key: MessageKey | undefined): void {
  line.replaceChildren(...(key ? [label(key, 'danger')] : []));
}

/** "Name:" and a text input under it. */
function inputField(id: string, key: MessageKey, value: string): HTMLElement {
  const input = h('input', { id, attributes: { type: 'text' } });
  input.value = value;
  return h('label', { className: 'field' }, h('span', {}, label(key), ':'), input);
}

/** A labelled dropdown whose button shows the current value; choosing an entry makes it current. */
function dropdown<T extends number>(
  key: MessageKey,
  name: string,
  values: readonly T[],
  current: { value: T },
): HTMLElement {
  const shown = h('span', { className: 'value' }, String(current.value));
  const button = h('button', { id: `selected-${name}`, className: 'dropdown-button' }, shown, icon('chevronDown'));
  const panel = menuPanel();
  for (const value of values) {
    const entry = menuItem({ id: name, data: { id: String(value) } }, String(value));
    entry.addEventListener('click', () => {
      current.value = value;
      shown.textContent = String(value);
    });
    panel.append(entry);
  }
  return h('div', { className: 'field' }, h('span', {}, label(key)), h('kw-dropdown', {}, button, panel));
}

function configureDialog(context: BeaconContext, rows: BeaconRow[]): void {
  const first: BeaconConfiguration = configurationDefaults(rows.map((r) => r.values));
  const channel = { value: first.channel };
  const frequency = { value: first.frequency };
  const power = { value: first.power };
  const body = h(
    'div',
    { className: 'device-dialog' },
    dropdown('Channel', 'channel', RADIO_CHANNELS, channel),
    dropdown('Frequency', 'frequency', BEACON_FREQUENCIES, frequency),
    dropdown('Power', 'power', BEACON_POWERS, power),
  );
  showFormDialog(body, narrow, [
    CANCEL,
    ok((dialog) => {
      const data = configurationData({ channel: channel.value, frequency: frequency.value, power: power.value });
      dialog.remove();
      context.last.start(rows, (chosen) => {
        setStatuses(context, chosen, 'Sending command');
        report(context.runs.runChunked(groupsOf(chosen), { type: BEACON_OP_CONFIGURE, flag: BEACON_FLAG_CONFIGURE, data }), context, chosen);
      });
    }),
  ]);
}

/**
 * A dialog of one text field whose text `parse` turns into a value or the key of what is wrong;
 * the message shows as the user types, and OK does nothing while it does. An accepted value queues
 * the rows and starts `run` with it.
 */
function checkedFieldDialog<T extends object | number>(
  context: BeaconContext,
  rows: BeaconRow[],
  field: { id: string; key: MessageKey; value: string },
  parse: (text: string) => T | MessageKey,
  run: (value: T, rows: BeaconRow[]) => Promise<boolean>,
): void {
  const line = h('div', { id: `${field.id}-error`, className: 'alarm' });
  const body = h('div', { className: 'device-dialog' }, inputField(field.id, field.key, field.value), line);
  const check = (dialog: KwModal): T | undefined => {
    const parsed = parse(dialog.querySelector<HTMLInputElement>(`#${field.id}`)!.value);
    message(line, typeof parsed === 'string' ? parsed : undefined);
    return typeof parsed === 'string' ? undefined : parsed;
  };
  const setup = (dialog: KwModal): void => {
    narrow(dialog);
    dialog.addEventListener('input', () => check(dialog));
  };
  showFormDialog(body, setup, [
    CANCEL,
    ok((dialog) => {
      const value = check(dialog);
      if (value === undefined) return;
      dialog.remove();
      context.last.start(rows, (chosen) => {
        setStatuses(context, chosen, 'In queue');
        report(run(value, chosen), context, chosen);
      });
    }),
  ]);
}

function heightDialog(context: BeaconContext, rows: BeaconRow[]): void {
  const value = heightDefault(rows.map((r) => r.values));
  checkedFieldDialog(context, rows, { id: 'height', key: 'Height', value }, heightTenths, (tenths, chosen) =>
    context.runs.runHeight(groupsOf(chosen), heightData(tenths)),
  );
}

function customDataDialog(context: BeaconContext, rows: BeaconRow[]): void {
  checkedFieldDialog(context, rows, { id: 'custom-data', key: 'Custom Data', value: '' }, customData, (data, chosen) =>
    context.runs.runChunked(groupsOf(chosen), { type: BEACON_OP_CUSTOM_DATA, flag: BEACON_FLAG_HEIGHT_OR_DATA, data }),
  );
}
