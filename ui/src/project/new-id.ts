// Element ids: 24 lower-case hex digits in the layout of a BSON ObjectId (big-endian throughout):
// seconds since the epoch (4 bytes), 5 random bytes, a 24-bit counter.

export type RandomBytes = (length: number) => Uint8Array;

const COUNTER_MODULUS = 0x1000000;

function hex(value: number, digits: number): string {
  return value.toString(16).padStart(digits, '0');
}

/**
 * Makes an id generator. The random bytes and the counter's start are drawn once, here, so that ids
 * made in the same second differ only in the counter.
 */
export function createIdGenerator(
  randomBytes: RandomBytes = (n) => crypto.getRandomValues(new Uint8Array(n)),
  now: () => number = Date.now,
): () => string {
  const machine = [...randomBytes(5)].map((b) => hex(b, 2)).join('');
  const start = randomBytes(3);
  let counter = (start[0]! << 16) | (start[1]! << 8) | start[2]!;
  return () => {
    const seconds = Math.floor(now() / 1000) >>> 0;
    const id = hex(seconds, 8) + machine + hex(counter, 6);
    counter = (counter + 1) % COUNTER_MODULUS;
    return id;
  };
}

/** A new id for a project, floor, locator, picture, dimension or firmware image. */
export const newId: () => string = createIdGenerator();
