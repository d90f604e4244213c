// The import worker: opens a PDF with the PDF renderer (its parser runs here too, in the same
// thread) or reads a DXF, and draws pages and drawings onto offscreen canvases, so that the page's
// thread stays free. No script of a document is run: evaluation is off and fonts are drawn as paths.

import * as pdfjs from 'pdfjs-dist';
import { WorkerMessageHandler } from 'pdfjs-dist/build/pdf.worker.mjs';
import { drawDxf, dxfLayout } from './dxf-raster';
import { encodePng } from './png-encode';
import { base64Bytes } from '../picture-data';
import { DxfError, readDxf, type DxfDrawing } from './dxf';
import type { ImportAnswer, ImportFailure, ImportMessage, ImportRequest, PageInfo } from './import-protocol';

const scope = self as unknown as {
  onmessage: ((event: MessageEvent<{ id: number; request: ImportRequest }>) => void) | null;
  postMessage(message: ImportMessage): void;
};

// The renderer runs its parser in this thread when it finds it here.
(globalThis as unknown as { pdfjsWorker: unknown }).pdfjsWorker = { WorkerMessageHandler };

class Failure extends Error {
  constructor(readonly failure: ImportFailure, detail: string) {
    super(detail);
  }
}

class OffscreenCanvasFactory {
  create(width: number, height: number) {
    const canvas = new OffscreenCanvas(Math.max(1, width), Math.max(1, height));
    return { canvas, context: canvas.getContext('2d', { willReadFrequently: true })! };
  }
  reset(target: { canvas: OffscreenCanvas }, width: number, height: number): void {
    target.canvas.width = width;
    target.canvas.height = height;
  }
  destroy(target: { canvas: OffscreenCanvas | null; context: unknown }): void {
    if (target.canvas) target.canvas.width = target.canvas.height = 0;
    target.canvas = null;
    target.context = null;
  }
  getNoAlphaContext(canvas: OffscreenCanvas) {
    return canvas.getContext('2d', { alpha: false, willReadFrequently: true });
  }
}

/** SVG filters need a document; pages are drawn without them. */
class NoFilterFactory {
  addFilter(): string { return 'none'; }
  addHCMFilter(): string { return 'none'; }
  addAlphaFilter(): string { return 'none'; }
  addLuminosityFilter(): string { return 'none'; }
  addKnockoutFilter(): string { return 'none'; }
  addHighlightHCMFilter(): string { return 'none'; }
  addSelectionHCMFilter(): string { return 'none'; }
  addSelectionFilter(): string { return 'none'; }
  createSelectionStyle(): null { return null; }
  destroy(): void {}
}

/** A complete PDF ends with an end-of-file marker; one cut short has lost it. */
function looksComplete(bytes: Uint8Array): boolean {
  const tail = bytes.subarray(Math.max(0, bytes.length - 2048));
  let text = '';
  for (const b of tail) text += String.fromCharCode(b);
  return text.includes('%%EOF');
}

class ImportSession {
  private pdf: pdfjs.PDFDocumentProxy | undefined;
  private task: pdfjs.PDFDocumentLoadingTask | undefined;
  private dxf: DxfDrawing | undefined;

  async handle(request: ImportRequest, progress: (done: number) => void): Promise<{ answer: ImportAnswer }> {
    switch (request.type) {
      case 'open-pdf':
        return { answer: await this.openPdf(request.base64, request.password) };
      case 'thumbnail': {
        const page = await this.page(request.page);
        const info = pageInfo(page);
        const picture = await this.renderPage(page, request.width / info.width);
        return { answer: { type: 'thumbnail', page: request.page, info, picture: picture.blob } };
      }
      case 'render-pdf': {
        const page = await this.page(request.page);
        const picture = await this.renderPage(page, request.scale, progress);
        return { answer: { type: 'picture', picture: picture.blob, width: picture.width, height: picture.height, scale: request.scale } };
      }
      case 'open-dxf': {
        try {
          this.dxf = readDxf(new TextDecoder('utf-8').decode(base64Bytes(request.base64)), progress);
        } catch (e) {
          throw new Failure('unreadable-dxf', e instanceof Error ? e.message : String(e));
        }
        return { answer: { type: 'dxf', units: this.dxf.units, layers: this.dxf.layers, entityCount: this.dxf.entityCount } };
      }
      case 'render-dxf': {
        if (!this.dxf) throw new Failure('failed', 'no drawing is open');
        const hidden = new Set(request.hidden);
        const layout = dxfLayout(this.dxf, hidden, request.pixelWidth);
        if (!layout) throw new Failure('empty', 'nothing is drawn on the visible layers');
        const canvas = new OffscreenCanvas(layout.width, layout.height);
        const context = canvas.getContext('2d', { willReadFrequently: true })!;
        await drawDxf(context, this.dxf, hidden, layout, (d) => progress(d * 0.7));
        const blob = await encodePng(context, layout.width, layout.height);
        return { answer: { type: 'picture', picture: blob, width: layout.width, height: layout.height, scale: layout.scale } };
      }
    }
  }

