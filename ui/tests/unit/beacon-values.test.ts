// The texts beacon reports put in their rows, the scan-channel choice, and the dialog values
// with the data they send.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { passesScanChannel, reportCells, type BeaconCells } from '../../src/devices/beacon-cells';
import { decodeBeaconReport } from '../../src/devices/beacon-report';

/** The texts of a report frame's data, as the beacon page makes its row; undefined for no row. */
function beaconCells(data: Uint8Array): BeaconCells | undefined {
  const report = decodeBeaconReport(data);
  return report && reportCells(report);
}
import {
  configurationData,
  configurationDefaults,
  customData,
  heightData,
  heightDefault,
  heightTenths,
} from '../../src/devices/beacon-settings';

const report = (type: number, bytes: Record<number, number>): Uint8Array => {
  const data = new Uint8Array(17);
  data.set([0xc8, 0x47, 0x80, 0x00, 0x01, 0x02]);
  for (const [i, b] of Object.entries(bytes)) data[Number(i)] = b;
  data[16] = type;
  return data;
};

describe('report texts', () => {
  it.each([
    [
      'type 0 status',
      report(0, { 7: 0x38, 8: 0x51, 9: 0xf8 }),
      { mac: 'c8:47:80:00:01:02', values: { frequency: '1Hz', channel: '2402', battery: '50%', sos: 'NO', power: '-8dBm' } },
    ],
    [
      'type 3 status with answer, sensors and height; channel index 5 and frequency index 31 give empty text',
      report(3, { 7: 0xff, 8: 0x0d, 10: 4, 11: 0xff, 12: 1, 13: 0xff, 14: 0xfd }),
      {
        values: { frequency: '', channel: '', sos: 'YES', battery: '0%', power: '0dBm', gsensors: '4,-1,1', height: '-0.3' },
        answer: { id: 4, chunk: 255, error: 1 },
      },
    ],
    ['kind 6: height only', report(0, { 6: 6, 7: 0, 8: 15 }), { values: { height: '1.5' } }],
    ['kind 8: sensors only', report(3, { 6: 8, 7: 1, 8: 0x80, 9: 0x7f }), { values: { gsensors: '1,-128,127' } }],
    ['other kind: the answer alone', report(0, { 6: 2, 7: 9, 8: 1, 9: 0 }), { values: {}, answer: { id: 9, chunk: 1, error: 0 } }],
    [
      'type 1 without units',
      report(1, { 8: 0xb0, 9: 0x77 }),
      { values: { sos: 'YES', channel: '2426', gsensors: 'MOVING', battery: '70', frequency: '5', power: '4' } },
    ],
    [
      'type 1 unknown channel and frequency',
      report(1, { 8: 0x60, 9: 0x0c }),
      { values: { sos: 'NO', channel: '', gsensors: 'IDLE', battery: '0', frequency: '', power: '-20' } },
    ],
    [
      'type 2 with units, motion bit inverted',
      report(2, { 6: 0x12, 7: 0x34, 8: 0x45, 9: 0xd0 }),
      {
        mac: 'aa:00:00:00:12:34',
        values: { sos: 'NO', channel: '2480', gsensors: 'MOVING', battery: '50%', frequency: '25Hz', power: '-8dBm' },
      },
    ],
  ])('%s', (_name, data, expected) => {
    const cells = beaconCells(data);
    expect(cells).toMatchObject(expected);
    // Fields a report does not carry stay absent, so that the row keeps its old texts.
    expect(Object.keys(cells!.values).sort()).toEqual(Object.keys(expected.values).sort());
  });

  it('ignore reports of other types and short ones', () => {
    expect(beaconCells(report(4, { 7: 0x38 }))).toBeUndefined();
    expect(beaconCells(new Uint8Array(16))).toBeUndefined();
  });

  it('never throw on random bytes, and every text is plain', () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 40 }), (data) => {
        const cells = beaconCells(data);
        if (cells) for (const value of Object.values(cells.values)) expect(value).toMatch(/^[-0-9A-Z.,%a-z]*$/);
      }),
    );
  });
});

