// Binary device frames: 0x55, 16-bit length (12 + n), kind, 6-byte MAC, command, n data bytes,
// XOR checksum of everything before it. Multi-byte numbers are big-endian.

import { RADIO_CHANNELS } from '../shell/state';

const START = 0x55;
const OVERHEAD = 12;

export const CMD_SET_MAC = 0x83;
export const CMD_NETWORK = 0x85;
export const CMD_HEARTBEAT = 0x89;
export const CMD_BEACON_STEP = 0x8c;
export const CMD_BEACON_REPORT = 0x82;


const MODEL_KINDS: Readonly<Record<string, number>> = {
  'KR140-XL-S': 5,
  'KR120-S': 4,
  'KR130-S': 6,
  'KR130-L': 7,
  'KR130-T': 8,
};

/** The device kind code of a locator model; 0 for models this table does not know. */
export function modelKind(model: string): number {
  return Object.hasOwn(MODEL_KINDS, model) ? MODEL_KINDS[model]! : 0;
}

/** The bit mask of a channel set: bit k for the k-th of `RADIO_CHANNELS`. */
export function scanChannelMask(channels: Iterable<number>): number {
  let mask = 0;
  for (const channel of channels) {
    const k = (RADIO_CHANNELS as readonly number[]).indexOf(channel);
    if (k >= 0) mask |= 1 << k;
  }
  return mask;
}

/**
 * The 6 bytes of a MAC text as devices write it: twelve hex digits in either case, bare or in
 * pairs separated by ":", "-" or "." (as in "C8-47-80-00-00-01"); undefined for anything else.
 */
export function parseMac(mac: string): Uint8Array | undefined {
  const text = mac.trim();
  const pairs = /^[0-9a-fA-F]{12}$/.test(text)
    ? text
    : /^[0-9a-fA-F]{2}([:.-])(?:[0-9a-fA-F]{2}\1){4}[0-9a-fA-F]{2}$/.test(text)
      ? text.replace(/[:.-]/g, '')
      : undefined;
  if (pairs === undefined) return undefined;
  return Uint8Array.from({ length: 6 }, (_, i) => parseInt(pairs.slice(2 * i, 2 * i + 2), 16));
}

/** The bytes of `parseMac`; throws on a text that is not a MAC. */
export function macBytes(mac: string): Uint8Array {
  const bytes = parseMac(mac);
  if (!bytes) throw new RangeError(`not a MAC address: ${mac}`);
  return bytes;
}

export function hexByte(value: number): string {
  return value.toString(16).padStart(2, '0');
}

/** Six lower-case two-digit hex values joined by `separator`. */
export function macText(bytes: ArrayLike<number>, separator = ''): string {
  return Array.from(bytes, hexByte).join(separator);
}

export class DeviceFrame {
  /** 12 lower-case hex digits, no separators. */
  readonly mac: string;

  constructor(
    mac: string,
    readonly kind: number,
    readonly cmd: number,
    readonly data: Uint8Array = new Uint8Array(0),
  ) {
    this.mac = macText(macBytes(mac));
  }

  toBuffer(): Uint8Array {
    const n = this.data.length;
    const out = new Uint8Array(OVERHEAD + n);
    out[0] = START;
    out[1] = ((OVERHEAD + n) >> 8) & 0xff;
    out[2] = (OVERHEAD + n) & 0xff;
    out[3] = this.kind;
    out.set(macBytes(this.mac), 4);
    out[10] = this.cmd;
    out.set(this.data, 11);
    out[11 + n] = xor(out, 11 + n);
    return out;
  }

  /** The frame in `bytes`, or undefined when they are not one (bad length and checksum are logged). */
  static fromBuffer(bytes: ArrayLike<number>): DeviceFrame | undefined {
    if (!isValidFrame(bytes)) return undefined;
    const all = Uint8Array.from(bytes);
    return new DeviceFrame(macText(all.subarray(4, 10)), all[3]!, all[10]!, all.slice(11, all.length - 1));
  }

  /**
   * Only the payload of a frame with command `cmd`, for readers that need nothing else of the
   * frame (beacon reports arrive by the ten thousand); undefined as `fromBuffer` gives it.
   */
  static dataOf(bytes: ArrayLike<number>, cmd: number): Uint8Array | undefined {
    if (bytes.length < OVERHEAD || bytes[10] !== cmd || !isValidFrame(bytes)) return undefined;
    const data = new Uint8Array(bytes.length - OVERHEAD);
    for (let i = 0; i < data.length; i++) data[i] = bytes[11 + i]!;
    return data;
  }
}

/** Start byte, length and checksum as a frame has them; bad length and checksum are logged. */
function isValidFrame(bytes: ArrayLike<number>): boolean {
  if (bytes.length < OVERHEAD || bytes[0] !== START) return false;
  if (((bytes[1]! << 8) | bytes[2]!) !== bytes.length) {
    console.log('len error');
    return false;
  }
  if (xor(bytes, bytes.length - 1) !== bytes[bytes.length - 1]) {
    console.log('checksum error');
    return false;
  }
  return true;
}

function xor(bytes: ArrayLike<number>, end: number): number {
  let sum = 0;
  for (let i = 0; i < end; i++) sum ^= bytes[i]!;
  return sum;
}
