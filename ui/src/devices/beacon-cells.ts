// The texts a beacon report puts in its row, and the scan-channel choice that keeps rows of one
// channel only. A cell the report does not carry is absent, so that its row keeps the old text.

import { SCAN_CHANNELS } from '../shell/state';
import type { BeaconAnswer, BeaconReport, Sensors } from './beacon-report';

/** Advertising frequencies (Hz) by the index the beacons send and take. */
export const BEACON_FREQUENCIES = [0.033, 0.05, 0.1, 0.2, 0.25, 0.33, 0.5, 1, 2, 3, 4, 5, 10, 15, 20, 25] as const;
/** Transmit powers (dBm) in the order of the Configure dialog. */
export const BEACON_POWERS = [0, 3, 4, -40, -20, -16, -12, -8, -4, -30] as const;

/** The value columns of a beacon row, between the MAC and the status. */
export const BEACON_VALUE_COLUMNS = ['channel', 'frequency', 'power', 'battery', 'sos', 'gsensors', 'height'] as const;
export type BeaconValueColumn = (typeof BEACON_VALUE_COLUMNS)[number];
export type BeaconValues = Partial<Record<BeaconValueColumn, string>>;

export interface BeaconCells {
  mac: string;
  values: BeaconValues;
  /** The answer to an operation step that the report carries. */
  answer?: BeaconAnswer;
}

const text = (value: number | undefined, unit = ''): string => (value === undefined ? '' : `${value}${unit}`);
const sosText = (sos: boolean): string => (sos ? 'YES' : 'NO');
const sensorsText = (s: Sensors): string => s.join(',');
const heightText = (tenths: number): string => String(tenths / 10);

/** The texts of a decoded report. */
export function reportCells(report: BeaconReport): BeaconCells {
  const { mac } = report;
  if (!('kind' in report)) {
    // Type 1 beacons word battery, frequency and power without units; type 2 beacons with them.
    const units = report.type === 2;
    return {
      mac,
      values: {
        sos: sosText(report.sos),
        channel: text(report.channel),
        gsensors: report.moving ? 'MOVING' : 'IDLE',
        battery: text(report.battery, units ? '%' : ''),
        frequency: text(report.frequency, units ? 'Hz' : ''),
        power: text(report.power, units ? 'dBm' : ''),
      },
    };
  }
  switch (report.kind) {
    case 'status': {
      const values: BeaconValues = {
        frequency: text(BEACON_FREQUENCIES[report.frequencyIndex], 'Hz'),
        sos: sosText(report.sos),
        battery: `${report.battery}%`,
        power: `${report.power}dBm`,
        channel: text(report.channel),
      };
      if (report.height !== undefined) values.height = heightText(report.height);
      if (report.sensors) values.gsensors = sensorsText(report.sensors);
      return report.answer ? { mac, values, answer: report.answer } : { mac, values };
    }
    case 'height':
      return { mac, values: { height: heightText(report.height) } };
    case 'motion':
      return { mac, values: { gsensors: sensorsText(report.sensors) } };
    case 'answer':
      return { mac, values: {}, answer: report.answer };
  }
}

/** Whether a row with this Channel text is shown under the scan-channel choice. */
export function passesScanChannel(choice: number, channel: string | undefined): boolean {
  return choice <= 0 || channel === SCAN_CHANNELS[choice]?.toString();
}