describe('scan-channel choice', () => {
  it.each([
    [0, '2402', true],
    [0, undefined, true],
    [3, '2426', true],
    [3, '2402', false],
    [3, undefined, false],
    [3, '', false],
    [5, '2481', true],
  ])('choice %i, channel %s: shown %s', (choice, channel, shown) => {
    expect(passesScanChannel(choice, channel)).toBe(shown);
  });
});

describe('custom data', () => {
  it.each([
    ['0A 1B 2C', [0x0a, 0x1b, 0x2c]],
    ['0a1b\t2c', [0x0a, 0x1b, 0x2c]],
    ['ff', [0xff]],
  ])('%j sends its bytes', (text, bytes) => {
    expect(Array.from(customData(text) as Uint8Array)).toEqual(bytes);
  });

  it.each(['', ' ', '0A  1B', '0A 1', '0A 1G', 'zz', '0A ', ' 0A', 'abc'])('%j is refused', (text) => {
    expect(customData(text)).toBe('Custom Data must be a hexadecimal string.');
  });
});

describe('height', () => {
  it.each([
    ['1.5', 15, [0x00, 0x0f]],
    ['1,5', 15, [0x00, 0x0f]],
    ['-0.3', -3, [0xff, 0xfd]],
    ['3', 30, [0x00, 0x1e]],
    [' 2.0 ', 20, [0x00, 0x14]],
    ['3276.7', 32767, [0x7f, 0xff]],
    ['-3276.8', -32768, [0x80, 0x00]],
  ])('%j sends %i', (text, tenths, bytes) => {
    expect(heightTenths(text)).toBe(tenths);
    expect(Array.from(heightData(tenths))).toEqual(bytes);
  });

  it.each([
    ['abc', 'Height must be in metres with at most one decimal'],
    ['', 'Height must be in metres with at most one decimal'],
    ['1.25', 'Height must be in metres with at most one decimal'],
    ['1.', 'Height must be in metres with at most one decimal'],
    ['1e3', 'Height must be in metres with at most one decimal'],
    ['4000', 'Height must be between -3276.8 and 3276.7 m'],
    ['3276.8', 'Height must be between -3276.8 and 3276.7 m'],
    ['-3276.9', 'Height must be between -3276.8 and 3276.7 m'],
  ])('%j is refused', (text, message) => {
    expect(heightTenths(text)).toBe(message);
  });
});

describe('configuration', () => {
  const row = (channel: string, frequency: string, power: string, height = ''): { channel: string; frequency: string; power: string; height: string } => ({
    channel,
    frequency,
    power,
    height,
  });

  it('starts from the most frequent cells, reading numbers before their units', () => {
    const rows = [row('2480', '1Hz', '-8dBm', '1.5'), row('2426', '5', '4', '2'), row('2480', '1Hz', '-8dBm', '1.5')];
    expect(configurationDefaults(rows)).toEqual({ channel: 2480, frequency: 1, power: -8 });
    expect(heightDefault(rows)).toBe('1.5');
  });

  it('falls back to 2402 MHz, 10 Hz, 0 dBm and height 0 for empty or unknown cells', () => {
    expect(configurationDefaults([row('', '', '', '')])).toEqual({ channel: 2402, frequency: 10, power: 0 });
    expect(configurationDefaults([row('2400', '7Hz', '9dBm')])).toEqual({ channel: 2402, frequency: 10, power: 0 });
    expect(heightDefault([row('', '', '', '')])).toBe('0');
  });

  it('sends channel offset, zero, frequency index and signed power', () => {
    expect(Array.from(configurationData({ channel: 2480, frequency: 0.033, power: -40 }))).toEqual([80, 0, 0, 0xd8]);
    expect(Array.from(configurationData({ channel: 2402, frequency: 25, power: 4 }))).toEqual([2, 0, 15, 4]);
  });
});
