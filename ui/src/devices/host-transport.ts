// The device link's way to the host: the UDP wrappers of `host/`.
import { broadcastUdp, listenUdp, sendUdp } from '../host/udp';
import type { DeviceTransport } from './device-link';

export const hostTransport: DeviceTransport = {
  send: sendUdp,
  broadcast: broadcastUdp,
  listen: (handler) => listenUdp((event) => handler(event.payload)),
};
