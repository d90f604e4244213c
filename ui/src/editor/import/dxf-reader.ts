// DXF's group-code pairs: the text read into pairs, and the entities of a section or block with
// their POLYLINE vertices and INSERT attributes grouped under them.

export class DxfError extends Error {}

export type Pair = [code: number, value: string];
export interface Entity {
  type: string;
  pairs: Pair[];
  /** The vertices of an old-style POLYLINE, or the attributes of an INSERT. */
  children: Entity[];
}


export function readPairs(text: string, progress?: (done: number) => void): Pair[] {
  // Values are trimmed, which takes a CR of CR LF line ends with it.
  const lines = text.split('\n');
  const pairs: Pair[] = [];
  const step = Math.max(2, Math.floor(lines.length / 40) & ~1);
  for (let i = 0; i + 1 < lines.length; i += 2) {
    const codeText = lines[i]!.trim();
    if (codeText === '' && i + 2 >= lines.length) break;
    const code = Number(codeText);
    if (!Number.isInteger(code)) throw new DxfError(`line ${i + 1}: "${codeText.slice(0, 20)}" is not a group code`);
    pairs.push([code, lines[i + 1]!.trim()]);
    if (progress && i % step === 0) progress(i / lines.length);
  }
  return pairs;
}

export class Reader {
  private pairs: Pair[];
  i = 0;
  constructor(pairs: Pair[]) {
    this.pairs = pairs;
  }
  get done(): boolean {
    return this.i >= this.pairs.length;
  }
  peek(): Pair | undefined {
    return this.pairs[this.i];
  }
  next(): Pair {
    return this.pairs[this.i++]!;
  }
  /** The pairs up to the next group code 0. */
  body(): Pair[] {
    const out: Pair[] = [];
    while (!this.done && this.peek()![0] !== 0) out.push(this.next());
    return out;
  }
}

export function num(pairs: Pair[], code: number, fallback = 0): number {
  for (const [c, v] of pairs) {
    if (c === code) {
      const n = Number(v);
      return Number.isFinite(n) ? n : fallback;
    }
  }
  return fallback;
}

export function str(pairs: Pair[], code: number, fallback = ''): string {
  for (const [c, v] of pairs) if (c === code) return v;
  return fallback;
}

/** Reads entities until ENDSEC or ENDBLK, grouping POLYLINE vertices and INSERT attributes. */
export function readEntities(reader: Reader): Entity[] {
  const entities: Entity[] = [];
  let open: Entity | undefined;
  while (!reader.done) {
    const [code, value] = reader.peek()!;
    if (code !== 0) {
      reader.next();
      continue;
    }
    if (value === 'ENDSEC' || value === 'ENDBLK') break;
    reader.next();
    const entity: Entity = { type: value, pairs: reader.body(), children: [] };
    if (open && (value === 'VERTEX' || value === 'ATTRIB')) {
      open.children.push(entity);
    } else if (value === 'SEQEND') {
      open = undefined;
    } else {
      open = (value === 'POLYLINE' || (value === 'INSERT' && num(entity.pairs, 66) === 1)) ? entity : undefined;
      entities.push(entity);
    }
  }
  return entities;
}
