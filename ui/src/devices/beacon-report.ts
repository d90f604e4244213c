// Beacon reports: frames with command 0x82 from the locators. Only the frame's data is read; its
// byte 16 is the report type. Values come out as numbers and flags; the beacon page words them.

import { RADIO_CHANNELS } from '../shell/state';
import { macText } from './frame';

// A type 0 or 3 report's channel index numbers `RADIO_CHANNELS`; 5 to 7 select none.

const SHORT_CHANNELS = [2402, 2426, 2480] as const;
const TYPE1_FREQUENCIES = [1, 5, 15] as const;
const TYPE2_FREQUENCIES = [1, 5, 15, 25] as const;
const POWERS = [-20, -8, 0, 4] as const;

/** An answer to a beacon operation step. */
export interface BeaconAnswer {
  id: number;
  chunk: number;
  /** 0 for success. */
  error: number;
}

export type Sensors = [number, number, number];

interface ReportBase {
  /** Colon form, lower case. */
  mac: string;
}

/** Types 0 and 3, kind 0. */
export interface StatusReport extends ReportBase {
  type: 0 | 3;
  kind: 'status';
  /** Index into the beacon page's frequency list. */
  frequencyIndex: number;
  channel: number | undefined;
  sos: boolean;
  /** Percent. */
  battery: number;
  /** dBm. */
  power: number;
  answer?: BeaconAnswer;
  sensors?: Sensors;
  /** Tenths of a metre. */
  height?: number;
}

export interface HeightReport extends ReportBase {
  type: 0 | 3;
  kind: 'height';
  height: number;
}

export interface MotionReport extends ReportBase {
  type: 0 | 3;
  kind: 'motion';
  sensors: Sensors;
}

/** Types 0 and 3 with any other kind: an answer alone. */
export interface AnswerReport extends ReportBase {
  type: 0 | 3;
  kind: 'answer';
  answer: BeaconAnswer;
}

/** Types 1 and 2: a compact status. Lists without an entry give undefined. */
export interface CompactReport extends ReportBase {
  type: 1 | 2;
  sos: boolean;
  channel: number | undefined;
  moving: boolean;
  battery: number;
  /** Hz. */
  frequency: number | undefined;
  /** dBm. */
  power: number | undefined;
}

export type BeaconReport = StatusReport | HeightReport | MotionReport | AnswerReport | CompactReport;

const int8 = (b: number): number => (b << 24) >> 24;
const int16 = (hi: number, lo: number): number => (((hi << 8) | lo) << 16) >> 16;
const sensorsAt = (d: Uint8Array, i: number): Sensors => [int8(d[i]!), int8(d[i + 1]!), int8(d[i + 2]!)];
const answerAt = (d: Uint8Array, i: number): BeaconAnswer => ({ id: d[i]!, chunk: d[i + 1]!, error: d[i + 2]! });
const entry = <T>(list: readonly T[], index: number): T | undefined => list[index];

/** The report in a 0x82 frame's data; undefined when it is too short or of another type. */
export function decodeBeaconReport(data: Uint8Array): BeaconReport | undefined {
  if (data.length < 17) return undefined;
  const type = data[16]!;
  if (type === 0 || type === 3) return decodeStatusFamily(data, type);
  if (type === 1) {
    const b8 = data[8]!;
    const b9 = data[9]!;
    return {
      type,
      mac: macText(data.subarray(0, 6), ':'),
      sos: (b8 & 0x80) !== 0,
      channel: entry(SHORT_CHANNELS, (b8 >> 5) & 3),
      moving: (b8 & 0x10) !== 0,
      battery: (b9 >> 4) * 10,
      frequency: entry(TYPE1_FREQUENCIES, (b9 >> 2) & 3),
      power: entry(POWERS, b9 & 3),
    };
  }
  if (type === 2) {
    const b8 = data[8]!;
    const b9 = data[9]!;
    return {
      type,
      mac: `aa:00:00:00:${macText(data.subarray(6, 8), ':')}`,
      // Bit 5 is both the SOS flag and the low bit of the channel index on these beacons.
      sos: (b8 & 0x20) !== 0,
      channel: entry(SHORT_CHANNELS, (b8 >> 5) & 3),
      moving: (b8 & 0x10) === 0,
      battery: (b8 & 0x0f) * 10,
      frequency: entry(TYPE2_FREQUENCIES, b9 >> 6),
      power: entry(POWERS, (b9 >> 4) & 3),
    };
  }
  return undefined;
}

function decodeStatusFamily(d: Uint8Array, type: 0 | 3): BeaconReport {
  const mac = macText(d.subarray(0, 6), ':');
  switch (d[6]! & 0x0f) {
    case 0: {
      const flags = d[7]!;
      const report: StatusReport = {
        type,
        mac,
        kind: 'status',
        frequencyIndex: flags >> 3,
        channel: entry(RADIO_CHANNELS, d[8]! & 7),
        sos: (d[8]! & 8) !== 0,
        battery: (d[8]! >> 4) * 10,
        power: int8(d[9]!),
      };
      if (flags & 1) report.answer = answerAt(d, 10);
      if (flags & 4) report.sensors = sensorsAt(d, 10);
      if (flags & 2) report.height = int16(d[13]!, d[14]!);
      return report;
    }
    case 6:
      return { type, mac, kind: 'height', height: int16(d[7]!, d[8]!) };
    case 8:
      return { type, mac, kind: 'motion', sensors: sensorsAt(d, 7) };
    default:
      return { type, mac, kind: 'answer', answer: answerAt(d, 7) };
  }
}
