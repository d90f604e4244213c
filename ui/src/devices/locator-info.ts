// The information reply of a locator ("+OKBLEDEVICE_INFO=" and 15 comma-separated fields) read
// into the texts of its table row.

import { RADIO_CHANNELS } from '../shell/state';
import { DEVICE_INFO_PREFIX } from './at-text';

export interface LocatorInfo {
  /** As the locator reports it; the key of its row and of the address book. */
  mac: string;
  model: string;
  version: string;
  scanChannel: string;
  ip: string;
  dhcp: 'YES' | 'NO';
  subnet: string;
  gateway: string;
  natAddress: string;
  natInterval: string;
}

/** A KR140's channel code is its channel's MHz above 2400. */
const KR140_CHANNELS: Readonly<Record<string, string>> = Object.fromEntries(
  RADIO_CHANNELS.map((channel) => [String(channel - 2400), String(channel)]),
);

/** The Scan Channel text: by channel code, by channel list and mask, or "0" for other models. */
export function scanChannelText(model: string, code: string, list: string, mask: string): string {
  if (model === 'KR140-XL-S') return Object.hasOwn(KR140_CHANNELS, code) ? KR140_CHANNELS[code]! : code;
  if (model !== 'KR120-S') return '0';
  const bits = /^\d+$/.test(mask) ? Number(mask) : 0;
  const entries = list.split(':');
  const channels = new Set<string>();
  for (let r = 0; r < 8; r++) {
    const entry = entries[r];
    if ((bits & (1 << r)) === 0 || entry === undefined || !/^[0-9a-fA-F]{1,2}$/.test(entry)) continue;
    channels.add(String(2400 + parseInt(entry, 16)));
  }
  return [...channels].sort().join(',');
}

/** The row texts of an information reply; undefined when `text` is not one or names no MAC. */
export function parseLocatorInfo(text: string): LocatorInfo | undefined {
  if (!text.startsWith(DEVICE_INFO_PREFIX)) return undefined;
  const fields = text.slice(DEVICE_INFO_PREFIX.length).split(',');
  const field = (i: number): string => fields[i] ?? '';
  const mac = field(2);
  if (mac === '') return undefined;
  const model = field(0);
  const natServer = field(7);
  const hasNat = natServer !== '' && natServer !== '0.0.0.0';
  return {
    mac,
    model,
    version: field(4),
    scanChannel: scanChannelText(model, field(6), field(12), field(13)),
    ip: field(1),
    dhcp: field(5) === '0' ? 'YES' : 'NO',
    subnet: field(10),
    gateway: field(11),
    natAddress: hasNat ? `${natServer}:${field(8)}` : '',
    natInterval: hasNat ? field(9) : '',
  };
}
