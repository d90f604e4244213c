// "Project settings...": the dialog for the tag height, the angle error and the accuracy target of
// the open project. Each field says what is wrong with it as it is typed; OK writes the settings
// as one history entry and redraws the heatmap.

import { CheckedFields } from '../../components/checked-fields';
import { showFormDialog } from '../../components/dialogs';
import { accuracySettings, type AccuracySettingName, type AccuracySettings } from '../../project/accuracy-settings';
import { formatCoordinate } from '../../shell/frame/statusbar';
import { h, label } from '../../shell/dom';
import type { Project } from '../project';
import { changeSettings, checkSetting, parseSetting, SETTING_FIELDS } from './settings-form';

export function openProjectSettings(project: Project): void {
  const current = accuracySettings(project.vtData);
  const inputs = new CheckedFields<AccuracySettingName>(checkSetting);
  const title = h('div', { className: 'project-settings-title' }, label('Project settings'));
  title.style.fontWeight = 'bold';
  title.style.marginBottom = '8px';
  const body = h('div', { className: 'project-settings' }, title);
  body.style.width = '300px';
  for (const field of SETTING_FIELDS) {
    const { input, error } = inputs.add(field.name, formatCoordinate(current[field.name]));
    body.append(h('label', { className: 'form-field' }, label(field.label), input, error));
  }
  showFormDialog(body, () => undefined, [
    { text: 'Cancel', callback: (dialog) => dialog.remove() },
    {
      text: 'OK',
      className: 'primary',
      callback: (dialog) => {
        if (!inputs.checkAll()) return;
        const value = (name: AccuracySettingName) => parseSetting(name, inputs.value(name))!;
        const next: AccuracySettings = { tagHeight: value('tagHeight'), angleError: value('angleError'), target: value('target') };
        dialog.remove();
        const item = changeSettings(project.vtData, current, next);
        if (!item) return;
        project.push([item]);
        project.redrawHeatmapOnly();
      },
    },
  ]);
}
