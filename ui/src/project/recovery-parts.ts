// A recovery write or a save of a large project sends each long string (pictures as data URLs) to
// the host once per run. The document's JSON text carries a string token "<nonce>:<id>" in place of
// each long string; the host holds the parts by id and splices each part's JSON encoding back in,
// so the recovery file or project file holds exactly the text `JSON.stringify` gives for the whole
// document. Later writes of the same pictures cost the page the small rest of the document only.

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
  /** The long string of each id the text uses. */
  strings: Map<string, string>;
}

/** The whole document's text again, each token replaced by its string's JSON encoding. */
export function wholeText(parted: PartedText): string {
  return parted.text.replace(new RegExp(`"${parted.nonce}:(\\d+)"`, 'g'), (token, id: string) => {
    const value = parted.strings.get(id);
    return value === undefined ? token : JSON.stringify(value);
  });
}

/** The parts a text refers to: its nonce and every part id it uses. */
export interface PartList {
  nonce: string;
  ids: string[];
}

/** What the parts travel by: the host's recovery commands and its project-file save. */
export interface RecoveryPartServices {
  putPart(id: string, json: string): Promise<void>;
  write(text: string, filePath: string | null, parts: PartList): Promise<void>;
  /** Writes a project file of the text; with `parts`, the text refers to held parts. */
  saveVt(path: string, text: string, parts?: PartList): Promise<void>;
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
    const used = new Map<string, string>();
    const fresh: PartedText['fresh'] = [];
    const text = JSON.stringify(document, (_key, value: unknown) => {
      if (typeof value !== 'string' || value.length <= this.minLength) return value;
      let id = this.ids.get(value);
      if (id === undefined) {
        id = String(this.next++);
        this.ids.set(value, id);
        fresh.push({ id, json: JSON.stringify(value) });
      }
      used.set(id, value);
      return `${this.nonce}:${id}`;
    });
    for (const [value, id] of this.ids) if (!used.has(id)) this.ids.delete(value);
    return { text, nonce: this.nonce, ids: [...used.keys()], fresh, strings: used };
  }

  /** The host may hold none of them (a write failed): the next write sends every part again. */
  forget(): void {
    this.ids.clear();
  }
}

/**
 * Writes documents to the recovery file and to project files, sending each long string once. Each
 * write takes the document's text when it is called and goes when the one before has ended, so the
 * host holds what each text refers to (a write drops the parts it does not list).
 */
export class RecoveryWriter {
  private queue: Promise<unknown> = Promise.resolve();

  constructor(
    private readonly services: RecoveryPartServices,
    private readonly parts = new RecoveryParts(),
  ) {}

  write(document: ProjectDocument, filePath: string | null): Promise<void> {
    const parted = this.parts.serialize(document);
    return this.inTurn(async () => {
      try {
        await this.sendParts(parted);
        await this.services.write(parted.text, filePath, { nonce: parted.nonce, ids: parted.ids });
      } catch (e) {
        this.parts.forget();
        throw e;
      }
    });
  }

  /**
   * Writes the document to the project file at `path`. A save the parts cannot serve (a host
   * without recovery files, a part it lost) goes again as the whole text, whose error counts.
   */
  save(path: string, document: ProjectDocument): Promise<void> {
    const parted = this.parts.serialize(document);
    return this.inTurn(async () => {
      try {
        await this.sendParts(parted);
        await this.services.saveVt(path, parted.text, { nonce: parted.nonce, ids: parted.ids });
        return;
      } catch (e) {
        this.parts.forget();
        console.warn('save with parts failed; saving the whole text', e);
      }
      await this.services.saveVt(path, wholeText(parted));
    });
  }

  private async sendParts(parted: PartedText): Promise<void> {
    for (const { id, json } of parted.fresh) await this.services.putPart(id, json);
  }

  private inTurn(work: () => Promise<void>): Promise<void> {
    const done = this.queue.then(work);
    this.queue = done.catch(() => undefined);
    return done;
  }
}
