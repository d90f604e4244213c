// Reading information replies into row texts, and the checks and bytes of the locator dialogs.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { decodeText } from '../../src/devices/at-text';
import { parseLocatorInfo } from '../../src/devices/locator-info';
import { heartbeatSettings, networkSettings, numberedAddresses } from '../../src/devices/locator-settings';

const reply = (fields: string[]): string => '+OKBLEDEVICE_INFO=' + fields.join(',');
const info = (model: string, overrides: Record<number, string> = {}): string[] => {
  const fields = [model, '192.168.1.20', 'C8:47:80:00:00:01', 'x', '1.2.3', '0', '26', '10.0.0.5', '9000', '30',
    '255.255.255.0', '192.168.1.1', '01:02:1a:50:51:00:00:00', '5', 'x'];
  for (const [i, v] of Object.entries(overrides)) fields[Number(i)] = v;
  return fields;
};

describe('information replies', () => {
  it('give the row texts', () => {
    expect(parseLocatorInfo(reply(info('KR140-XL-S')))).toEqual({
      mac: 'C8:47:80:00:00:01',
      model: 'KR140-XL-S',
      version: '1.2.3',
      scanChannel: '2426',
      ip: '192.168.1.20',
      dhcp: 'YES',
      subnet: '255.255.255.0',
      gateway: '192.168.1.1',
      natAddress: '10.0.0.5:9000',
      natInterval: '30',
    });
  });

  it.each([
    ['KR120-S', {}, '2401,2426'],
    ['KR120-S', { 13: '255' }, '2400,2401,2402,2426,2480,2481'],
    ['KR120-S', { 12: '50:50:zz', 13: '7' }, '2480'],
    ['KR120-S', { 13: 'abc' }, ''],
    ['KR140-XL-S', { 6: '81' }, '2481'],
    ['KR140-XL-S', { 6: '7' }, '7'],
    ['KR130-S', {}, '0'],
  ])('%s %o shows Scan Channel %s', (model, overrides, text) => {
    expect(parseLocatorInfo(reply(info(model, overrides)))?.scanChannel).toBe(text);
  });

  it('leave NAT cells empty without a server, and missing fields empty', () => {
    expect(parseLocatorInfo(reply(info('KR130-S', { 5: '1', 7: '0.0.0.0' })))).toMatchObject({
      dhcp: 'NO',
      natAddress: '',
      natInterval: '',
    });
    expect(parseLocatorInfo(reply(['KR130-T', '10.1.1.1', 'c8:00:00:00:00:09']))).toMatchObject({
      mac: 'c8:00:00:00:00:09',
      version: '',
      subnet: '',
      natAddress: '',
    });
    expect(parseLocatorInfo(reply(['KR130-T', '10.1.1.1']))).toBeUndefined();
    expect(parseLocatorInfo('+OKBLE_RESET')).toBeUndefined();
  });

  it('never throw on random bytes', () => {
    fc.assert(
      fc.property(fc.uint8Array({ maxLength: 200 }), (bytes) => {
        parseLocatorInfo(decodeText(bytes));
        parseLocatorInfo('+OKBLEDEVICE_INFO=' + decodeText(bytes));
      }),
    );
  });
});

describe('network settings', () => {
  const hex = (b: Uint8Array | string) => (typeof b === 'string' ? b : Array.from(b).join(' '));
  it.each([
    [{ dhcp: true, ip: 'bad', subnet: '', gateway: '' }, '0 0 0 0 0 0 0 0 0 0 0 0 0'],
    [
      { dhcp: false, ip: '192.168.1.20', subnet: '255.255.255.0', gateway: '192.168.1.1' },
      '192 168 1 20 255 255 255 0 192 168 1 1 1',
    ],
    [{ dhcp: false, ip: '192.168.1', subnet: 'x', gateway: 'x' }, 'IP is invalid'],
    [{ dhcp: false, ip: '192.168.1.256', subnet: 'x', gateway: 'x' }, 'IP is invalid'],
    [{ dhcp: false, ip: '1.1.1.1', subnet: '255.255.255.0/24', gateway: 'x' }, 'Subnet is invalid'],
    [{ dhcp: false, ip: '1.1.1.1', subnet: '255.255.255.0', gateway: '999.1.1.1' }, 'Default Gateway is invalid'],
  ])('%o gives %s', (input, expected) => {
    expect(hex(networkSettings(input))).toBe(expected);
  });
});

describe('static addresses for several locators', () => {
  it.each([
    ['192.168.1.50', '255.255.255.0', 3, ['192.168.1.50', '192.168.1.51', '192.168.1.52']],
    ['10.0.0.254', '255.255.0.0', 3, ['10.0.0.254', '10.0.0.255', '10.0.1.0']],
    ['192.168.1.252', '255.255.255.0', 3, ['192.168.1.252', '192.168.1.253', '192.168.1.254']],
    ['192.168.1.253', '255.255.255.0', 3, 'The numbered addresses leave the subnet'],
    ['255.255.255.254', '0.0.0.0', 2, 'The numbered addresses leave the subnet'],
    ['192.168.1.9', '255.255.255.0', 1, ['192.168.1.9']],
    ['bad', '255.255.255.0', 2, ['bad', 'bad']],
    ['192.168.1.1', '255.255.255.0', 1, ['192.168.1.1']],
    ['192.168.1.250', '255.255.255.0', 3, 'The numbered addresses include the default gateway'],
  ])('%s in %s for %i locators gives %j', (first, subnet, count, expected) => {
    expect(numberedAddresses(first, subnet, count, first === '192.168.1.250' ? '192.168.1.251' : '192.168.1.1')).toEqual(expected);
  });
});

describe('heartbeat settings', () => {
  const text = (b: Uint8Array | string) => (typeof b === 'string' ? b : Array.from(b).join(' '));
  it.each([
    ['', '', '0 0 0 0 0 0 0 0'],
    ['10.0.0.5:9000', '30', '10 0 0 5 35 40 0 30'],
    ['10.0.0.5:65535', '59.9', '10 0 0 5 255 255 0 59'],
    ['10.0.0.5:9000', '', 'NAT Address and NAT Heartbeat Interval must be set together'],
    ['', '5', 'NAT Address and NAT Heartbeat Interval must be set together'],
    ['10.0.0.5', '5', 'NAT Address is invalid'],
    ['10.0.0.256:9000', '5', 'NAT Address is invalid'],
    ['10.0.0.5:65536', '5', 'NAT Address is invalid'],
    ['10.0.0.5:9000', '60', 'NAT Heartbeat Interval must be a number between 0 and 60'],
    ['10.0.0.5:9000', '75', 'NAT Heartbeat Interval must be a number between 0 and 60'],
    ['10.0.0.5:9000', '-1', 'NAT Heartbeat Interval must be a number between 0 and 60'],
    ['10.0.0.5:9000', '5.', 'NAT Heartbeat Interval must be a number between 0 and 60'],
  ])('%s every %s s gives %s', (address, interval, expected) => {
    expect(text(heartbeatSettings(address, interval))).toBe(expected);
  });
});
