// The import dialogs for drawings added as pictures: a PDF's page chooser with its resolution and
// drawing scale (and its password when it has one), a DXF's layers, units and width, an SVG's
// width. Each ends in an ordinary picture (a PNG data URL) and, where the drawing tells it, the
// metres a pixel spans; nothing is added when the user cancels or the drawing fails.

import { showFormDialog } from '../../components/dialogs';
import type { KwModal } from '../../components/kw-modal';
import type { MessageKey } from '../../i18n/message-keys';
import { h, label } from '../../shell/dom';
import { base64Bytes } from '../picture-data';
import type { DrawingKind } from './drawing-kind';
import { ImportFailed, ImportWorker } from './import-client';
import type { ImportAnswer, ImportFailure, PageInfo } from './import-protocol';
import { DXF_UNIT_METRES, fitScale, pageMetresPerPixel, pageRenderSize, parseDrawingScale, type Resolution } from './picture-size';
import { renderSvg, safeSvg, SvgError } from './svg';

export interface ImportedPicture {
  dataUrl: string;
  /** Metres a pixel spans, when the drawing's scale or units tell it. */
  metresPerPixel?: number;
}

export interface ImportEnv {
  showMessage(key: MessageKey): void;
}

const FAILURE_MESSAGES: Record<Exclude<ImportFailure, 'cancelled'>, MessageKey> = {
  'password-needed': 'The password is wrong',
  'password-wrong': 'The password is wrong',
  'damaged-pdf': 'The PDF file is damaged or incomplete',
  'unreadable-dxf': 'The DXF file cannot be read',
  empty: 'Nothing is drawn on the visible layers',
  failed: 'The drawing cannot be imported',
};

const THUMBNAIL_WIDTH = 120;
const DXF_WIDTHS = [2000, 4000, 8000, 12000];

/**
 * Runs the import of a drawing of `kind` whose bytes are `base64`; undefined when cancelled or
 * refused (the reason is shown).
 */
export async function importDrawing(kind: DrawingKind, base64: string, env: ImportEnv, workerUrl?: string | URL): Promise<ImportedPicture | undefined> {
  if (kind === 'dwg') {
    env.showMessage('DWG drawings cannot be imported. Save the drawing as DXF (ASCII), PDF or SVG.');
    return undefined;
  }
  if (kind === 'binary-dxf') {
    env.showMessage('Binary DXF drawings cannot be imported. Save the drawing as DXF (ASCII), PDF or SVG.');
    return undefined;
  }
  if (kind === 'svg') return importSvg(base64, env);
  const worker = new ImportWorker(workerUrl);
  try {
    return kind === 'pdf' ? await importPdf(worker, base64, env) : await importDxf(worker, base64, env);
  } catch (e) {
    failed(e, env);
    return undefined;
  } finally {
    worker.close();
  }
}

/** Tells the user why an import stopped; a cancelled one needs no word. */
function failed(e: unknown, env: ImportEnv): void {
  const failure = e instanceof ImportFailed ? e.failure : 'failed';
  if (failure === 'cancelled') return;
  console.error('drawing import:', e);
  env.showMessage(FAILURE_MESSAGES[failure]);
}

function blobDataUrl(blob: Blob): Promise<string> {
  return new Promise((resolve, reject) => {
    const reader = new FileReader();
    reader.onload = () => resolve(String(reader.result).replace(/^data:[^;,]*/, 'data:image/png'));
    reader.onerror = () => reject(reader.error ?? new Error('the picture was not read'));
    reader.readAsDataURL(blob);
  });
}

function field(key: MessageKey, ...controls: Node[]): HTMLElement {
  return h('label', { className: 'form-field' }, label(key), ...controls);
}

function select(name: string, options: ReadonlyArray<[value: string, text: Node | string]>, value: string): HTMLSelectElement {
  const element = h('select', { attributes: { name } }, ...options.map(([v, text]) => h('option', { attributes: { value: v } }, text)));
  element.value = value;
  return element;
}

function errorLine(): HTMLElement {
  return h('div', { className: 'form-error' });
}

function setError(line: HTMLElement, key: MessageKey | ''): void {
  line.replaceChildren(...(key ? [label(key)] : []));
  line.dataset['key'] = key;
}

