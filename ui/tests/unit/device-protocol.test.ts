// The device codec: AT replies, frames, the link's reply matching and exact time-outs, beacon
// step frames and reports, and random bytes through every decoder.
import fc from 'fast-check';
import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { atSetScanChannels, isOkReply, matchAtReply, textBytes } from '../../src/devices/at-text';
import { BeaconOps, BEACON_FLAG_HEIGHT_OR_DATA, BEACON_OP_CUSTOM_DATA } from '../../src/devices/beacon-ops';
import { decodeBeaconReport } from '../../src/devices/beacon-report';
import { DeviceLink, LATE_REPLY_MS, type Datagram, type DeviceTransport } from '../../src/devices/device-link';
import { DeviceFrame, modelKind, parseMac, scanChannelMask } from '../../src/devices/frame';

const hex = (bytes: ArrayLike<number>): string => Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join(' ');

describe('frames', () => {
  const thirteen = Uint8Array.from({ length: 13 }, (_, i) => i + 1);

  it('encode and decode a network settings frame', () => {
    const bytes = new DeviceFrame('aa:bb:cc:dd:ee:ff', 5, 133, thirteen).toBuffer();
    expect(bytes.length).toBe(25);
    expect(hex(bytes.subarray(0, 11))).toBe('55 00 19 05 aa bb cc dd ee ff 85');
    expect(bytes[24]).toBe(bytes.subarray(0, 24).reduce((a, b) => a ^ b, 0));
    const frame = DeviceFrame.fromBuffer(Array.from(bytes));
    expect(frame).toMatchObject({ mac: 'aabbccddeeff', kind: 5, cmd: 133 });
    expect(Array.from(frame!.data)).toEqual(Array.from(thirteen));
  });

  it.each([
    ['c8:47:80:00:00:01', 'c84780000001'],
    ['C8-47-80-00-00-0A', 'c8478000000a'],
    ['c847.8000.000a', undefined],
    ['C847800000AB', 'c847800000ab'],
    [' c8:47:80:00:00:01 ', 'c84780000001'],
    ['c8:47-80:00:00:01', undefined],
    ['c8:47:80:00:00', undefined],
    ['zz:47:80:00:00:01', undefined],
    ['', undefined],
  ])('read the MAC text %j as %s', (text, expected) => {
    const bytes = parseMac(text);
    expect(bytes && hex(bytes).replaceAll(' ', '')).toBe(expected);
  });

  it('reject a wrong length or checksum with one console line, and non-frames silently', () => {
    const log = vi.spyOn(console, 'log').mockImplementation(() => undefined);
    const good = Array.from(new DeviceFrame('AABBCCDDEEFF', 5, 133, thirteen).toBuffer());
    const flipped = [...good];
    flipped[15]! ^= 1;
    const cases: Array<[number[], string | undefined]> = [
      [good.slice(0, 24), 'len error'],
      [flipped, 'checksum error'],
      [good.slice(0, 11), undefined],
      [[0x54, ...good.slice(1)], undefined],
    ];
    for (const [bytes, line] of cases) {
      log.mockClear();
      expect(DeviceFrame.fromBuffer(bytes)).toBeUndefined();
      expect(log.mock.calls).toEqual(line ? [[line]] : []);
    }
    log.mockRestore();
  });

  it('know the model kinds and the channel mask', () => {
    expect(['KR140-XL-S', 'KR120-S', 'KR130-S', 'KR130-L', 'KR130-T', 'KR999', 'toString'].map(modelKind)).toEqual([
      5, 4, 6, 7, 8, 0, 0,
    ]);
    expect(scanChannelMask([2402, 2480])).toBe(10);
    expect(scanChannelMask([2401, 2402, 2426, 2480, 2481])).toBe(31);
    expect(atSetScanChannels(10)).toBe('AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,10,14');
  });
});

