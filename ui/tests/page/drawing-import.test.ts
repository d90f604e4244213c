// Drawings added as pictures in Chromium, through "Add Picture..." and the import dialogs with the
// worker as the page ships it: the PDF page chooser with resolution and drawing scale, passwords,
// DXF layers and units, SVG without its scripts, and the refusals that leave the document as it was.

import type { Page } from 'playwright-core';
import { describe, expect, it, vi } from 'vitest';
import type { HistoryItem } from '../../src/project/history-items';
import { pagePerTest, recordHistoryPushes, waitForEditor } from './app';
import { BINARY_DXF_HEAD, DWG_HEAD, makePdf, threePagePdf, twoLayerDxf } from '../fixtures/drawings.mjs';

const open = pagePerTest();
vi.setConfig({ testTimeout: 120_000 });

const STAGE = { x: 72, y: 36 };

type EditorWindow = Window & {
  __vantor: import('./harness').Harness;
  __pushed: HistoryItem[][];
  __fakeHost: { fsFiles: Record<string, string>; answers: { open: string[] } };
  __svgRan?: number;
};

async function openEditor(): Promise<Page> {
  const page = await open();
  await waitForEditor(page);
  await recordHistoryPushes(page);
  return page;
}

const doc = (page: Page) =>
  page.evaluate(() => JSON.parse(JSON.stringify((window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.vtData)));
const pushed = (page: Page): Promise<HistoryItem[][]> => page.evaluate(() => (window as unknown as EditorWindow).__pushed);

/** Picks `bytes` as the picture file in "Add Picture..." at floor point (3, -3). */
async function addDrawing(page: Page, name: string, bytes: Buffer | string): Promise<void> {
  const path = `/plans/${name}`;
  await page.evaluate(({ path, base64 }) => {
    const w = window as unknown as EditorWindow;
    w.__fakeHost.fsFiles[path] = base64;
    w.__fakeHost.answers.open.push(path);
  }, { path, base64: Buffer.from(bytes).toString('base64') });
  const at = await page.evaluate(({ stageAt }) => {
    const stage = (window as unknown as EditorWindow).__vantor.editor.editorProject((window as unknown as EditorWindow).__vantor.app)!.stage;
    return { x: stageAt.x + stage.x() + 3 * stage.scaleX(), y: stageAt.y + stage.y() - 3 * stage.scaleY() };
  }, { stageAt: STAGE });
  await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
  await page.mouse.click(at.x, at.y, { button: 'right' });
  await page.locator('kw-context-menu.stage-menu kw-i18n[key="context-menu-add-picture"]').click();
}

const importButton = (page: Page) => page.locator('kw-modal.import-dialog button.primary');

/** The picture added to the floor shown, once there. */
async function addedPicture(page: Page) {
  // The size is filled in once the picture has decoded.
  await expect.poll(async () => (await doc(page)).floors[0].images.map((i: { width?: number }) => i.width !== undefined), { timeout: 60_000 }).toEqual([true]);
  return (await doc(page)).floors[0].images[0];
}

/** RGB of pixels of a picture's data URL. */
function pixels(page: Page, dataUrl: string, points: Array<[number, number]>): Promise<number[][]> {
  return page.evaluate(async ({ dataUrl, points }) => {
    const image = new Image();
    image.src = dataUrl;
    await image.decode();
    const canvas = document.createElement('canvas');
    canvas.width = image.naturalWidth;
    canvas.height = image.naturalHeight;
    const c = canvas.getContext('2d')!;
    c.drawImage(image, 0, 0);
    return points.map(([x, y]) => [...c.getImageData(x, y, 1, 1).data.slice(0, 3)]);
  }, { dataUrl, points });
}

async function expectUnchanged(page: Page, key: string): Promise<void> {
  await expect.poll(() => page.locator(`kw-modal kw-i18n[key="${key}"]`).count(), { timeout: 30_000 }).toBeGreaterThan(0);
  expect((await doc(page)).floors[0].images).toEqual([]);
  expect(await pushed(page)).toEqual([]);
}

const RED = [255, 0, 0], GREEN = [0, 255, 0], WHITE = [255, 255, 255];

describe('PDF pages', () => {
  it.each([
    ['150 dpi at 1:100', { resolution: '150' }, '1:100', 1500, 1050, (100 * 0.0254) / 150],
    ['300 dpi at 1:50', { resolution: '300' }, '1:50', 3000, 2100, (50 * 0.0254) / 300],
    ['1000 pixels wide, no scale', { resolution: 'width', width: '1000' }, '', 1000, 700, 1 / 50],
  ])('page 2 of three at %s has its size and metres per pixel', async (_, choice, scale, width, height, metres) => {
    const page = await openEditor();
    await addDrawing(page, 'plan.pdf', threePagePdf());
    await expect.poll(() => page.locator('.import-page img').count(), { timeout: 30_000 }).toBe(3);
    await page.locator('.import-page[data-page="2"]').click();
    await page.locator('select[name="resolution"]').selectOption(choice.resolution);
    if ('width' in choice) await page.locator('input[name="pixel-width"]').fill(choice.width);
    await page.locator('input[name="scale"]').fill(scale);
    expect(await page.locator('.import-size').textContent()).toBe(`${width} × ${height} px`);
    await importButton(page).click();
    const picture = await addedPicture(page);
    expect(picture).toMatchObject({ width, height, x: 3, y: -3 });
    expect(Math.abs(picture.scaleX / metres - 1)).toBeLessThan(0.001);
    expect(picture.scaleY).toBe(picture.scaleX);
    expect(picture.dataUrl.startsWith('data:image/png;base64,')).toBe(true);
    // Page 2's green square (PDF 144–216 × 72–144 pt) is there; page 1's red one (72–144) is not.
    const at = (x: number, y: number): [number, number] => [Math.round((x * width) / 720), Math.round(((504 - y) * height) / 504)];
    expect(await pixels(page, picture.dataUrl, [at(180, 108), at(108, 108)])).toEqual([GREEN, WHITE]);
    expect((await pushed(page)).flat().map((i) => i.type)).toEqual(['add-image']);
    await page.waitForTimeout(300);
    await page.evaluate(() => (window as unknown as EditorWindow).__vantor.app.history!.undo());
    expect((await doc(page)).floors[0].images).toEqual([]);
  });

  it('a page too large for the limit at the chosen resolution says it is drawn smaller', async () => {
    const page = await openEditor();
    await addDrawing(page, 'huge.pdf', makePdf([{ width: 5000, height: 5000, content: '0 0 1 rg 0 0 100 100 re f' }]));
    await expect.poll(() => page.locator('.import-size').textContent(), { timeout: 30_000 }).toBe('10000 × 10000 px');
    expect(await page.locator('.import-reduced').isVisible()).toBe(true);
    await page.locator('select[name="resolution"]').selectOption('150');
    expect(await page.locator('.import-size').textContent()).toBe('10000 × 10000 px');
    await page.locator('select[name="resolution"]').selectOption('width');
    await page.locator('input[name="pixel-width"]').fill('2000');
    expect(await page.locator('.import-reduced').isVisible()).toBe(false);
    // One page: no chooser.
    expect(await page.locator('.import-pages').isVisible()).toBe(false);
    await page.locator('kw-modal.import-dialog .footer button:not(.primary)').click();
    expect((await doc(page)).floors[0].images).toEqual([]);
  });

  it('Cancel while the page is drawn stops it, adds nothing and says nothing', async () => {
    const page = await openEditor();
    await addDrawing(page, 'huge.pdf', makePdf([{ width: 5000, height: 5000, content: '0 0 1 rg 0 0 100 100 re f' }]));
    await expect.poll(() => page.locator('.import-size').textContent(), { timeout: 30_000 }).toBe('10000 × 10000 px');
    await importButton(page).click();
    await expect.poll(() => page.locator('.pdf-import .import-progress').isVisible()).toBe(true);
    await page.locator('kw-modal.import-dialog .footer button:not(.primary)').click();
    await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    await page.waitForTimeout(500);
    expect(await page.locator('kw-modal').count()).toBe(0);
    expect((await doc(page)).floors[0].images).toEqual([]);
    expect(await pushed(page)).toEqual([]);
  });

  it('a protected PDF asks for its password, says when it is wrong, and opens with the right one', async () => {
    const page = await openEditor();
    // Told by its content, whatever its name says.
    await addDrawing(page, 'secret.png', threePagePdf({ password: 's3cret' }));
    const password = page.locator('input[name="password"]');
    await password.fill('wrong');
    await importButton(page).click();
    await expect.poll(() => page.locator('.pdf-password .form-error').getAttribute('data-key')).toBe('The password is wrong');
    expect((await doc(page)).floors[0].images).toEqual([]);
    await password.fill('s3cret');
    await importButton(page).click();
    await expect.poll(() => page.locator('.import-page img').count(), { timeout: 30_000 }).toBe(3);
    await page.locator('select[name="resolution"]').selectOption('150');
    await importButton(page).click();
    const picture = await addedPicture(page);
    expect(await pixels(page, picture.dataUrl, [[225, 825]])).toEqual([RED]);
  });

  it('cancelling the password leaves the document as it was', async () => {
    const page = await openEditor();
    await addDrawing(page, 'secret.pdf', threePagePdf({ password: 's3cret' }));
    await page.locator('input[name="password"]').fill('nope');
    await importButton(page).click();
    await expect.poll(() => page.locator('.pdf-password .form-error').getAttribute('data-key')).toBe('The password is wrong');
    await page.locator('kw-modal.import-dialog .footer button:not(.primary)').click();
    await expect.poll(() => page.locator('kw-modal').count()).toBe(0);
    expect((await doc(page)).floors[0].images).toEqual([]);
    expect(await pushed(page)).toEqual([]);
  });
});

describe('refused drawings', () => {
  const pdf = threePagePdf();
  it.each([
    ['a truncated PDF', 'cut.pdf', pdf.subarray(0, Math.floor(pdf.length * 0.6)), 'The PDF file is damaged or incomplete'],
    ['a PDF of random bytes after its header', 'noise.pdf', Buffer.concat([Buffer.from('%PDF-1.7\n'), Buffer.alloc(3000, 0x5a), Buffer.from('\n%%EOF\n')]), 'The PDF file is damaged or incomplete'],
    ['a DWG', 'plan.dwg', DWG_HEAD, 'DWG drawings cannot be imported. Save the drawing as DXF (ASCII), PDF or SVG.'],
    ['a binary DXF', 'plan.dxf', BINARY_DXF_HEAD, 'Binary DXF drawings cannot be imported. Save the drawing as DXF (ASCII), PDF or SVG.'],
    ['a damaged DXF', 'bad.dxf', '  0\nSECTION\n  2\nENTITIES\n  zz\nLINE\n', 'The DXF file cannot be read'],
  ])('%s gives its message and changes nothing', async (_, name, bytes, key) => {
    const page = await openEditor();
    await addDrawing(page, name, bytes);
    await expectUnchanged(page, key);
  });
});

describe('DXF drawings', () => {
  it('lists the layers, leaves a hidden one out and takes metres per pixel from the units', async () => {
    const page = await openEditor();
    for (const hide of [false, true]) {
      await addDrawing(page, 'plan.dxf', twoLayerDxf());
      await expect.poll(() => page.locator('.import-layer-name').allTextContents(), { timeout: 30_000 }).toEqual(['FURNITURE', 'WALLS']);
      expect(await page.locator('select[name="units"]').inputValue()).toBe('4');
      if (hide) await page.locator('input[data-layer="FURNITURE"]').uncheck();
      await importButton(page).click();
      await expect.poll(async () => (await doc(page)).floors[0].images.filter((i: { width?: number }) => i.width !== undefined).length, { timeout: 60_000 }).toBe(hide ? 2 : 1);
    }
    const [shown, hidden] = (await doc(page)).floors[0].images;
    for (const picture of [shown, hidden]) {
      // 10 m of walls over the width less the 8 px margins on each side.
      expect(picture.width).toBe(4000);
      expect(Math.abs(picture.scaleX / (10 / 3984) - 1)).toBeLessThan(0.001);
    }
    // The furniture square's left edge at x = 7000 mm, y = 1500 mm; a wall at x = 0.
    const scale = 3984 / 10000;
    const furniture: [number, number] = [Math.round(8 + 7000 * scale), Math.round(8 + (5000 - 1500) * scale)];
    const wall: [number, number] = [8, Math.round(8 + 2500 * scale)];
    // Lines are hairlines: the darkest pixel around a point tells whether one passes there.
    const around = ([x, y]: [number, number]): Array<[number, number]> => [-1, 0, 1].flatMap((dy) => [-1, 0, 1].map((dx): [number, number] => [x + dx, y + dy]));
    const darkest = async (url: string, at: [number, number]) => Math.min(...(await pixels(page, url, around(at))).map((rgb) => Math.max(...rgb)));
    expect(await darkest(shown.dataUrl, furniture)).toBeLessThan(160);
    expect(await darkest(shown.dataUrl, wall)).toBeLessThan(160);
    expect(await darkest(hidden.dataUrl, furniture)).toBe(255);
    expect(await darkest(hidden.dataUrl, wall)).toBeLessThan(160);
  });

  it('asks for the units when the drawing does not give them', async () => {
    const page = await openEditor();
    await addDrawing(page, 'plain.dxf', twoLayerDxf({ units: null }));
    await expect.poll(() => page.locator('.import-units-missing').count(), { timeout: 30_000 }).toBe(1);
    await importButton(page).click();
    expect(await page.locator('.dxf-import .form-error').getAttribute('data-key')).toBe('Choose the drawing units');
    expect((await doc(page)).floors[0].images).toEqual([]);
    await page.locator('select[name="units"]').selectOption('5');
    await page.locator('select[name="pixel-width"]').selectOption('2000');
    await importButton(page).click();
    const picture = await addedPicture(page);
    // Read as centimetres: 10,000 cm = 100 m over 1,984 pixels.
    expect(Math.abs(picture.scaleX / (100 / 1984) - 1)).toBeLessThan(0.001);
  });
});

describe('SVG drawings', () => {
  it('are drawn at the size chosen without running their scripts or loading what they name', async () => {
    const page = await openEditor();
    const requests: string[] = [];
    page.on('request', (request) => requests.push(request.url()));
    const svg = `<svg xmlns="http://www.w3.org/2000/svg" xmlns:xlink="http://www.w3.org/1999/xlink" width="100" height="50" onload="window.__svgRan=1">
      <script>window.__svgRan = 2</script>
      <rect width="100" height="50" fill="red"/>
      <image href="http://127.0.0.1:9/outside.png" width="10" height="10"/>
      <foreignObject width="10" height="10"><iframe xmlns="http://www.w3.org/1999/xhtml" src="http://127.0.0.1:9/frame"></iframe></foreignObject>
    </svg>`;
    await addDrawing(page, 'plan.svg', svg);
    await expect.poll(() => page.locator('select[name="pixel-width"] option').count(), { timeout: 30_000 }).toBe(4);
    await page.locator('select[name="pixel-width"]').selectOption('2');
    await importButton(page).click();
    const picture = await addedPicture(page);
    expect(picture).toMatchObject({ width: 400, height: 200, scaleX: 0.02 });
    expect(await pixels(page, picture.dataUrl, [[200, 100]])).toEqual([RED]);
    expect(await page.evaluate(() => (window as unknown as EditorWindow).__svgRan)).toBeUndefined();
    expect(requests.filter((url) => url.includes('127.0.0.1:9'))).toEqual([]);
  });
});
