// The coverage-plan dialog's values: their checks, the planner request they make for a floor,
// and the locators a plan adds.

import type { MessageKey } from '../../i18n/message-keys';
import type { Floor, Locator, PlanePoint } from '../../project/document';
import { newId } from '../../project/new-id';
import type { AccuracySettings } from '../../project/accuracy-settings';
import type { AccuracyPlanRequest } from './accuracy-planner';
import type { PlanRequest } from './planner';

export type PlanField = 'height' | 'share';

export interface PlanFormValues {
  /** The area: the whole floor, or a rectangle (two corners, floor metres). */
  area: 'floor' | { from: PlanePoint; to: PlanePoint };
  model: string;
  height: string;
  k: number;
  /** Percentage text, 1..100. */
  share: string;
  keepExisting: boolean;
  /** The target: k locators over the share (by default), or the accuracy target T over it. */
  target?: 'coverage' | 'accuracy';
  /** With the accuracy target: hold it with any one locator failed. */
  singleFailure?: boolean;
}

/** The highest mounting height the planner accepts, metres (the floor-size limit). */
const MAX_HEIGHT = 2000;

function parse(text: string): number | undefined {
  const t = text.trim();
  if (!/^\d+(\.\d+)?$/.test(t)) return undefined;
  return Number(t);
}

/** The message key of what is wrong with a field's value, or "" when it is fine. */
export function checkPlanField(field: PlanField, value: string): MessageKey | '' {
  const v = parse(value);
  if (field === 'height') return v !== undefined && v > 0 && v <= MAX_HEIGHT ? '' : 'Height must be a positive number';
  return v !== undefined && v >= 1 && v <= 100 ? '' : 'Share must be between 1 and 100 %';
}

/** The floor's area as a polygon in floor metres. */
export function floorArea(floor: Floor): PlanePoint[] {
  const left = -floor.origin.x;
  const top = -floor.origin.y;
  return rectangle({ x: left, y: top }, { x: left + floor.width, y: top + floor.height });
}

function rectangle(a: PlanePoint, b: PlanePoint): PlanePoint[] {
  const x0 = Math.min(a.x, b.x);
  const x1 = Math.max(a.x, b.x);
  const y0 = Math.min(a.y, b.y);
  const y1 = Math.max(a.y, b.y);
  return [{ x: x0, y: y0 }, { x: x1, y: y0 }, { x: x1, y: y1 }, { x: x0, y: y1 }];
}

function areaOf(floor: Floor, values: PlanFormValues): PlanePoint[] {
  return values.area === 'floor' ? floorArea(floor) : rectangle(values.area.from, values.area.to);
}

/** True when the point lies in the area (a rectangle), its edges included. */
function inArea(area: readonly PlanePoint[], p: PlanePoint): boolean {
  const xs = area.map((v) => v.x);
  const ys = area.map((v) => v.y);
  return p.x >= Math.min(...xs) && p.x <= Math.max(...xs) && p.y >= Math.min(...ys) && p.y <= Math.max(...ys);
}

const placed = (l: Locator | undefined): l is Locator => !!l?.position && Number.isFinite(l.position.x) && Number.isFinite(l.position.y);

/**
 * The locators a plan takes the place of: when the existing ones do not count, those in the area
 * go and the plan stands in their place; otherwise none.
 */
export function replacedLocators(floor: Floor, values: PlanFormValues): Locator[] {
  if (values.keepExisting) return [];
  const area = areaOf(floor, values);
  return floor.locators.filter((l) => placed(l) && inArea(area, l.position));
}

/**
 * The planner request of checked values on a floor; an accuracy target takes T, σ and the tag
 * height from the project's settings.
 */
export function planRequest(floor: Floor, values: PlanFormValues, settings?: AccuracySettings): PlanRequest | AccuracyPlanRequest {
  const request = coverageRequest(floor, values);
  if (values.target !== 'accuracy' || !settings) return request;
  const accuracy = {
    error: settings.target,
    singleFailure: values.singleFailure ?? false,
    tagHeight: settings.tagHeight,
    angleError: settings.angleError,
    floor: { width: floor.width, height: floor.height, origin: { ...floor.origin } },
  };
  return { ...request, accuracy };
}

function coverageRequest(floor: Floor, values: PlanFormValues): PlanRequest {
  const existing = values.keepExisting ? floor.locators.filter((l) => l?.position && l.angles && typeof l.model === 'string') : [];
  const replaced = new Set(replacedLocators(floor, values));
  return {
    area: areaOf(floor, values),
    // New locators keep their distance from every locator that stays on the floor.
    standing: floor.locators.filter((l) => placed(l) && !replaced.has(l)).map((l) => ({ x: l.position.x, y: l.position.y })),
    model: values.model,
    height: Number(values.height.trim()),
    k: values.k,
    share: Number(values.share.trim()) / 100,
    existing: existing.map((l) => ({
      model: l.model,
      position: { ...l.position },
      angles: { ...l.angles },
      ...(l.constraint ? { constraint: l.constraint.map((v) => ({ ...v })) } : {}),
    })),
  };
}

/** The locators of a plan, as the context menu adds one of the model: named by the model, untilted. */
export function plannedLocators(positions: readonly PlanePoint[], model: string, height: number): Locator[] {
  return positions.map((p) => ({
    id: newId(),
    name: model,
    model,
    mac: '',
    locked: false,
    position: { x: round3(p.x), y: round3(p.y), z: height },
    angles: { yaw: 0, pitch: 0, roll: 0 },
  }));
}

const round3 = (v: number): number => Math.round(v * 1000) / 1000;
