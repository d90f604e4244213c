// "Export Floor Image...": the floor shown, as the window shows it, as a PNG at 1×, 2× or 4× the
// screen's pixels or at a width in pixels, with or without the heatmap; written by the host where
// the user chooses in its save dialog.

import { showFormDialog } from '../components/dialogs';
import { savePng } from '../host/report';
import type { Project } from '../editor/project';
import { h, label } from '../shell/dom';
import { errorText, folderOf, showOutcome } from './export-report';
import { FloorCapture } from './floor-capture';
import { pictureRatio } from './picture-size';

export function exportFloorImage(project: Project | undefined, heatmapOn: boolean): void {
  if (!project?.floor) return;
  const scale = h('select', { attributes: { name: 'scale' } },
    ...['1', '2', '4'].map((k) => h('option', { attributes: { value: k } }, `${k}×`)),
    h('option', { attributes: { value: 'width' } }, label('floor-image-pixels')));
  const width = h('input', { attributes: { name: 'width', type: 'number', min: '1', step: '1' } });
  width.value = String(Math.round(project.stage.width() * 2));
  width.disabled = true;
  const heatmap = h('input', { attributes: { name: 'heatmap', type: 'checkbox' } });
  heatmap.checked = heatmapOn;
  const body = h('div', { className: 'floor-image-dialog' },
    h('label', { className: 'form-field' }, label('floor-image-scale'), scale),
    h('label', { className: 'form-field' }, label('floor-image-pixels'), width),
    h('label', { className: 'form-field checkbox' }, heatmap, label('floor-image-heatmap')));
  showFormDialog(body, () => scale.addEventListener('change', () => (width.disabled = scale.value !== 'width')), [
    { text: 'Cancel', callback: (dialog) => dialog.remove() },
    {
      text: 'report-export',
      className: 'primary',
      callback: (dialog) => {
        const options = { scale: scale.value, width: Number(width.value), heatmap: heatmap.checked };
        const ratio = pictureRatio(options, project.stage.width(), project.stage.height(), window.devicePixelRatio || 1);
        if (ratio === undefined) {
          width.focus();
          return;
        }
        dialog.remove();
        void writeFloorImage(project, ratio, options.heatmap);
      },
    },
  ]);
}

export async function writeFloorImage(project: Project, ratio: number, heatmap: boolean): Promise<string | undefined> {
  const floor = project.floor;
  const picture = new FloorCapture(project).view(ratio, heatmap);
  if (!floor || !picture) return undefined;
  try {
    const path = await savePng(`${folderOf(project.filePath)}${floor.name || 'floor'}.png`, picture);
    if (path) showOutcome('floor-image-written', path).classList.add('floor-image-written');
    return path ?? undefined;
  } catch (e) {
    showOutcome('floor-image-failed', errorText(e)).classList.add('floor-image-failed');
    return undefined;
  }
}
