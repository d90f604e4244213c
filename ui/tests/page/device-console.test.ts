// What the Devices page writes to the console while locators answer: nothing per datagram, so a
// site with hundreds of locators polled every few seconds leaves the log readable.

import { describe, expect, it } from 'vitest';
import { pagePerTest, type TestWindow } from './app';

const open = pagePerTest();

const info = (i: number): string =>
  '+OKBLEDEVICE_INFO=' +
  ['KR140-XL-S', `10.0.0.${i}`, `c8:47:80:00:01:${i.toString(16).padStart(2, '0')}`, '', '1.0.7', '0', '26', '0.0.0.0', '0', '0', '255.255.255.0', '10.0.0.1', '01:02:1a:50:51:00:00:00', '5', ''].join(',');

describe('the Devices page console', () => {
  it('stays quiet while fifty locators answer three times each', async () => {
    const page = await open();
    const lines: string[] = [];
    page.on('console', (message) => {
      if (message.type() === 'log') lines.push(message.text());
    });
    await page.click('#sidebar-item-devices');
    for (let round = 0; round < 3; round++) {
      await page.evaluate((texts) => {
        texts.forEach((text, i) =>
          (window as unknown as TestWindow).__fakeHost.emit('udp', { addr: `10.0.0.${i + 1}:7000`, data: [...new TextEncoder().encode(text)] }),
        );
      }, Array.from({ length: 50 }, (_, i) => info(i + 1)));
    }
    await expect
      .poll(() => page.evaluate(() => (document.querySelector('#locators-table') as HTMLElementTagNameMap['kw-table']).fixedLeftValues().length))
      .toBe(50);
    expect(lines).toEqual([]);
  });
});
