// What an edit changes on the heatmap's surfaces: each locator's placement as a key (equal keys
// draw equal sprites), and the boxes to draw again when the surfaces hold one list of drawings and
// must show another.

import type { LocatorPlacement } from './boundary';

/** A box of surface pixels, end exclusive. */
export interface Box {
  x0: number;
  y0: number;
  x1: number;
  y1: number;
}

/** A drawing on the surfaces, under its placement's key. */
export interface Drawn<B extends Box = Box> {
  key: string;
  sprite: B;
}

/** A placement's values and its text. */
interface PlacementKey {
  model: unknown;
  x: unknown;
  y: unknown;
  z: unknown;
  yaw: unknown;
  pitch: unknown;
  roll: unknown;
  constraint: string | undefined;
  key: string;
}

/**
 * Each locator's placement as text (equal texts draw equal sprites on one surface), kept with the
 * values it was made from while the locator object holds them: the document is changed in place,
 * and making the text anew for every locator is much of an edit's cost at campus scale.
 */
export class SpriteKeys {
  private readonly known = new WeakMap<LocatorPlacement, PlacementKey>();

  of(locator: LocatorPlacement): string {
    const { position: p, angles: a } = locator;
    // Its points may change in place, so the constraint is compared as text.
    const constraint = locator.constraint === undefined ? undefined : JSON.stringify(locator.constraint);
    const k = this.known.get(locator);
    if (
      k && k.model === locator.model && k.x === p.x && k.y === p.y && k.z === p.z &&
      k.yaw === a.yaw && k.pitch === a.pitch && k.roll === a.roll && k.constraint === constraint
    ) {
      return k.key;
    }
    const values = { model: locator.model, x: p.x, y: p.y, z: p.z, yaw: a.yaw, pitch: a.pitch, roll: a.roll, constraint };
    const key = JSON.stringify(Object.values(values));
    this.known.set(locator, { ...values, key });
    return key;
  }
}

/**
 * Each placement's sprite on one surface, drawn once and kept while the renders use it: an edit
 * changes a few locators at a time. A placement no render drew is dropped; null means nothing to draw.
 */
export class SpriteCache<S extends Box> {
  private readonly keys = new SpriteKeys();
  private readonly kept = new Map<string, { sprite: S | null; render: number }>();
  private renders = 0;

  /**
   * The drawings of `locators` in order, drawing the sprites of placements not kept; `twice` when
   * one placement with a sprite came more than once (its drawings cannot be told apart in the list).
   */
  render(locators: readonly LocatorPlacement[], draw: (locator: LocatorPlacement) => S | null): { drawn: Drawn<S>[]; twice: boolean } {
    const render = ++this.renders;
    const drawn: Drawn<S>[] = [];
    let twice = false;
    for (const locator of locators) {
      const key = this.keys.of(locator);
      let kept = this.kept.get(key);
      if (!kept) {
        kept = { sprite: draw(locator), render };
        this.kept.set(key, kept);
      } else if (kept.render === render) {
        twice ||= kept.sprite !== null;
      }
      kept.render = render;
      if (kept.sprite) drawn.push({ key, sprite: kept.sprite });
    }
    for (const [key, kept] of this.kept) if (kept.render !== render) this.kept.delete(key);
    return { drawn, twice };
  }

  clear(): void {
    this.kept.clear();
  }
}

/**
 * The boxes to draw anew when the surfaces hold `before` and must show `after` (each placement
 * drawn once): those of the sprites that went or came. Undefined when the sprites that stay changed
 * their order, or when so much changed that drawing everything costs less.
 */
export function changedBoxes(before: readonly Drawn[], after: readonly Drawn[]): Box[] | undefined {
  const changed = before.length === after.length ? replacedInPlace(before, after) : wentOrCame(before, after);
  return changed && boxArea(changed) * 4 <= boxArea(after) ? mergeBoxes(changed.map((d) => d.sprite)) : undefined;
}

/**
 * The drawings that differ at the same places in the two lists: the usual edit changes a few
 * locators where they stand. A drawing that moved in the list is among them at both its places,
 * so its box is drawn again in the new order.
 */
function replacedInPlace(before: readonly Drawn[], after: readonly Drawn[]): Drawn[] {
  const changed: Drawn[] = [];
  for (let i = 0; i < before.length; i++) if (before[i]!.key !== after[i]!.key) changed.push(before[i]!, after[i]!);
  return changed;
}

/** The drawings that went or came; undefined when those that stay changed their order. */
function wentOrCame(before: readonly Drawn[], after: readonly Drawn[]): Drawn[] | undefined {
  const beforeKeys = new Set(before.map((d) => d.key));
  const afterKeys = new Set(after.map((d) => d.key));
  const stayed = before.filter((d) => afterKeys.has(d.key));
  const stayedAfter = after.filter((d) => beforeKeys.has(d.key));
  if (stayed.some((d, i) => d.key !== stayedAfter[i]!.key)) return undefined;
  return [...before.filter((d) => !afterKeys.has(d.key)), ...after.filter((d) => !beforeKeys.has(d.key))];
}

/**
 * The boxes with those that overlap enough joined into one (when their union is no larger than
 * the two apart): a locator moved a little leaves a box that mostly covers the one it came to.
 */
function mergeBoxes(boxes: readonly Box[]): Box[] {
  const merged: Box[] = [];
  for (let box of boxes) {
    for (let i = 0; i < merged.length; i++) {
      const other = merged[i]!;
      const union = {
        x0: Math.min(box.x0, other.x0),
        y0: Math.min(box.y0, other.y0),
        x1: Math.max(box.x1, other.x1),
        y1: Math.max(box.y1, other.y1),
      };
      if (area(union) > area(box) + area(other)) continue;
      // The grown box may now join one already passed.
      box = union;
      merged.splice(i, 1);
      i = -1;
    }
    merged.push(box);
  }
  return merged;
}

function area(b: Box): number {
  return (b.x1 - b.x0) * (b.y1 - b.y0);
}

/** The number of pixels in the sprites' boxes, overlaps counted each time. */
export function boxArea(drawn: readonly Drawn[]): number {
  let total = 0;
  for (const { sprite } of drawn) total += area(sprite);
  return total;
}
