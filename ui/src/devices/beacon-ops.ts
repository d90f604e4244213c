// Beacon operations: the step frames that carry an operation's data to beacons through the
// locators (one broadcast per chunk for all target beacons), their numbering, and the steps that
// wait for each beacon's answer.

import { CMD_BEACON_STEP, DeviceFrame, macBytes } from './frame';

export const BEACON_OP_CONFIGURE = 10;
export const BEACON_OP_CUSTOM_DATA = 10;
export const BEACON_OP_HEIGHT = 5;
export const BEACON_FLAG_CONFIGURE = 1;
export const BEACON_FLAG_HEIGHT_OR_DATA = 3;
export const BEACON_CHUNK_SIZE = 200;

const STEP_MAC = '01:01:01:01:01:01';
const STEP_KIND = 4;
// The length byte holds the chunk plus the 8 bytes before it; the count bytes hold up to 255.
const MAX_CHUNK_SIZE = 255 - 8;
const MAX_COUNT = 255;
/** The most beacons one step frame can name. */
export const BEACON_STEP_TARGETS = MAX_COUNT;

export interface BeaconOperation {
  /** `BEACON_OP_CONFIGURE`, `BEACON_OP_CUSTOM_DATA` or `BEACON_OP_HEIGHT`. */
  type: number;
  /** The beacons' channel in MHz; the run announces it with `atScanForOperation` before each step. */
  channel: number;
  /** The target beacons' MACs, in order (with or without colons). */
  macs: readonly string[];
  flag: number;
  data: Uint8Array;
  chunkSize?: number;
}

/** The step that waits for one beacon's answer. */
export interface PendingBeaconOp {
  id: number;
  total: number;
  current: number;
  resolve: (errorCode: number) => void;
}

export class BeaconOps {
  private opId = -1;
  /** Beacon MAC in colon form → the step waiting for that beacon's answer. */
  readonly pendingBeaconOps = new Map<string, PendingBeaconOp>();

  /** The id taken by the latest `buildBeaconOpFrames` (−1 before the first). */
  get currentBeaconOpId(): number {
    return this.opId;
  }

  /** Takes the next operation id (0 after 255) and builds one step frame per chunk of the data. */
  buildBeaconOpFrames(op: BeaconOperation): DeviceFrame[] {
    const chunkSize = op.chunkSize ?? BEACON_CHUNK_SIZE;
    if (!Number.isInteger(chunkSize) || chunkSize < 1 || chunkSize > MAX_CHUNK_SIZE) {
      throw new RangeError(`chunk size ${chunkSize} does not fit a step`);
    }
    const total = Math.ceil(op.data.length / chunkSize);
    if (total > MAX_COUNT) throw new RangeError(`${op.data.length} bytes need more than ${MAX_COUNT} steps`);
    if (op.macs.length > MAX_COUNT) throw new RangeError(`one step reaches at most ${MAX_COUNT} beacons`);
    const targets = op.macs.map(macBytes);
    this.opId = (this.opId + 1) % 256;
    const frames: DeviceFrame[] = [];
    for (let index = 0; index < total; index++) {
      const chunk = op.data.subarray(index * chunkSize, (index + 1) * chunkSize);
      const payload = new Uint8Array(26 + chunk.length + 6 * targets.length);
      payload[0] = 2;
      payload[1] = op.type;
      payload[16] = chunk.length + 8;
      payload[17] = this.opId;
      payload[18] = index;
      payload[19] = total;
      payload[21] = 100;
      payload[22] = 3000 >> 8;
      payload[23] = 3000 & 0xff;
      payload[24] = op.flag;
      payload.set(chunk, 25);
      payload[25 + chunk.length] = targets.length;
      targets.forEach((mac, i) => payload.set(mac, 26 + chunk.length + 6 * i));
      frames.push(new DeviceFrame(STEP_MAC, STEP_KIND, CMD_BEACON_STEP, payload));
    }
    return frames;
  }
}
