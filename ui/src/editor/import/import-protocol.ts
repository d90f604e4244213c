// Messages between the import dialog and its worker. One worker serves one import: it keeps the
// opened document between the requests of the dialog and is ended when the dialog closes.

import type { DxfLayer } from './dxf';

/** Why a drawing could not be opened or drawn; the dialog turns each into a message. */
export type ImportFailure = 'password-needed' | 'password-wrong' | 'damaged-pdf' | 'unreadable-dxf' | 'empty' | 'failed' | 'cancelled';

export type ImportRequest =
  | { type: 'open-pdf'; base64: string; password?: string }
  | { type: 'thumbnail'; page: number; width: number }
  | { type: 'render-pdf'; page: number; scale: number }
  | { type: 'open-dxf'; base64: string }
  | { type: 'render-dxf'; hidden: string[]; pixelWidth: number };

export interface PageInfo {
  /** In points, as the page is shown (its rotation applied). */
  width: number;
  height: number;
}

export type ImportAnswer =
  | { type: 'pdf'; pages: number; first: PageInfo }
  | { type: 'thumbnail'; page: number; info: PageInfo; picture: Blob }
  | { type: 'dxf'; units: number; layers: DxfLayer[]; entityCount: number }
  | { type: 'picture'; picture: Blob; width: number; height: number; /** Pixels a point (PDF) or a drawing unit (DXF). */ scale: number };

export type ImportMessage =
  | { id: number; type: 'progress'; done: number }
  | { id: number; type: 'answer'; answer: ImportAnswer }
  | { id: number; type: 'failure'; failure: ImportFailure; detail: string };

/** The worker script, served beside the page. */
export const IMPORT_WORKER_URL = 'import-worker.js';
