// The deployment page in Chromium with a fake project and history: the number checks, the saves
// behind each button (and nothing changed when the save first is cancelled), the toggles, and
// Check Connection against a small engine on loopback that allows the page's origin.

import { createServer, type Server } from 'node:http';
import type { AddressInfo } from 'node:net';
import type { Page } from 'playwright-core';
import { afterAll, beforeAll, describe, expect, it } from 'vitest';
import { pagePerTest } from './app';
import type { ProjectDocument } from '../../src/project/document';

const open = pagePerTest();
const PASSWORD = 'hunter2-secret';

type DeployWindow = Window & {
  __doc: ProjectDocument;
  __saves: string[];
  __saveAnswer: boolean;
  __filePath: string | undefined;
  __errors: string[];
  __vantor: { app: { project: unknown; history: unknown; bus: { emit(e: string, id: string): void } } };
};

const DOCUMENT: ProjectDocument = {
  id: 'p',
  name: 'P',
  floors: [
    {
      id: 'f1',
      name: 'Ground <b>floor</b>',
      width: 30,
      height: 20,
      origin: { x: 0, y: 0 },
      default_locator_height: 3,
      default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
      locators: [
        { id: 'l1', name: 'A', model: 'm', mac: 'aa', position: { x: 0, y: 0, z: 2 }, angles: { yaw: 0, pitch: 0, roll: 0 } },
        { id: 'l2', name: 'B', model: 'm', position: { x: 0, y: 0, z: 2 }, angles: { yaw: 0, pitch: 0, roll: 0 } },
      ],
      images: [],
      dimensions: [{ id: 'd', name: '', points: [0, 0, 1, 1] }],
    },
  ],
  tqsServer: { url: 'http://127.0.0.1:1', password: PASSWORD },
  enable3d: true,
  glb: { dataUrl: 'data:application/octet-stream;base64,AAAA', size: '3 B' },
};

async function openDeploy(options: { filePath?: string; saveAnswer?: boolean } = {}): Promise<Page> {
  const page = await open();
  await page.evaluate(
    ({ doc, filePath, saveAnswer }) => {
      const w = window as unknown as DeployWindow;
      w.__doc = doc;
      w.__saves = [];
      w.__saveAnswer = saveAnswer;
      w.__filePath = filePath;
      w.__errors = [];
      const original = console.error;
      console.error = (...args: unknown[]) => {
        w.__errors.push(args.map(String).join(' '));
        original(...args);
      };
      w.__vantor.app.project = {
        get vtData() {
          return w.__doc;
        },
        get filePath() {
          return w.__filePath;
        },
        floor: undefined,
      };
      w.__vantor.app.history = {
        dirty: () => false,
        save: async () => {
          if (w.__saveAnswer) w.__saves.push(JSON.stringify(w.__doc));
          return w.__saveAnswer;
        },
      };
      w.__vantor.app.bus.emit('SIDEBAR_SELECT', 'sidebar-item-deploy');
    },
    { doc: DOCUMENT, filePath: options.filePath ?? '/tmp/site.vt', saveAnswer: options.saveAnswer ?? true },
  );
  return page;
}

const doc = (page: Page) => page.evaluate(() => (window as unknown as DeployWindow).__doc);
const saves = (page: Page) => page.evaluate(() => (window as unknown as DeployWindow).__saves.length);
const invalid = (page: Page, selector: string) =>
  page.$eval(selector, (e) => e.classList.contains('is-invalid'));

