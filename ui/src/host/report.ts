// The report plug-in: the host asks where the report or a floor picture goes in its own save
// dialog, lays the report out as a PDF and writes files whole or not at all. The page names only
// the suggested path, never where a file is written.
import { invoke, invokeBulk } from './bridge';
import type { AnswerOf, ArgsOf } from './commands';

const ADD_PICTURE = 'plugin:report|add_picture';
const WRITE_PDF = 'plugin:report|write_pdf';
const SAVE_PNG = 'plugin:report|save_png';

/** A picture as straight RGBA rows (what `getImageData` gives). */
export interface RgbaPicture {
  width: number;
  height: number;
  rgba: Uint8Array;
}

/** Asks where the report goes; the job that writes there, or null when the user cancelled. */
export function choosePdf(defaultPath: string): Promise<{ job: string; path: string } | null> {
  return invoke('plugin:report|choose_pdf', { defaultPath });
}

/** The most bytes one call carries: the web view hands a request body over on the host's UI thread. */
const BAND_BYTES = 2_000_000;

/** Hands a picture to the job, in bands of rows. */
export async function addPicture(job: string, name: string, { width, height, rgba }: RgbaPicture): Promise<void> {
  const rows = Math.max(1, Math.floor(BAND_BYTES / (4 * width)));
  for (let top = 0; top < height; top += rows) {
    const band = rgba.subarray(4 * width * top, 4 * width * Math.min(height, top + rows));
    const args: ArgsOf<typeof ADD_PICTURE> = { job, name, width, height, top, rgba: band };
    // The bytes travel as the raw body of the bulk endpoint.
    await invokeBulk<AnswerOf<typeof ADD_PICTURE>>(ADD_PICTURE, args);
  }
}

/** Lays the report out and writes it; answers the path written. */
export function writePdf(job: string, report: object): Promise<string> {
  const args: ArgsOf<typeof WRITE_PDF> = { job, report: JSON.stringify(report) };
  return invokeBulk<AnswerOf<typeof WRITE_PDF>>(WRITE_PDF, args);
}

/** Stops a job wherever it is; nothing is written. */
export function cancelReport(job: string): Promise<null> {
  return invoke('plugin:report|cancel', { job });
}

/** Asks where the picture goes and writes it as PNG: the path, or null when cancelled. */
export function savePng(defaultPath: string, picture: RgbaPicture): Promise<string | null> {
  const args: ArgsOf<typeof SAVE_PNG> = { defaultPath, ...picture };
  return invokeBulk<AnswerOf<typeof SAVE_PNG>>(SAVE_PNG, args);
}
