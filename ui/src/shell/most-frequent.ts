/**
 * The most frequent value of a list; of values with the same count, the one that reached that
 * count first wins. Undefined for an empty list. Values are compared by `keyOf` (the value itself
 * by default), so that e.g. angle triples can be compared by their numbers.
 */
export function mostFrequent<T>(values: readonly T[], keyOf: (value: T) => unknown = (v) => v): T | undefined {
  const counts = new Map<unknown, number>();
  let best: T | undefined;
  let bestCount = 0;
  for (const value of values) {
    const key = keyOf(value);
    const count = (counts.get(key) ?? 0) + 1;
    counts.set(key, count);
    if (count > bestCount) {
      bestCount = count;
      best = value;
    }
  }
  return best;
}
