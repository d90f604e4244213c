// "Export Report...": the paper asked in a dialog (A4 first, the locale's paper chosen), the path
// in the host's save dialog ("report.pdf" beside the project file), then each floor drawn and
// handed over with the progress shown and Cancel at hand, the report laid out and written by the
// host, and where it went (or why it did not) said at the end.

import dayjs from 'dayjs';
import { showFormDialog, showMessageDialog } from '../components/dialogs';
import type { KwModal } from '../components/kw-modal';
import { getVersion } from '../host/app';
import { listen } from '../host/bridge';
import { locale } from '../host/os';
import { addPicture, cancelReport, choosePdf, writePdf } from '../host/report';
import { localisation, t } from '../i18n/localisation';
import type { MessageKey } from '../i18n/message-keys';
import type { Project } from '../editor/project';
import { h, label } from '../shell/dom';
import { FloorCapture } from './floor-capture';
import { buildReport, paperOfLocale, pictureName, type Figures, type InventoryDevice, type Paper } from './report-model';

/** The largest floor picture: 2,400 × 1,450 pixels fill a floor page at more than 200 dpi on either paper. */
export const FLOOR_PIXELS = { width: 2400, height: 1450 } as const;

export interface ReportSources {
  project: () => Project | undefined;
  /** The locators found on the network in this run. */
  devices: () => InventoryDevice[];
}

/** The folder of a path, with its slash; none for a bare name. */
export function folderOf(path: string | undefined): string {
  const slash = path?.lastIndexOf('/') ?? -1;
  return path && slash >= 0 ? path.slice(0, slash + 1) : '';
}

/** A message with an optional text from outside (a path, an error) under it. */
export function showOutcome(key: MessageKey, detail?: string): KwModal {
  const body = h('div', { className: 'report-outcome' }, label(key), ...(detail ? [h('div', { className: 'report-detail' }, detail)] : []));
  return showMessageDialog(body, [{ text: 'OK', className: 'primary', callback: (d) => d.remove() }]);
}

/** The host's reason, without the operation's name the shell puts in front of it. */
export function errorText(e: unknown): string {
  const text = typeof e === 'string' ? e : e instanceof Error ? e.message : String(e);
  return text.replace(/^report\|[a-z_]+: /, '');
}

/** Asks the paper, then exports. */
export async function exportReport(sources: ReportSources): Promise<void> {
  if (!sources.project()) return;
  const preferred = paperOfLocale(await locale().catch(() => null));
  const paper = h('select', { attributes: { name: 'paper' } },
    h('option', { attributes: { value: 'a4' } }, label('report-a4')),
    h('option', { attributes: { value: 'letter' } }, label('report-letter')));
  paper.value = preferred;
  const body = h('div', { className: 'report-dialog' }, h('label', { className: 'form-field' }, label('report-paper'), paper));
  showFormDialog(body, () => undefined, [
    { text: 'Cancel', callback: (dialog) => dialog.remove() },
    {
      text: 'report-export',
      className: 'primary',
      callback: (dialog) => {
        dialog.remove();
        void writeReport(sources, paper.value === 'letter' ? 'letter' : 'a4');
      },
    },
  ]);
}

/** Exports the open project's report on `paper`; answers the path written, or none. */
export async function writeReport(sources: ReportSources, paper: Paper): Promise<string | undefined> {
  const project = sources.project();
  if (!project) return undefined;
  let chosen: { job: string; path: string } | null;
  try {
    chosen = await choosePdf(`${folderOf(project.filePath)}report.pdf`);
  } catch (e) {
    showOutcome('report-failed', errorText(e));
    return undefined;
  }
  if (!chosen) return undefined;
  const { job } = chosen;
  const floors = project.vtData.floors ?? [];
  // Drawing the floors takes the first part of the bar, the host's layout the rest.
  const progress = h('progress', { attributes: { max: String(2 * floors.length + 1), value: '0' } });
  let cancelled = false;
  const dialog = showMessageDialog(h('div', { className: 'report-progress' }, label('report-writing'), progress), [{
    text: 'Cancel',
    callback: (d) => {
      cancelled = true;
      void cancelReport(job).catch(() => undefined);
      d.remove();
    },
  }]);
  dialog.classList.add('report-running');
  try {
    const capture = new FloorCapture(project);
    const figures = new Map<string, Figures | undefined>();
    for (const [index, floor] of floors.entries()) {
      // Let the progress and a press of Cancel through between two floors.
      await new Promise((resolve) => setTimeout(resolve, 0));
      if (cancelled) return undefined;
      const shot = await capture.floor(floor, FLOOR_PIXELS.width, FLOOR_PIXELS.height);
      figures.set(floor.id, shot?.figures);
      if (shot) await addPicture(job, pictureName(index), shot.picture);
      progress.value = index + 1;
    }
    if (cancelled) return undefined;
    const report = buildReport({
      document: project.vtData,
      filePath: project.filePath,
      figures,
      devices: sources.devices(),
      paper,
      language: localisation.current,
      version: await getVersion().catch(() => ''),
      date: dayjs().format('YYYY-MM-DD HH:mm'),
      t,
    });
    const stop = listen<{ job: string; done: number; total: number }>('report-progress', ({ payload }) => {
      if (payload.job === job) progress.value = floors.length + ((floors.length + 1) * payload.done) / payload.total;
    });
    let path: string;
    try {
      path = await writePdf(job, report);
    } finally {
      stop();
    }
    if (cancelled) return undefined;
    dialog.remove();
    showOutcome('report-written', path).classList.add('report-written');
    return path;
  } catch (e) {
    if (cancelled) return undefined;
    void cancelReport(job).catch(() => undefined);
    dialog.remove();
    console.error('report:', e);
    showOutcome('report-failed', errorText(e)).classList.add('report-failed');
    return undefined;
  }
}