describe('AT replies', () => {
  it.each([
    ['+OKBLE_RESET', 'AT+BLE_RESET', true],
    ['+OKBLE_RESET', 'AT+BLE_FACTORY', false],
    ['+OKSET_BLECHANNEL', atSetScanChannels(31), true],
    ['+OKBLESAVE_CFG=1', 'AT+BLESAVE_CFG', true],
    ['+ERROR', 'AT+BLE_RESET', false],
    ['OKBLE_RESET', 'AT+BLE_RESET', false],
  ])('%s answers %s: %s', (reply, command, matches) => {
    expect(matchAtReply(textBytes(reply), command)).toBe(matches ? reply : undefined);
  });

  it('are recognised by their first three bytes', () => {
    expect([[43, 79, 75], [43, 79], [43, 79, 76, 0]].map(isOkReply)).toEqual([true, false, false]);
  });
});

/** A transport whose sends are recorded and whose datagrams the test delivers. */
function fakeTransport() {
  const listeners = new Set<(d: Datagram) => void>();
  const sent: Array<{ addr: string; data: Uint8Array }> = [];
  const transport: DeviceTransport = {
    send: async (addr, data) => void sent.push({ addr, data }),
    broadcast: async () => undefined,
    listen: (handler) => {
      listeners.add(handler);
      return () => listeners.delete(handler);
    },
  };
  const deliver = (addr: string, data: ArrayLike<number>): void => {
    for (const l of [...listeners]) l({ addr, data });
  };
  return { transport, sent, listeners, deliver };
}

describe('commands to locators', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  function setUp() {
    const fake = fakeTransport();
    const link = new DeviceLink(fake.transport);
    link.book.record('c8:47:80:00:00:01', '10.0.0.1:5000');
    link.book.record('c8:47:80:00:00:02', '10.0.0.2:5000');
    const replies: string[] = [];
    const timeouts: Array<[string, number]> = [];
    return { ...fake, link, replies, timeouts };
  }

  it('time out exactly once, 1000 ms after sending, though other datagrams arrive', () => {
    const t = setUp();
    t.link.sendAtCommand(
      ['c8:47:80:00:00:01', 'c8:47:80:00:00:09', 'c8:47:80:00:00:02'],
      'AT+BLE_RESET',
      1000,
      (mac, text) => t.replies.push(`${mac} ${text}`),
      (mac) => t.timeouts.push([mac, Date.now()]),
    );
    const start = Date.now();
    // The unknown MAC is skipped: two datagrams, two subscriptions.
    expect(t.sent.map((s) => s.addr)).toEqual(['10.0.0.1:5000', '10.0.0.2:5000']);
    expect(t.listeners.size).toBe(2);
    vi.advanceTimersByTime(300);
    t.deliver('10.0.0.2:5000', textBytes('+OKBLE_RESET'));
    // The addressee of another command's reply, and the right reply from another sender.
    t.deliver('10.0.0.1:5000', textBytes('+OKBLE_FACTORY'));
    t.deliver('10.0.0.3:5000', textBytes('+OKBLE_RESET'));
    vi.advanceTimersByTime(699);
    expect(t.timeouts).toEqual([]);
    vi.advanceTimersByTime(1);
    expect(t.timeouts).toEqual([['c8:47:80:00:00:01', start + 1000]]);
    expect(t.replies).toEqual(['c8:47:80:00:00:02 +OKBLE_RESET']);
    // A late reply still reaches its caller, once; nothing settles twice.
    expect(t.listeners.size).toBe(1);
    t.deliver('10.0.0.1:5000', textBytes('+OKBLE_RESET'));
    t.deliver('10.0.0.1:5000', textBytes('+OKBLE_RESET'));
    t.deliver('10.0.0.2:5000', textBytes('+OKBLE_RESET'));
    vi.advanceTimersByTime(5000);
    expect(t.timeouts).toHaveLength(1);
    expect(t.replies).toEqual(['c8:47:80:00:00:02 +OKBLE_RESET', 'c8:47:80:00:00:01 +OKBLE_RESET']);
    expect(t.listeners.size).toBe(0);
  });

  it('stop waiting for a late reply some time after the time-out', () => {
    const t = setUp();
    t.link.sendAtCommand(['c8:47:80:00:00:01'], 'AT+BLE_RESET', 1000, (mac) => t.replies.push(mac), (mac) => t.timeouts.push([mac, 0]));
    vi.advanceTimersByTime(1000 + LATE_REPLY_MS);
    expect(t.listeners.size).toBe(0);
    t.deliver('10.0.0.1:5000', textBytes('+OKBLE_RESET'));
    expect([t.replies, t.timeouts.length]).toEqual([[], 1]);
  });

  it('match frames by sender and command code, and hand over the decoded frame', () => {
    const t = setUp();
    const frames: DeviceFrame[] = [];
    t.link.sendFrameCommand(
      [{ mac: 'c8:47:80:00:00:01', kind: 5 }],
      0x89,
      new Uint8Array(8),
      1000,
      (_mac, frame) => frames.push(frame),
      (mac) => t.timeouts.push([mac, Date.now()]),
    );
    expect(hex(t.sent[0]!.data.subarray(0, 11))).toBe('55 00 14 05 c8 47 80 00 00 01 89');
    t.deliver('10.0.0.1:5000', new DeviceFrame('c84780000001', 5, 0x85, Uint8Array.of(1)).toBuffer());
    t.deliver('10.0.0.1:5000', [0x55, 1, 2]);
    expect(frames).toEqual([]);
    t.deliver('10.0.0.1:5000', new DeviceFrame('c84780000001', 5, 0x89, Uint8Array.of(0)).toBuffer());
    expect(frames.map((f) => [f.cmd, f.data[0]])).toEqual([[0x89, 0]]);
    vi.advanceTimersByTime(2000);
    expect(t.timeouts).toEqual([]);
    expect(t.listeners.size).toBe(0);
  });

  it('keep the address book pairs in step when a locator moves or is forgotten', () => {
    const { link } = setUp();
    link.book.record('c8:47:80:00:00:01', '10.0.0.9:5000');
    expect(link.book.macByAddress.has('10.0.0.1:5000')).toBe(false);
    link.book.forget('c8:47:80:00:00:01');
    expect([...link.book.addressByMac.keys()]).toEqual(['c8:47:80:00:00:02']);
    expect([...link.book.macByAddress.keys()]).toEqual(['10.0.0.2:5000']);
  });
});

