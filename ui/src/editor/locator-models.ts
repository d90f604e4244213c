// What depends on a locator's model: its body (small or large), the label on it, and the good
// angle of its coverage cone, from which the default constraint is made.

export type BodySize = 'small' | 'large';

export interface LocatorModel {
  body: BodySize;
  /** The text on the body. */
  bodyText: string;
  /** Half-angle of the cone of good coverage, degrees. */
  goodAngle: number;
}

const KNOWN: Record<string, LocatorModel> = {
  'KR120-S': { body: 'small', bodyText: '120', goodAngle: 57 },
  'KR130-S': { body: 'small', bodyText: '130', goodAngle: 57 },
  'KR130-L': { body: 'small', bodyText: '130', goodAngle: 57 },
  'KR130-T': { body: 'small', bodyText: '130', goodAngle: 57 },
  'KR140-XL-S': { body: 'large', bodyText: '140', goodAngle: 61 },
};

/** The models offered for new locators. */
export const MODEL_CATALOGUE = ['KR120-S'] as const;

export function locatorModel(model: unknown): LocatorModel {
  const name = typeof model === 'string' ? model : '';
  return Object.hasOwn(KNOWN, name)
    ? KNOWN[name]!
    : { body: name.includes('XL') ? 'large' : 'small', bodyText: '', goodAngle: 57 };
}

/** The nominal side of a body in body units (one unit is 50 screen pixels). */
export function bodySide(body: BodySize): number {
  return body === 'small' ? 0.6 : 1;
}