  private async openPdf(base64: string, password?: string): Promise<ImportAnswer> {
    const data = base64Bytes(base64);
    if (!looksComplete(data)) throw new Failure('damaged-pdf', 'no end-of-file marker');
    await this.task?.destroy();
    this.pdf = undefined;
    const task = (this.task = pdfjs.getDocument({
      data,
      password,
      isEvalSupported: false,
      verbosity: pdfjs.VerbosityLevel.ERRORS,
      disableFontFace: true,
      useSystemFonts: false,
      useWorkerFetch: false,
      useWasm: false,
      enableXfa: false,
      stopAtErrors: false,
      CanvasFactory: OffscreenCanvasFactory,
      FilterFactory: NoFilterFactory,
    } as unknown as Parameters<typeof pdfjs.getDocument>[0]));
    try {
      this.pdf = await task.promise;
    } catch (e) {
      const name = (e as { name?: string }).name;
      const code = (e as { code?: number }).code;
      if (name === 'PasswordException') {
        throw new Failure(code === pdfjs.PasswordResponses.INCORRECT_PASSWORD ? 'password-wrong' : 'password-needed', String(e));
      }
      throw new Failure('damaged-pdf', e instanceof Error ? e.message : String(e));
    }
    if (this.pdf.numPages < 1) throw new Failure('damaged-pdf', 'no pages');
    const first = pageInfo(await this.page(1));
    return { type: 'pdf', pages: this.pdf.numPages, first };
  }

  private async page(number: number): Promise<pdfjs.PDFPageProxy> {
    if (!this.pdf) throw new Failure('failed', 'no PDF is open');
    try {
      return await this.pdf.getPage(number);
    } catch (e) {
      throw new Failure('damaged-pdf', e instanceof Error ? e.message : String(e));
    }
  }

  private async renderPage(page: pdfjs.PDFPageProxy, scale: number, progress?: (done: number) => void): Promise<{ blob: Blob; width: number; height: number }> {
    const viewport = page.getViewport({ scale });
    const width = Math.max(1, Math.round(viewport.width)), height = Math.max(1, Math.round(viewport.height));
    const canvas = new OffscreenCanvas(width, height);
    const context = canvas.getContext('2d', { willReadFrequently: true })!;
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    const task = page.render({ canvas: canvas as unknown as HTMLCanvasElement, canvasContext: context as unknown as CanvasRenderingContext2D, viewport, background: '#ffffff' } as unknown as Parameters<typeof page.render>[0]);
    if (progress) {
      let steps = 0;
      task.onContinue = (go: () => void) => {
        steps++;
        progress(Math.min(0.7, 0.7 * (1 - 1 / (1 + steps / 20))));
        go();
      };
    }
    try {
      await task.promise;
    } catch (e) {
      throw new Failure('damaged-pdf', e instanceof Error ? e.message : String(e));
    }
    progress?.(0.75);
    const blob = await encodePng(context, width, height);
    return { blob, width, height };
  }
}

function pageInfo(page: pdfjs.PDFPageProxy): PageInfo {
  const viewport = page.getViewport({ scale: 1 });
  return { width: viewport.width, height: viewport.height };
}

const session = new ImportSession();
let queue = Promise.resolve();

scope.onmessage = (event) => {
  const { id, request } = event.data;
  // One request at a time: the renderer's document is not shared between two at once.
  queue = queue.then(async () => {
    try {
      const { answer } = await session.handle(request, (done) => scope.postMessage({ id, type: 'progress', done }));
      scope.postMessage({ id, type: 'answer', answer });
    } catch (e) {
      const failure = e instanceof Failure ? e.failure : e instanceof DxfError ? 'unreadable-dxf' : 'failed';
      scope.postMessage({ id, type: 'failure', failure, detail: e instanceof Error ? e.message : String(e) });
    }
  });
};