describe('beacon operation steps', () => {
  it('chunk 450 bytes for two beacons into three steps', () => {
    const ops = new BeaconOps();
    const data = Uint8Array.from({ length: 450 }, (_, i) => i & 0xff);
    const frames = ops.buildBeaconOpFrames({
      type: BEACON_OP_CUSTOM_DATA,
      channel: 2402,
      macs: ['11:22:33:44:55:66', 'aabbccddeeff'],
      flag: BEACON_FLAG_HEIGHT_OR_DATA,
      data,
    });
    expect(ops.currentBeaconOpId).toBe(0);
    expect(frames.map((f) => [f.data[16], f.data[17], f.data[18], f.data[19]])).toEqual([
      [208, 0, 0, 3],
      [208, 0, 1, 3],
      [58, 0, 2, 3],
    ]);
    const first = frames[0]!;
    expect(first.data.length).toBe(238);
    expect(first.toBuffer().length).toBe(250);
    expect([first.mac, first.kind, first.cmd]).toEqual(['010101010101', 4, 140]);
    expect(hex(first.data.subarray(0, 4))).toBe('02 0a 00 00');
    expect(hex(first.data.subarray(20, 25))).toBe('00 64 0b b8 03');
    expect(Array.from(frames[1]!.data.subarray(25, 225))).toEqual(Array.from(data.subarray(200, 400)));
    expect(hex(frames[2]!.data.subarray(75))).toBe('02 11 22 33 44 55 66 aa bb cc dd ee ff');
  });

  it('number operations 0 to 255 and then 0 again', () => {
    const ops = new BeaconOps();
    const op = { type: 5, channel: 2402, macs: ['aabbccddeeff'], flag: 3, data: Uint8Array.of(0, 15) };
    const ids = Array.from({ length: 257 }, () => ops.buildBeaconOpFrames(op)[0]!.data[17]);
    expect(ids[255]).toBe(255);
    expect(ids[256]).toBe(0);
    expect(ops.currentBeaconOpId).toBe(0);
  });
});