/** The progress bar and its label, hidden until a run starts. */
function progressRow(): { row: HTMLElement; bar: HTMLProgressElement } {
  const bar = h('progress', { attributes: { max: '1', value: '0' } });
  const row = h('div', { className: 'import-progress' }, label('Drawing the picture...'), bar);
  row.hidden = true;
  return { row, bar };
}

/**
 * Shows a form whose primary button runs `submit`; resolves with what `submit` resolves (the dialog
 * then closes) or undefined on Cancel. `submit` answers undefined to keep the dialog open.
 */
function runForm<T>(body: HTMLElement, primary: MessageKey, submit: (dialog: KwModal) => Promise<T | undefined> | T | undefined, onClose?: () => void): Promise<T | undefined> {
  return new Promise((resolve, reject) => {
    let busy = false;
    let settled = false;
    const close = (dialog: KwModal, value: T | undefined) => {
      if (settled) return;
      settled = true;
      dialog.remove();
      onClose?.();
      resolve(value);
    };
    showFormDialog(body, (dialog) => dialog.classList.add('import-dialog'), [
      { text: 'Cancel', callback: (dialog) => close(dialog, undefined) },
      {
        text: primary,
        className: 'primary',
        callback: (dialog) => {
          if (busy) return;
          busy = true;
          dialog.querySelectorAll('button.primary').forEach((b) => ((b as HTMLButtonElement).disabled = true));
          void Promise.resolve()
            .then(() => submit(dialog))
            .then(
              (value) => {
                busy = false;
                dialog.querySelectorAll('button.primary').forEach((b) => ((b as HTMLButtonElement).disabled = false));
                if (value !== undefined) close(dialog, value);
              },
              (error: unknown) => {
                if (settled) return;
                settled = true;
                dialog.remove();
                onClose?.();
                reject(error);
              },
            );
        },
      },
    ]);
  });
}

// ---- PDF ------------------------------------------------------------------------------------

async function openPdf(worker: ImportWorker, base64: string): Promise<Extract<ImportAnswer, { type: 'pdf' }> | undefined> {
  try {
    return (await worker.request({ type: 'open-pdf', base64 })) as Extract<ImportAnswer, { type: 'pdf' }>;
  } catch (e) {
    if (!(e instanceof ImportFailed) || e.failure !== 'password-needed') throw e;
  }
  const input = h('input', { attributes: { name: 'password', type: 'password' } });
  const error = errorLine();
  const body = h('div', { className: 'pdf-password' }, h('p', {}, label('This PDF is protected by a password')), field('Password', input, error));
  return runForm(body, 'OK', async () => {
    try {
      return (await worker.request({ type: 'open-pdf', base64, password: input.value })) as Extract<ImportAnswer, { type: 'pdf' }>;
    } catch (e) {
      if (e instanceof ImportFailed && (e.failure === 'password-wrong' || e.failure === 'password-needed')) {
        setError(error, 'The password is wrong');
        input.select();
        return undefined;
      }
      throw e;
    }
  });
}

