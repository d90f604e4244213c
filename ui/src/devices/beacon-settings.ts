// The values of the beacon dialogs and the operation data they send. Input the beacons cannot
// take is refused with the dialog's message instead of being sent cut short or wrapped.

import { mostFrequent } from '../shell/most-frequent';
import { RADIO_CHANNELS } from '../shell/state';
import { BEACON_FREQUENCIES, BEACON_POWERS } from './beacon-cells';

export type CustomDataCheck = 'Custom Data must be a hexadecimal string.';
export type HeightCheck = 'Height must be in metres with at most one decimal' | 'Height must be between -3276.8 and 3276.7 m';

const HEX_PAIRS = /^(?:[0-9a-fA-F]{2}\s?)*[0-9a-fA-F]{2}$/;
const METRES = /^(-?)(\d+)(?:[.,](\d))?$/;

/** The bytes of hex pairs, each optionally followed by one white-space character; empty text is refused. */
export function customData(text: string): Uint8Array | CustomDataCheck {
  if (!HEX_PAIRS.test(text)) return 'Custom Data must be a hexadecimal string.';
  const digits = text.replace(/\s/g, '');
  return Uint8Array.from({ length: digits.length / 2 }, (_, i) => parseInt(digits.slice(2 * i, 2 * i + 2), 16));
}

/** Metres with at most one decimal (point or comma) as the beacon's field: tenths of a metre, signed 16 bits. */
export function heightTenths(text: string): number | HeightCheck {
  const m = METRES.exec(text.trim());
  if (!m) return 'Height must be in metres with at most one decimal';
  const magnitude = Number(m[2]) * 10 + Number(m[3] ?? 0);
  const tenths = m[1] ? -magnitude : magnitude;
  return tenths < -32768 || tenths > 32767 ? 'Height must be between -3276.8 and 3276.7 m' : tenths;
}

/** The height operation's data: the field big-endian. */
export function heightData(tenths: number): Uint8Array {
  return Uint8Array.of((tenths >> 8) & 0xff, tenths & 0xff);
}

export interface BeaconConfiguration {
  /** MHz, one of `RADIO_CHANNELS`. */
  channel: number;
  /** Hz, one of `BEACON_FREQUENCIES`. */
  frequency: number;
  /** dBm, one of `BEACON_POWERS`. */
  power: number;
}

/** The configuration operation's data: channel − 2400, 0, frequency index, power as a signed byte. */
export function configurationData(c: BeaconConfiguration): Uint8Array {
  return Uint8Array.of(c.channel - 2400, 0, BEACON_FREQUENCIES.indexOf(c.frequency as never), c.power & 0xff);
}

/** The cells of a selected row that the dialogs start from. */
export interface BeaconRowCells {
  channel: string;
  frequency: string;
  power: string;
  height: string;
}

const leadingNumber = (cell: string | undefined): number | undefined => {
  const m = cell === undefined ? null : /^-?\d+(?:\.\d+)?/.exec(cell);
  return m ? Number(m[0]) : undefined;
};

/**
 * The Configure dialog's first values: the most frequent cells of the selection, each only when
 * it is a value of its list, else 2402 MHz, 10 Hz and 0 dBm.
 */
export function configurationDefaults(rows: readonly BeaconRowCells[]): BeaconConfiguration {
  const pick = <T extends number>(list: readonly T[], cell: string | undefined, fallback: T): T => {
    const value = leadingNumber(cell);
    return list.find((v) => v === value) ?? fallback;
  };
  return {
    channel: pick(RADIO_CHANNELS, mostFrequent(rows.map((r) => r.channel)), 2402),
    frequency: pick(BEACON_FREQUENCIES, mostFrequent(rows.map((r) => r.frequency)), 10),
    power: pick(BEACON_POWERS, mostFrequent(rows.map((r) => r.power)), 0),
  };
}

/** The Height dialog's first text: the most frequent Height cell of the selection, else "0". */
export function heightDefault(rows: readonly BeaconRowCells[]): string {
  return mostFrequent(rows.map((r) => r.height)) || '0';
}