describe('deployment page', () => {
  it('shows the floor cards and the stored settings, the floor name as text and the password hidden', async () => {
    const page = await openDeploy();
    expect(await page.isVisible('.deploy')).toBe(true);
    expect(await page.textContent('.deploy-card[data-floor-id="f1"] h3')).toBe('Ground <b>floor</b>');
    expect(await page.textContent('.deploy-card[data-floor-id="f1"] .text-danger')).toBe('1');
    expect(await page.getAttribute('#password', 'type')).toBe('password');
    expect(await page.inputValue('#tqsUrl')).toBe('http://127.0.0.1:1');
    expect(await page.textContent('#glbSize')).toBe('3 B');
    expect(await page.isVisible('#gisContent')).toBe(false);
    // The placement entry is made without a save.
    expect((await doc(page)).floor3d).toEqual({ f1: { x: 0, y: 0, z: 0, angle: 0 } });
    expect(await saves(page)).toBe(0);
  });

  it('re-checks the numbers on every keystroke and saves a placement only when all pass', async () => {
    const page = await openDeploy();
    const card = '.deploy-card[data-floor-id="f1"]';
    await page.click('#gisToggle');
    for (const [selector, text, bad] of [
      ['#gisLng', '-74.0060', false],
      ['#gisLng', '181', true],
      ['#gisLng', '12a', true],
      ['#gisAngle', '360', false],
      ['#gisAngle', '-1', true],
      [`${card} #x`, '-3.5', false],
      [`${card} #x`, '', true],
    ] as const) {
      await page.fill(selector, '');
      if (text) await page.type(selector, text);
      else await page.type(selector, '1').then(() => page.press(selector, 'Backspace'));
      expect(await invalid(page, selector), `${selector} ${text}`).toBe(bad);
    }
    await page.click(`${card} #save`);
    expect(await saves(page)).toBe(0);
    await page.fill(`${card} #x`, '-3.5');
    await page.fill(`${card} #angle`, '90');
    await page.click(`${card} #save`);
    await page.waitForFunction(() => (window as unknown as DeployWindow).__saves.length === 1);
    expect((await doc(page)).floor3d?.['f1']).toEqual({ x: -3.5, y: 0, z: 0, angle: 90 });
    expect(await page.textContent(`${card} #save`)).toBe('Saved');
    expect(await page.$eval(`${card} #save`, (b) => (b as HTMLButtonElement).disabled)).toBe(true);
    await page.waitForFunction((s) => document.querySelector(s)?.textContent === 'Save Settings', `${card} #save`, {
      timeout: 5000,
    });
  });

  it('changes nothing when the save first is cancelled', async () => {
    const page = await openDeploy({ filePath: '', saveAnswer: false });
    const before = await doc(page);
    await page.fill('#tqsUrl', 'http://elsewhere:1');
    await page.click('#saveBtn');
    await page.click('#modeToggle');
    await page.click('#removeGlb');
    await page.click('.deploy-card[data-floor-id="f1"] #save');
    await page.waitForTimeout(100);
    expect(await doc(page)).toEqual(before);
    expect(await page.getAttribute('#modeToggle', 'checked')).toBe('true');
    expect(await page.textContent('#glbSize')).toBe('3 B');
  });

  it('switches 3-D mode off removing the model, and GIS on with empty inputs then off removing it', async () => {
    const page = await openDeploy();
    await page.click('#modeToggle');
    await page.waitForFunction(() => (window as unknown as DeployWindow).__saves.length === 1);
    let current = await doc(page);
    expect(current.enable3d).toBe(false);
    expect(current.glb).toBeUndefined();
    expect(await page.isVisible('#glbContent')).toBe(false);

    await page.click('#gisToggle');
    expect(await page.isVisible('#gisContent')).toBe(true);
    expect(await page.inputValue('#gisLng')).toBe('');
    await page.fill('#gisLng', '-74.0060');
    await page.fill('#gisLat', '40.7128');
    await page.fill('#gisAngle', '45');
    await page.click('#saveGisBtn');
    await page.waitForFunction(() => (window as unknown as DeployWindow).__saves.length === 2);
    expect((await doc(page)).gis).toEqual({ lng: '-74.0060', lat: '40.7128', angle: '45' });
    await page.click('#gisToggle');
    await page.waitForFunction(() => (window as unknown as DeployWindow).__saves.length === 3);
    current = await doc(page);
    expect(current.gis).toBeUndefined();
    expect(await page.isVisible('#gisContent')).toBe(false);
  });
});

describe('check connection', () => {
  let engine: Server;
  let port = 0;
  beforeAll(async () => {
    engine = createServer((request, response) => {
      response.setHeader('Access-Control-Allow-Origin', request.headers.origin ?? '*');
      if (request.method === 'OPTIONS') {
        response.setHeader('Access-Control-Allow-Methods', 'POST, PUT, GET');
        response.setHeader('Access-Control-Allow-Headers', 'Content-Type, Authorization');
        response.writeHead(204).end();
        return;
      }
      let body = '';
      request.on('data', (chunk) => (body += chunk));
      request.on('end', () => {
        const ok = (JSON.parse(body) as { password?: string }).password === PASSWORD;
        response.writeHead(ok ? 200 : 401, { 'Content-Type': 'application/json' });
        response.end(ok ? '{"token":"t"}' : '{"error":"<img src=x onerror=alert(1)>"}');
      });
    });
    await new Promise<void>((ready) => engine.listen(0, '127.0.0.1', () => ready()));
    port = (engine.address() as AddressInfo).port;
  });
  afterAll(() => new Promise<void>((done) => engine.close(() => done())));

  it('uses the inputs as typed, shows the outcome for three seconds and never logs the password', async () => {
    const page = await openDeploy();
    for (const [password, outcome, className] of [
      [PASSWORD, 'Success', 'bg-success'],
      ['wrong', 'Failed', 'bg-error'],
    ] as const) {
      await page.fill('#tqsUrl', `http://127.0.0.1:${port}`);
      await page.fill('#password', password);
      await page.click('#checkBtn');
      await page.waitForFunction((text) => document.querySelector('#checkBtn')?.textContent === text, outcome);
      expect(await page.getAttribute('#checkBtn', 'class')).toContain(className);
      await page.waitForFunction(() => document.querySelector('#checkBtn')?.textContent === 'Check Connection', null, {
        timeout: 5000,
      });
      expect(await page.getAttribute('#checkBtn', 'class')).not.toContain(className);
    }
    const errors = await page.evaluate(() => (window as unknown as DeployWindow).__errors);
    expect(errors).toHaveLength(1);
    expect(errors.join('')).not.toContain(PASSWORD);
    expect(errors.join('')).not.toContain('wrong');
    // The document is not what the check uses or changes.
    expect((await doc(page)).tqsServer).toEqual(DOCUMENT.tqsServer);
  });
});
