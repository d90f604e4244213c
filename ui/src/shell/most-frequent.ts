/**
 * The most frequent value of a list; of values with the same count, the one that reached that
 * count first wins. Undefined for an empty list. Values are compared by `keyOf` (the value itself
 * by default), so that e.g. angle triples can be compared by their numbers; the answer is the
 * first of the winning values.
 */
export function mostFrequent<T>(values: readonly T[], keyOf: (value: T) => unknown = (v) => v): T | undefined {
  const seen = new Map<unknown, { first: T; count: number }>();
  let best: T | undefined;
  let bestCount = 0;
  for (const value of values) {
    const key = keyOf(value);
    const entry = seen.get(key) ?? { first: value, count: 0 };
    entry.count += 1;
    seen.set(key, entry);
    if (entry.count > bestCount) {
      bestCount = entry.count;
      best = entry.first;
    }
  }
  return best;
}