async function importPdf(worker: ImportWorker, base64: string, env: ImportEnv): Promise<ImportedPicture | undefined> {
  const opened = await openPdf(worker, base64);
  if (!opened) return undefined;
  const infos = new Map<number, PageInfo>([[1, opened.first]]);
  let chosen = 1;
  const pages = h('div', { className: 'import-pages' });
  const tiles: HTMLButtonElement[] = [];
  for (let n = 1; n <= opened.pages; n++) {
    const tile = h('button', { className: n === 1 ? 'import-page selected' : 'import-page', data: { page: String(n) } }, h('span', { className: 'import-page-number' }, String(n)));
    tile.addEventListener('click', () => {
      chosen = n;
      for (const t of tiles) t.classList.toggle('selected', t === tile);
      update();
    });
    tiles.push(tile);
    pages.append(tile);
  }
  pages.hidden = opened.pages < 2;
  const resolution = select('resolution', [['150', '150 dpi'], ['300', '300 dpi'], ['width', label('Pixel width')]], '300');
  const pixelWidth = h('input', { attributes: { name: 'pixel-width', inputmode: 'numeric' } });
  pixelWidth.value = '8000';
  const widthError = errorLine();
  const scale = h('input', { attributes: { name: 'scale', placeholder: '1:100' } });
  const scaleError = errorLine();
  const size = h('span', { className: 'import-size' });
  const reduced = h('div', { className: 'import-reduced' }, label('Larger than 100 megapixels at this resolution: drawn at the largest resolution within the limit'));
  const { row, bar } = progressRow();
  const body = h('div', { className: 'pdf-import' },
    pages,
    field('Resolution', resolution),
    field('Pixel width', pixelWidth, widthError),
    field('Drawing scale', scale, h('div', { className: 'form-hint' }, label('Leave empty to calibrate the picture later')), scaleError),
    h('div', { className: 'import-size-row' }, label('Picture size'), ': ', size),
    reduced,
    row,
  );
  const widthField = pixelWidth.closest('label')!;
  const chosenResolution = (): Resolution | undefined => {
    if (resolution.value !== 'width') return { dpi: Number(resolution.value) };
    const w = pixelWidth.value.trim();
    return /^\d+$/.test(w) && Number(w) > 0 ? { pixelWidth: Number(w) } : undefined;
  };
  const update = (): void => {
    widthField.hidden = resolution.value !== 'width';
    const info = infos.get(chosen) ?? opened.first;
    const r = chosenResolution();
    setError(widthError, r || resolution.value !== 'width' ? '' : 'Width must be a positive integer');
    if (!r) return;
    const fitted = pageRenderSize(info.width, info.height, r);
    size.textContent = `${fitted.width} × ${fitted.height} px`;
    reduced.hidden = !fitted.reduced;
  };
  resolution.addEventListener('change', update);
  pixelWidth.addEventListener('input', update);
  scale.addEventListener('input', () => setError(scaleError, scale.value.trim() === '' || parseDrawingScale(scale.value) ? '' : 'The scale must look like 1:100'));
  update();

  let open = true;
  const thumbnails = async (): Promise<void> => {
    if (opened.pages < 2) return;
    for (let n = 1; n <= opened.pages && open; n++) {
      try {
        const answer = await worker.request({ type: 'thumbnail', page: n, width: THUMBNAIL_WIDTH });
        if (answer.type !== 'thumbnail' || !open) return;
        infos.set(n, answer.info);
        const image = h('img', { attributes: { alt: String(n) } });
        image.src = URL.createObjectURL(answer.picture);
        image.onload = () => URL.revokeObjectURL(image.src);
        tiles[n - 1]!.prepend(image);
        if (n === chosen) update();
      } catch {
        return;
      }
    }
  };
  void thumbnails();

  return runForm(body, 'Import', async () => {
    const r = chosenResolution();
    const ratio = scale.value.trim() === '' ? undefined : parseDrawingScale(scale.value);
    if (!r) return undefined;
    if (scale.value.trim() !== '' && !ratio) {
      setError(scaleError, 'The scale must look like 1:100');
      return undefined;
    }
    let info = infos.get(chosen);
    if (!info) {
      const answer = await worker.request({ type: 'thumbnail', page: chosen, width: 16 });
      info = answer.type === 'thumbnail' ? answer.info : opened.first;
    }
    const fitted = pageRenderSize(info.width, info.height, r);
    row.hidden = false;
    open = false;
    const answer = await worker.request({ type: 'render-pdf', page: chosen, scale: fitted.scale }, (done) => (bar.value = done));
    if (answer.type !== 'picture') return undefined;
    const dataUrl = await blobDataUrl(answer.picture);
    bar.value = 1;
    return { dataUrl, ...(ratio ? { metresPerPixel: pageMetresPerPixel(answer.scale, ratio) } : {}) };
  }, () => {
    open = false;
  }).catch((e: unknown) => {
    failed(e, env);
    return undefined;
  });
}

// ---- DXF ------------------------------------------------------------------------------------

const UNIT_CHOICES: ReadonlyArray<[code: number, key: MessageKey]> = [
  [4, 'Millimetres'], [5, 'Centimetres'], [6, 'Metres'], [1, 'Inches'], [2, 'Feet'],
];

