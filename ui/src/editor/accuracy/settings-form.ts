// The project-settings dialog's values: each field's text checked against its range, and the
// history item that a change of the settings records.

import type { MessageKey } from '../../i18n/message-keys';
import {
  inRange,
  putAccuracySettings,
  storedAccuracySettings,
  withSettings,
  type AccuracySettingName,
  type AccuracySettings,
} from '../../project/accuracy-settings';
import type { ProjectDocument } from '../../project/document';
import type { HistoryItem } from '../../project/history-items';

export const SETTING_FIELDS: ReadonlyArray<{ name: AccuracySettingName; label: MessageKey; error: MessageKey }> = [
  { name: 'tagHeight', label: 'Tag height (m)', error: 'Tag height must be between 0 and 10 m' },
  { name: 'angleError', label: 'Angle error σ (°)', error: 'Angle error must be between 0.1 and 20°' },
  { name: 'target', label: 'Accuracy target T (m)', error: 'Accuracy target must be between 0.05 and 20 m' },
];

/** The value of a field's text, or undefined when it is not a number in the setting's range. */
export function parseSetting(name: AccuracySettingName, text: string): number | undefined {
  const t = text.trim();
  if (!/^-?(\d+(\.\d*)?|\.\d+)$/.test(t)) return undefined;
  const value = Number(t);
  return inRange(name, value) ? value : undefined;
}

/** The message key of what is wrong with a field's text, or "" when it is fine. */
export function checkSetting(name: AccuracySettingName, text: string): MessageKey | '' {
  return parseSetting(name, text) === undefined ? SETTING_FIELDS.find((f) => f.name === name)!.error : '';
}

/**
 * Writes the settings into the document and answers the item that records it; undefined (and
 * nothing written) when they equal what the document gives already.
 */
export function changeSettings(document: ProjectDocument, current: AccuracySettings, next: AccuracySettings): HistoryItem | undefined {
  if (current.tagHeight === next.tagHeight && current.angleError === next.angleError && current.target === next.target) return undefined;
  const prev = storedAccuracySettings(document);
  const curr = withSettings(document, next);
  putAccuracySettings(document, curr);
  return { type: 'accuracy-settings', id: document.id, data: { ...(prev && { prev }), curr } };
}
