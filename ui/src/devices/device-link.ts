// Commands to single locators and the matching of their replies. Every command to a locator has
// its own "udp" subscription and its own time-out. A reply ends both; a time-out is reported, but
// the subscription waits a while longer, so that a locator that answers late still gets its row
// set to what it reports. The first reply settles the command; nothing settles twice.

import { matchAtReply } from './at-text';
import { DeviceFrame, parseMac } from './frame';

/** One received datagram: the sender ("a.b.c.d:port") and its bytes. */
export interface Datagram {
  addr: string;
  data: ArrayLike<number>;
}

/** How the link reaches the host's UDP socket. */
export interface DeviceTransport {
  send(addr: string, data: Uint8Array): Promise<void>;
  broadcast(data: Uint8Array): Promise<void>;
  /** Calls `handler` for every datagram; returns the unsubscriber. */
  listen(handler: (datagram: Datagram) => void): () => void;
}

/** Where each locator answered from: MAC as reported ↔ sender address of its information reply. */
export class AddressBook {
  readonly addressByMac = new Map<string, string>();
  readonly macByAddress = new Map<string, string>();

  record(mac: string, addr: string): void {
    const previous = this.addressByMac.get(mac);
    if (previous !== undefined && previous !== addr && this.macByAddress.get(previous) === mac) {
      this.macByAddress.delete(previous);
    }
    this.addressByMac.set(mac, addr);
    this.macByAddress.set(addr, mac);
  }

  /** Drops the pair of `mac` (after a factory reset or a MAC change). */
  forget(mac: string): void {
    const addr = this.addressByMac.get(mac);
    this.addressByMac.delete(mac);
    if (addr !== undefined && this.macByAddress.get(addr) === mac) this.macByAddress.delete(addr);
  }

  clear(): void {
    this.addressByMac.clear();
    this.macByAddress.clear();
  }
}

export interface FrameTarget {
  mac: string;
  kind: number;
}

export type TimeoutCallback = (mac: string) => void;

/** How long after its time-out a command still takes a late reply. */
export const LATE_REPLY_MS = 30_000;

export class DeviceLink {
  readonly book = new AddressBook();

  constructor(readonly transport: DeviceTransport) {}

  /**
   * Sends the text `command` to each listed locator that has an address; reports each one's reply
   * (the reply's text) or its time-out, `timeoutMs` after its command was sent.
   */
  sendAtCommand(
    macs: readonly string[],
    command: string,
    timeoutMs: number,
    onReply: (mac: string, reply: string) => void,
    onTimeout: TimeoutCallback,
  ): void {
    const bytes = new TextEncoder().encode(command);
    for (const mac of macs) {
      this.await(mac, bytes, timeoutMs, (data) => matchAtReply(data, command), onReply, onTimeout);
    }
  }

  /**
   * The same for binary frames: a reply is a valid frame with the sent command code. A target
   * whose MAC text names no MAC cannot be addressed: `onUnusableMac` reports it, and the others
   * are still sent.
   */
  sendFrameCommand(
    targets: readonly FrameTarget[],
    cmd: number,
    payload: Uint8Array,
    timeoutMs: number,
    onReply: (mac: string, frame: DeviceFrame) => void,
    onTimeout: TimeoutCallback,
    onUnusableMac: (mac: string) => void = () => undefined,
  ): void {
    for (const { mac, kind } of targets) {
      if (!parseMac(mac)) {
        console.error('not a MAC address:', mac);
        onUnusableMac(mac);
        continue;
      }
      const bytes = new DeviceFrame(mac, kind, cmd, payload).toBuffer();
      const match = (data: ArrayLike<number>): DeviceFrame | undefined => {
        const frame = DeviceFrame.fromBuffer(data);
        return frame?.cmd === cmd ? frame : undefined;
      };
      this.await(mac, bytes, timeoutMs, match, onReply, onTimeout);
    }
  }

  private await<R>(
    mac: string,
    bytes: Uint8Array,
    timeoutMs: number,
    match: (data: ArrayLike<number>) => R | undefined,
    onReply: (mac: string, reply: R) => void,
    onTimeout: TimeoutCallback,
  ): void {
    const addr = this.book.addressByMac.get(mac);
    if (addr === undefined) return;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const unlisten = this.transport.listen((datagram) => {
      if (datagram.addr !== addr) return;
      const reply = match(datagram.data);
      if (reply === undefined) return;
      clearTimeout(timer);
      unlisten();
      onReply(mac, reply);
    });
    timer = setTimeout(() => {
      timer = setTimeout(unlisten, LATE_REPLY_MS);
      onTimeout(mac);
    }, timeoutMs);
    // A failed send is not reported here: the time-out reports the locator.
    this.transport.send(addr, bytes).catch((e: unknown) => console.error('send to', addr, 'failed:', e));
  }
}

