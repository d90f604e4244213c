// AT text messages: commands are "AT+" + name [+ "=" + arguments], sent as exactly those bytes;
// replies start with "+OK" + name [+ "=" + data].

export const AT_DEVICE_INFO = 'AT+BLEDEVICE_INFO=?';
export const AT_SAVE_CONFIG = 'AT+BLESAVE_CFG';
export const AT_RESET = 'AT+BLE_RESET';
export const AT_FACTORY = 'AT+BLE_FACTORY';
export const AT_SCAN_ALL = 'AT+BLESCAN_START=31,14';

export const DEVICE_INFO_PREFIX = '+OKBLEDEVICE_INFO=';
export const UPDATE_REPORT_PREFIX = '+OKBLE_UPDATE=';

/** Sets a locator's scan channels to the channels of `mask` (bit k: k-th of `RADIO_CHANNELS`). */
export function atSetScanChannels(mask: number): string {
  return `AT+SET_BLECHANNEL=01:02:1a:50:51:00:00:00,${mask},14`;
}

/** Tells a locator to fetch firmware from the sender's host at `location` (":" port "/" name). */
export function atFirmwareUpdate(location: string): string {
  return `AT+BLE_UPDATE=${location}`;
}

/** Prepares the locators for a beacon operation on `channelMhz`. */
export function atScanForOperation(channelMhz: number): string {
  return `AT+BLESCAN_START=${channelMhz - 2399}`;
}

const encoder = new TextEncoder();
const decoder = new TextDecoder('utf-8');

export function textBytes(text: string): Uint8Array {
  return encoder.encode(text);
}

/** The datagram as UTF-8 text; invalid sequences become U+FFFD. */
export function decodeText(data: ArrayLike<number>): string {
  return decoder.decode(Uint8Array.from(data));
}

/** Whether a datagram is an AT reply: its first bytes are "+OK". */
export function isOkReply(data: ArrayLike<number>): boolean {
  return data.length >= 3 && data[0] === 43 && data[1] === 79 && data[2] === 75;
}

/** The name of a command text: after "AT+", up to the first "=". */
export function commandName(command: string): string {
  const rest = command.slice(3);
  const eq = rest.indexOf('=');
  return eq < 0 ? rest : rest.slice(0, eq);
}

/** The reply text when `data` is the AT reply to `command`, else undefined. */
export function matchAtReply(data: ArrayLike<number>, command: string): string | undefined {
  if (!isOkReply(data)) return undefined;
  const text = decodeText(data);
  return text.startsWith('+OK' + commandName(command)) ? text : undefined;
}
