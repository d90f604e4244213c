// The project's accuracy settings: the tag height, the 1-sigma angle error of a locator's bearing
// and the accuracy target. They live in the document's `accuracy` member (absent until first
// set); a value that is missing or out of range there reads as its default, and members this
// version does not know stay in the object as they came.

import type { ProjectDocument } from './document';

export interface AccuracySettings {
  /** Height of the tag above the floor, metres. */
  tagHeight: number;
  /** 1-sigma error of a measured angle, degrees. */
  angleError: number;
  /** The horizontal error a point must not exceed to count as accurate, metres. */
  target: number;
}

export type AccuracySettingName = keyof AccuracySettings;

export const DEFAULT_ACCURACY_SETTINGS: Readonly<AccuracySettings> = { tagHeight: 1.2, angleError: 3, target: 1 };

/** The accepted range of each setting, both ends included. */
export const ACCURACY_LIMITS: Readonly<Record<AccuracySettingName, readonly [min: number, max: number]>> = {
  tagHeight: [0, 10],
  angleError: [0.1, 20],
  target: [0.05, 20],
};

/** The document member as stored: the three settings and whatever else a file put there. */
export type StoredAccuracySettings = Partial<AccuracySettings> & Record<string, unknown>;

function storedOf(document: ProjectDocument): StoredAccuracySettings | undefined {
  const stored = (document as { accuracy?: unknown }).accuracy;
  return typeof stored === 'object' && stored !== null && !Array.isArray(stored) ? (stored as StoredAccuracySettings) : undefined;
}

export function inRange(name: AccuracySettingName, value: number): boolean {
  const [min, max] = ACCURACY_LIMITS[name];
  return Number.isFinite(value) && value >= min && value <= max;
}

/** The settings the document gives, each value out of range or missing read as its default. */
export function accuracySettings(document: ProjectDocument): AccuracySettings {
  const stored = storedOf(document);
  const read = (name: AccuracySettingName): number => {
    const value = stored?.[name];
    return typeof value === 'number' && inRange(name, value) ? value : DEFAULT_ACCURACY_SETTINGS[name];
  };
  return { tagHeight: read('tagHeight'), angleError: read('angleError'), target: read('target') };
}

/** A copy of the stored member (unknown members included), or undefined while the document has none. */
export function storedAccuracySettings(document: ProjectDocument): StoredAccuracySettings | undefined {
  const stored = storedOf(document);
  return stored && structuredClone(stored);
}

/**
 * Puts a copy of `stored` into the document as its `accuracy` member, or removes the member for
 * undefined (the state of a document that never had one).
 */
export function putAccuracySettings(document: ProjectDocument, stored: StoredAccuracySettings | undefined): void {
  const target = document as { accuracy?: StoredAccuracySettings };
  if (stored === undefined) delete target.accuracy;
  else target.accuracy = structuredClone(stored);
}

/** The stored member with these settings written over its own, unknown members kept. */
export function withSettings(document: ProjectDocument, settings: AccuracySettings): StoredAccuracySettings {
  return { ...storedAccuracySettings(document), ...settings };
}
