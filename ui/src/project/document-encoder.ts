// The document's JSON text as a Blob, made without escaping or copying its long strings again on
// every write. A project's size is almost all pictures' data URLs: strings that are never edited,
// only replaced. Each long string's JSON form is encoded into a Blob once and the Blob is reused
// while the document holds that string; the rest of the document, small, is stringified on each
// write. The Blob's bytes are exactly the UTF-8 of `JSON.stringify(document)`.

/** Strings at least this long are encoded once and kept. */
export const LONG_STRING = 32 * 1024;

export class DocumentEncoder {
  /** The JSON form of each long string of the last document encoded. */
  private encoded = new Map<string, Blob>();

  /** The document's compact JSON text (what `JSON.stringify` gives), as a Blob. */
  encode(document: object): Blob {
    // JSON.stringify still decides everything (member order, omitted and null values, escapes);
    // long strings come out as numbered stand-ins whose text no document holds (a fresh random
    // tag), cut out afterwards and replaced by their encoded Blobs.
    const tag = `\u0001${randomTag()}:`;
    const long: string[] = [];
    const text = JSON.stringify(document, (_key, value: unknown) => {
      if (typeof value !== 'string' || value.length < LONG_STRING) return value;
      long.push(value);
      return tag + String(long.length - 1);
    });
    if (long.length === 0) {
      this.encoded.clear();
      return new Blob([text]);
    }
    const quotedTag = JSON.stringify(tag).slice(0, -1); // the opening quote and the tag, escaped
    const parts: BlobPart[] = [];
    const kept = new Map<string, Blob>();
    let from = 0;
    long.forEach((value, index) => {
      const stand = `${quotedTag}${index}"`;
      const at = text.indexOf(stand, from);
      if (at < 0) throw new Error('a long string of the document was lost while encoding it');
      parts.push(text.slice(from, at), this.blobOf(value, kept));
      from = at + stand.length;
    });
    parts.push(text.slice(from));
    // Strings the document no longer holds are let go: the cache never outgrows one document.
    this.encoded = kept;
    return new Blob(parts);
  }

  private blobOf(value: string, kept: Map<string, Blob>): Blob {
    let blob = kept.get(value) ?? this.encoded.get(value);
    if (!blob) blob = new Blob([JSON.stringify(value)]);
    kept.set(value, blob);
    return blob;
  }
}

function randomTag(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(12));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}
