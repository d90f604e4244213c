// A recovery write of a large project sends each long string (pictures as data URLs) to the host
// once. The document's JSON text carries a string token "<nonce>:<id>" in place of each long
// string; the host holds the parts by id and splices each part's JSON encoding back in, so the
// recovery file holds exactly the text `JSON.stringify` gives for the whole document. Later writes
// of the same pictures cost the page the small rest of the document only.

import type { ProjectDocument } from './document';

/** Strings longer than this (in UTF-16 code units) become parts. */
export const PART_MIN_LENGTH = 64 * 1024;

/** One write's text and what it refers to. */
export interface PartedText {
  /** The document's JSON text, with a token in place of each long string. */
  text: string;
  /** Matched by the host only in whole string tokens "<nonce>:<digits>". */
  nonce: string;
  /** Ids of every part the text refers to. */
  ids: string[];
  /** Parts the host does not hold yet: their ids and the JSON encoding of their strings. */
  fresh: Array<{ id: string; json: string }>;
}

/** What the parts travel by: the host's recovery commands. */
export interface RecoveryPartServices {
  putPart(id: string, json: string): Promise<void>;
  write(text: string, filePath: string | null, parts: { nonce: string; ids: string[] }): Promise<void>;
}

/** 128 random bits as hex: no document text can be expected to hold it. */
function randomNonce(): string {
  const bytes = crypto.getRandomValues(new Uint8Array(16));
  return Array.from(bytes, (b) => b.toString(16).padStart(2, '0')).join('');
}

/** The long strings the host holds for this run, and the tokens that stand for them. */
export class RecoveryParts {
  readonly nonce = randomNonce();
  /** Long string → its part id, for every part the host holds or is sent with this write. */
  private readonly ids = new Map<string, string>();
  private next = 1;

  constructor(private readonly minLength = PART_MIN_LENGTH) {}

  /**
   * The document's JSON text with long strings replaced by tokens. Strings seen before are taken
   * as held by the host; strings the document no longer has are forgotten, as the host drops them
   * with the write that does not list them.
   */
  serialize(document: ProjectDocument): PartedText {
    const used = new Set<string>();
    const fresh: PartedText['fresh'] = [];
    const text = JSON.stringify(document, (_key, value: unknown) => {
      if (typeof value !== 'string' || value.length <= this.minLength) return value;
      let id = this.ids.get(value);
      if (id === undefined) {
        id = String(this.next++);
        this.ids.set(value, id);
        fresh.push({ id, json: JSON.stringify(value) });
      }
      used.add(id);
      return `${this.nonce}:${id}`;
    });
    for (const [value, id] of this.ids) if (!used.has(id)) this.ids.delete(value);
    return { text, nonce: this.nonce, ids: [...used], fresh };
  }

  /** The host may hold none of them (a write failed): the next write sends every part again. */
  forget(): void {
    this.ids.clear();
  }
}

/** Writes documents for recovery, sending each long string once. */
export class RecoveryWriter {
  constructor(
    private readonly services: RecoveryPartServices,
    private readonly parts = new RecoveryParts(),
  ) {}

  async write(document: ProjectDocument, filePath: string | null): Promise<void> {
    const parted = this.parts.serialize(document);
    try {
      for (const { id, json } of parted.fresh) await this.services.putPart(id, json);
      await this.services.write(parted.text, filePath, { nonce: parted.nonce, ids: parted.ids });
    } catch (e) {
      this.parts.forget();
      throw e;
    }
  }
}
