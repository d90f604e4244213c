// The checks of the locator dialogs and the settings bytes they send. A value the bytes cannot
// hold (a group above 255, a port above 65535) fails the check instead of wrapping.

/** Four dot-separated groups of 1 to 3 digits, each at most 255; the four numbers, else undefined. */
export function parseIpv4(text: string): number[] | undefined {
  const m = /^(\d{1,3})\.(\d{1,3})\.(\d{1,3})\.(\d{1,3})$/.exec(text);
  if (!m) return undefined;
  const groups = m.slice(1).map(Number);
  return groups.every((g) => g <= 255) ? groups : undefined;
}

export type NetworkCheck = 'IP is invalid' | 'Subnet is invalid' | 'Default Gateway is invalid';

export interface NetworkInput {
  dhcp: boolean;
  ip: string;
  subnet: string;
  gateway: string;
}

/** The 13 network bytes, or the message of the first value that fails (IP, subnet, gateway). */
export function networkSettings(input: NetworkInput): Uint8Array | NetworkCheck {
  const bytes = new Uint8Array(13);
  if (input.dhcp) return bytes;
  const checks: Array<[string, NetworkCheck]> = [
    [input.ip, 'IP is invalid'],
    [input.subnet, 'Subnet is invalid'],
    [input.gateway, 'Default Gateway is invalid'],
  ];
  for (const [i, [text, message]] of checks.entries()) {
    const groups = parseIpv4(text);
    if (!groups) return message;
    bytes.set(groups, 4 * i);
  }
  bytes[12] = 1;
  return bytes;
}

export type NumberingCheck = 'The numbered addresses leave the subnet' | 'The numbered addresses include the default gateway';

/**
 * `count` addresses for as many locators: `first` and the ones above it, each inside the subnet
 * of `first` and below its broadcast address; a range that leaves the subnet or takes the
 * gateway's address is refused. Texts the network check refuses come back unchanged, for it to name.
 */
export function numberedAddresses(first: string, subnet: string, count: number, gateway = ''): string[] | NumberingCheck {
  const ip = parseIpv4(first);
  const mask = parseIpv4(subnet);
  if (!ip || !mask || count <= 1) return Array<string>(Math.max(count, 1)).fill(first);
  const number = (groups: number[]): number => groups.reduce((n, g) => n * 256 + g, 0);
  const start = number(ip);
  const broadcast = (start | ~number(mask)) >>> 0;
  if (start + count - 1 >= broadcast) return 'The numbered addresses leave the subnet';
  const addresses = Array.from({ length: count }, (_, k) => {
    const n = start + k;
    return [n >>> 24, (n >>> 16) & 255, (n >>> 8) & 255, n & 255].join('.');
  });
  const router = parseIpv4(gateway);
  return router && addresses.includes(router.join('.')) ? 'The numbered addresses include the default gateway' : addresses;
}

export type HeartbeatCheck =
  | 'NAT Address and NAT Heartbeat Interval must be set together'
  | 'NAT Address is invalid'
  | 'NAT Heartbeat Interval must be a number between 0 and 60';

/** The 8 heartbeat bytes (all zero when both are empty), or the message of the failed check. */
export function heartbeatSettings(address: string, interval: string): Uint8Array | HeartbeatCheck {
  const bytes = new Uint8Array(8);
  if ((address === '') !== (interval === '')) return 'NAT Address and NAT Heartbeat Interval must be set together';
  if (address === '') return bytes;
  const m = /^(\d{1,3}\.\d{1,3}\.\d{1,3}\.\d{1,3}):(\d{1,5})$/.exec(address);
  const groups = m ? parseIpv4(m[1]!) : undefined;
  const port = m ? Number(m[2]) : NaN;
  if (!groups || !(port <= 65535)) return 'NAT Address is invalid';
  if (!/^\d+(\.\d+)?$/.test(interval) || !(Number(interval) < 60)) {
    return 'NAT Heartbeat Interval must be a number between 0 and 60';
  }
  const seconds = Math.floor(Number(interval));
  bytes.set(groups, 0);
  bytes[4] = port >> 8;
  bytes[5] = port & 0xff;
  bytes[6] = seconds >> 8;
  bytes[7] = seconds & 0xff;
  return bytes;
}

/** Exactly 12 hexadecimal digits. */
export function isMacText(text: string): boolean {
  return /^[0-9a-fA-F]{12}$/.test(text);
}

/** Models that scan one channel at a time: a set of several would not be kept. */
const SINGLE_CHANNEL_MODELS: ReadonlySet<string> = new Set(['KR140-XL-S']);

export type ChannelCheck = 'Choose at least one channel' | 'Some selected locators scan one channel only: choose one channel';

/** Whether every model of the selection can keep the chosen channels; the message when one cannot. */
export function checkScanChannels(models: readonly string[], channels: readonly number[]): ChannelCheck | undefined {
  if (channels.length === 0) return 'Choose at least one channel';
  if (channels.length > 1 && models.some((m) => SINGLE_CHANNEL_MODELS.has(m))) {
    return 'Some selected locators scan one channel only: choose one channel';
  }
  return undefined;
}