describe('beacon reports', () => {
  const report = (type: number, bytes: Record<number, number>): Uint8Array => {
    const data = new Uint8Array(17);
    data.set([0xc8, 0x47, 0x80, 0x00, 0x01, 0x02]);
    for (const [i, b] of Object.entries(bytes)) data[Number(i)] = b;
    data[16] = type;
    return data;
  };

  it.each([
    [
      'status',
      report(0, { 7: 0x38, 8: 0x51, 9: 0xf8 }),
      { type: 0, mac: 'c8:47:80:00:01:02', kind: 'status', frequencyIndex: 7, channel: 2402, sos: false, battery: 50, power: -8 },
    ],
    [
      'status with answer, sensors and height',
      report(3, { 7: 0x07, 8: 0x0d, 10: 4, 11: 0xff, 12: 1, 13: 0xff, 14: 0xfd }),
      { kind: 'status', channel: undefined, sos: true, answer: { id: 4, chunk: 255, error: 1 }, sensors: [4, -1, 1], height: -3 },
    ],
    ['height', report(0, { 6: 0x16, 7: 0, 8: 15 }), { kind: 'height', height: 15 }],
    ['motion', report(3, { 6: 8, 7: 1, 8: 0x80, 9: 0x7f }), { kind: 'motion', sensors: [1, -128, 127] }],
    ['answer', report(0, { 6: 2, 7: 9, 8: 1, 9: 0 }), { kind: 'answer', answer: { id: 9, chunk: 1, error: 0 } }],
    [
      'type 1',
      report(1, { 8: 0xb0, 9: 0x77 }),
      { type: 1, mac: 'c8:47:80:00:01:02', sos: true, channel: 2426, moving: true, battery: 70, frequency: 5, power: 4 },
    ],
    [
      'type 1 without a channel or frequency',
      report(1, { 8: 0x60, 9: 0x0c }),
      { type: 1, channel: undefined, frequency: undefined, power: -20 },
    ],
    [
      'type 2',
      report(2, { 6: 0x12, 7: 0xab, 8: 0x45, 9: 0xd0 }),
      { type: 2, mac: 'aa:00:00:00:12:ab', sos: false, channel: 2480, moving: true, battery: 50, frequency: 25, power: -8 },
    ],
  ])('%s', (_name, data, expected) => {
    expect(decodeBeaconReport(data)).toMatchObject(expected);
  });

  it('of another type or too short give nothing', () => {
    expect(decodeBeaconReport(report(4, {}))).toBeUndefined();
    expect(decodeBeaconReport(new Uint8Array(16))).toBeUndefined();
  });
});

describe('random bytes', () => {
  const bytes = fc.uint8Array({ maxLength: 300 });

  it('never make a decoder throw', () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    fc.assert(
      fc.property(bytes, (data) => {
        const frame = DeviceFrame.fromBuffer(data);
        if (frame) decodeBeaconReport(frame.data);
        decodeBeaconReport(data);
        matchAtReply(data, 'AT+BLE_RESET');
      }),
    );
    vi.restoreAllMocks();
  });

  it('survive a frame round trip unchanged', () => {
    fc.assert(
      fc.property(fc.uint8Array({ minLength: 6, maxLength: 6 }), fc.nat(255), fc.nat(255), bytes, (mac, kind, cmd, data) => {
        const frame = DeviceFrame.fromBuffer(new DeviceFrame(hex(mac).replaceAll(' ', ''), kind, cmd, data).toBuffer());
        expect(frame).toMatchObject({ mac: hex(mac).replaceAll(' ', ''), kind, cmd });
        expect(Array.from(frame!.data)).toEqual(Array.from(data));
      }),
    );
  });

  it('give the payload alone exactly when the whole frame decodes with that command', () => {
    vi.spyOn(console, 'log').mockImplementation(() => undefined);
    // Valid frames with a random command, and the same bytes with one of them flipped.
    const frames = fc
      .tuple(fc.oneof(fc.constant(0x82), fc.nat(255)), bytes, fc.nat(), fc.boolean())
      .map(([cmd, data, at, flip]) => {
        const framed = new DeviceFrame('c84780000001', 5, cmd, data).toBuffer();
        if (flip) framed[at % framed.length] ^= 1 << (at % 8);
        return framed;
      });
    fc.assert(
      fc.property(fc.oneof(frames, bytes), (data) => {
        const frame = DeviceFrame.fromBuffer(data);
        const payload = DeviceFrame.dataOf(data, 0x82);
        expect(payload && Array.from(payload)).toEqual(frame?.cmd === 0x82 ? Array.from(frame.data) : undefined);
      }),
    );
    vi.restoreAllMocks();
  });
});
