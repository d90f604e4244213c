// The page's side of the host's UDP link: one datagram to one device, one datagram to every
// local network's devices, and every datagram that arrives, as the event "udp".
import { invoke, listen } from './bridge';
import type { HostEvent } from './bridge';

/** One received datagram: the sender ("192.168.1.37:8880") and its bytes, one number each. */
export interface Payload {
  addr: string;
  data: number[];
}

/** Bytes as the page holds them. */
export type ByteSource = Uint8Array | readonly number[];

/** Sends `data` as one datagram to `addr` ("a.b.c.d:port"); rejects with the host's error text. */
export async function sendUdp(addr: string, data: ByteSource): Promise<void> {
  await invoke('send_udp', { addr, data: Array.from(data) });
}

/** Sends `data` to port 8880 of every local IPv4 network; rejects with the host's error text. */
export async function broadcastUdp(data: ByteSource): Promise<void> {
  await invoke('broadcast_udp', { data: Array.from(data) });
}

/** The port the devices' replies arrive on; rejects with "UDP socket not bound". */
export function getUdpInfo(): Promise<{ port: number }> {
  return invoke('get_udp_info');
}

/** Calls `handler` once per received datagram, in arrival order; returns the unsubscriber. */
export function listenUdp(handler: (event: HostEvent<Payload>) => void): () => void {
  return listen<Payload>('udp', handler);
}

/**
 * Calls `handler` with the number of events the host has dropped since it started (datagrams,
 * nearly always) because the page did not take them in time; it is heard after each new drop.
 */
export function listenDroppedEvents(handler: (count: number) => void): () => void {
  return listen<{ count: number }>('events-dropped', (event) => handler(event.payload.count));
}
