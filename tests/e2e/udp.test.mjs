// The UDP link through the page's bridge, against substitute locators in the same namespace.
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import { dirname, join } from 'node:path';
import { after, before, describe, test } from 'node:test';
import { appBinary, launch, makeHome } from './app.mjs';

const devsimBinary = join(dirname(appBinary), 'tools', 'devsim', 'devsim');
const locators = 50;
let devsim;
let app;

before(async () => {
  devsim = spawn(devsimBinary, ['--locators', String(locators)], { stdio: ['ignore', 'ignore', 'inherit'] });
  app = await launch(makeHome().env);
  // Collect every "udp" event in the page.
  await app.session.execute(`
    window.__udp = [];
    window.__vantorTest.listen('udp', (e) => window.__udp.push(e.payload));`);
});
after(async () => {
  await app?.stop();
  devsim?.kill();
});

const bytes = (text) => [...Buffer.from(text, 'latin1')];

describe('udp', () => {
  test('a discovery broadcast yields one "udp" event per locator, each with its own addr', async () => {
    await app.session.execute('window.__udp.length = 0;');
    const sent = await app.session.invoke('broadcast_udp', { data: bytes('AT+BLEDEVICE_INFO=?') });
    assert.deepEqual(sent, { ok: true, value: null });
    await app.session.waitFor(`window.__udp.length >= ${locators}`);
    await new Promise((r) => setTimeout(r, 500)); // nothing more should come
    const events = await app.session.execute('return window.__udp;');
    assert.equal(events.length, locators);
    const addrs = new Set(events.map((e) => e.addr));
    assert.equal(addrs.size, locators);
    for (const e of events) {
      assert.match(e.addr, /^127\.0\.0\.1:\d+$/);
      assert.equal(Buffer.from(e.data).toString('latin1').startsWith('+OKBLEDEVICE_INFO='), true);
    }
  });

  test('send_udp reaches one locator and its reply arrives as an event', async () => {
    const events = await app.session.execute('return window.__udp;');
    const target = events[0].addr;
    await app.session.execute('window.__udp.length = 0;');
    const sent = await app.session.invoke('send_udp', { addr: target, data: bytes('AT+BLESAVE_CFG') });
    assert.deepEqual(sent, { ok: true, value: null });
    await app.session.waitFor('window.__udp.length >= 1');
    const [reply] = await app.session.execute('return window.__udp;');
    assert.equal(reply.addr, target);
    assert.equal(Buffer.from(reply.data).toString('latin1').startsWith('+OKBLESAVE_CFG'), true);
  });

  for (const [label, args, pattern] of [
    ['an address without a port', { addr: '127.0.0.1', data: [1] }, /^Error sending udp data$/],
    ['a byte of 256', { addr: '127.0.0.1:9', data: [1, 256] }, /`data`/],
    ['missing data', { addr: '127.0.0.1:9' }, /`data`/],
  ]) {
    test(`send_udp with ${label} is rejected`, async () => {
      const answer = await app.session.invoke('send_udp', args);
      assert.equal(answer.ok, false);
      assert.match(answer.error, pattern);
    });
  }
});
