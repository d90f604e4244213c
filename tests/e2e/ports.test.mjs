// Ports fixed in the settings: the device link and the file server bind them, locators' replies
// arrive on the fixed UDP port, and the Devices page shows both, for a site's firewall rule.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { mkdirSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launch, makeHome, useEnglish } from './app.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const UDP_PORT = 47001;
const HTTP_PORT = 47002;
let devsim;
let app;

before(async () => {
  const home = makeHome();
  const config = join(home.env.XDG_CONFIG_HOME, 'com.vantor.app');
  mkdirSync(config, { recursive: true });
  writeFileSync(join(config, 'settings.json'), JSON.stringify({ udpReplyPort: UDP_PORT, fileServerPort: HTTP_PORT }));
  devsim = spawn(devsimBinary, ['--locators', '2'], { stdio: ['ignore', 'ignore', 'inherit'] });
  app = await launch(home.env);
  await useEnglish(app.session);
});
after(async () => {
  await app?.stop();
  devsim?.kill();
});

describe('ports from the settings', () => {
  test('are bound, carry the locators\' replies, and show on the Devices page', async () => {
    const s = app.session;
    assert.deepEqual(await s.invoke('get_udp_info', {}), { ok: true, value: { port: UDP_PORT } });
    assert.equal((await s.invoke('get_http_info', {})).value.port, HTTP_PORT);
    assert.equal((await fetch(`http://127.0.0.1:${HTTP_PORT}/none.bin`)).status, 404);
    await s.execute(`document.querySelector('#sidebar-item-devices').click();`);
    await s.waitFor(`document.querySelector('kw-table#locators-table').fixedLeftValues().length === 2`, 10000);
    await s.waitFor(`/\\d/.test(document.querySelector('#device-management-ports').textContent)`, 5000);
    assert.equal(
      await s.execute(`return document.querySelector('#device-management-ports').textContent;`),
      `UDP reply port ${UDP_PORT} · File server port ${HTTP_PORT}`,
    );
  });
});