async function importDxf(worker: ImportWorker, base64: string, env: ImportEnv): Promise<ImportedPicture | undefined> {
  const opening = h('div', { className: 'import-progress import-dialog-opening' }, label('Reading the drawing...'), h('progress', { attributes: { max: '1', value: '0' } }));
  const openDialog = showFormDialog(opening, (dialog) => dialog.classList.add('import-dialog'), [
    { text: 'Cancel', callback: () => worker.close() },
  ]);
  let opened: Extract<ImportAnswer, { type: 'dxf' }>;
  try {
    const answer = await worker.request({ type: 'open-dxf', base64 }, (done) => (opening.querySelector('progress')!.value = done));
    if (answer.type !== 'dxf') return undefined;
    opened = answer;
  } finally {
    openDialog.remove();
  }
  if (opened.layers.length === 0) throw new ImportFailed('empty', 'no entities');
  const boxes = new Map<string, HTMLInputElement>();
  const layers = h('div', { className: 'import-layers' }, ...opened.layers.map((layer) => {
    const box = h('input', { attributes: { type: 'checkbox', name: 'layer' }, data: { layer: layer.name } });
    box.checked = !layer.off;
    boxes.set(layer.name, box);
    return h('label', { className: 'import-layer' }, box, h('span', { className: 'import-layer-name', attributes: { title: layer.name } }, layer.name), h('span', { className: 'import-layer-count' }, String(layer.count)));
  }));
  const known = DXF_UNIT_METRES[opened.units];
  const unitOptions: Array<[string, Node | string]> = UNIT_CHOICES.map(([code, key]) => [String(code), label(key)]);
  if (known !== undefined && !UNIT_CHOICES.some(([code]) => code === opened.units)) unitOptions.push([String(opened.units), `1 = ${known} m`]);
  if (known === undefined) unitOptions.unshift(['', label('Choose the drawing units')]);
  const units = select('units', unitOptions, known === undefined ? '' : String(opened.units));
  const unitsError = errorLine();
  const width = select('pixel-width', DXF_WIDTHS.map((w) => [String(w), `${w} px`]), '4000');
  const { row, bar } = progressRow();
  const body = h('div', { className: 'dxf-import' },
    h('div', { className: 'form-field' }, label('Layers'), layers),
    ...(known === undefined ? [h('div', { className: 'import-units-missing' }, label('The drawing does not say its units: choose them'))] : []),
    field('Drawing units', units, unitsError),
    field('Width in pixels', width),
    row,
  );
  units.addEventListener('change', () => setError(unitsError, ''));
  return runForm(body, 'Import', async () => {
    const unitMetres = DXF_UNIT_METRES[Number(units.value)];
    if (units.value === '' || unitMetres === undefined) {
      setError(unitsError, 'Choose the drawing units');
      return undefined;
    }
    const hidden = [...boxes].filter(([, box]) => !box.checked).map(([name]) => name);
    row.hidden = false;
    const answer = await worker.request({ type: 'render-dxf', hidden, pixelWidth: Number(width.value) }, (done) => (bar.value = done));
    if (answer.type !== 'picture') return undefined;
    return { dataUrl: await blobDataUrl(answer.picture), metresPerPixel: unitMetres / answer.scale };
  }).catch((e: unknown) => {
    failed(e, env);
    return undefined;
  });
}

// ---- SVG ------------------------------------------------------------------------------------

async function importSvg(base64: string, env: ImportEnv): Promise<ImportedPicture | undefined> {
  let svg: ReturnType<typeof safeSvg>;
  try {
    svg = safeSvg(new TextDecoder('utf-8').decode(base64Bytes(base64)));
  } catch (e) {
    console.error('SVG import:', e);
    env.showMessage('The SVG file cannot be read');
    return undefined;
  }
  const factors = [1, 2, 4, 8];
  const sizes = factors.map((f) => fitScale(svg.width, svg.height, f));
  const width = select('pixel-width', sizes.map((s, i) => [String(i), `${s.width} × ${s.height} px`]), '0');
  const { row, bar } = progressRow();
  const body = h('div', { className: 'svg-import' }, field('Picture size', width), row);
  return runForm(body, 'Import', async () => {
    const size = sizes[Number(width.value)]!;
    row.hidden = false;
    const picture = await renderSvg(svg.markup, size.width, size.height);
    bar.value = 1;
    return { dataUrl: await blobDataUrl(picture) };
  }).catch((e: unknown) => {
    console.error('SVG import:', e);
    env.showMessage(e instanceof SvgError ? 'The SVG file cannot be read' : 'The drawing cannot be imported');
    return undefined;
  });
}
