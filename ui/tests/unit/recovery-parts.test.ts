// Recovery writes that send each long string once: what the host rebuilds is the document's
// JSON.stringify text byte for byte, parts go once per run, and after a failed write they go again.
import { describe, expect, it } from 'vitest';
import type { ProjectDocument } from '../../src/project/document';
import { PART_MIN_LENGTH, RecoveryParts, RecoveryWriter, wholeText } from '../../src/project/recovery-parts';

/**
 * The host's side, as it works: parts held by id; a write needs every listed id, replaces each
 * whole string token "<nonce>:<digits>" by its part, and drops the parts it does not list.
 */
class HostParts {
  readonly held = new Map<string, string>();
  readonly puts: string[] = [];
  written: string | undefined;
  /** Project files by path, as saves left them. */
  readonly files = new Map<string, string>();
  /** How each save came: with parts, or as the whole text. */
  readonly saves: Array<'parts' | 'whole'> = [];
  failNextWrite = false;
  /** A host without recovery files: putting a part fails. */
  noParts = false;
  /** Every save fails with this. */
  saveError: string | undefined;

  putPart = async (id: string, json: string): Promise<void> => {
    if (this.noParts) throw new Error('recovery files are not available');
    this.puts.push(id);
    this.held.set(id, json);
  };

  write = async (text: string, _filePath: string | null, parts: { nonce: string; ids: string[] }): Promise<void> => {
    if (this.failNextWrite) {
      this.failNextWrite = false;
      throw new Error('disk full');
    }
    this.written = this.whole(text, parts);
  };

  saveVt = async (path: string, text: string, parts?: { nonce: string; ids: string[] }): Promise<void> => {
    this.saves.push(parts ? 'parts' : 'whole');
    if (this.saveError) throw new Error(this.saveError);
    this.files.set(path, parts ? this.whole(text, parts) : text);
  };

  private whole(text: string, parts: { nonce: string; ids: string[] }): string {
    for (const id of parts.ids) if (!this.held.has(id)) throw new Error(`unknown recovery part ${id}`);
    const whole = splice(text, parts.nonce, this.held);
    for (const id of [...this.held.keys()]) if (!parts.ids.includes(id)) this.held.delete(id);
    return whole;
  }
}

function splice(text: string, nonce: string, parts: ReadonlyMap<string, string>): string {
  let out = '';
  let copied = 0;
  for (let at = 0; at < text.length; at += 1) {
    if (text[at] !== '"') continue;
    let end = at + 1;
    while (end < text.length && text[end] !== '"') end += text[end] === '\\' ? 2 : 1;
    const match = /^([0-9a-f]+):(\d+)$/.exec(text.slice(at + 1, end));
    if (match && match[1] === nonce) {
      const part = parts.get(match[2]!);
      if (part === undefined) throw new Error(`unknown recovery part ${match[2]}`);
      out += text.slice(copied, at) + part;
      copied = end + 1;
    }
    at = end;
  }
  return out + text.slice(copied);
}

/** A picture's data URL of `length` characters. */
function picture(length: number, seed = 'A'): string {
  const head = 'data:image/png;base64,';
  return head + seed.repeat(length - head.length);
}

const doc = (value: object): ProjectDocument => value as unknown as ProjectDocument;

describe('the text the host rebuilds', () => {
  const longEscapes = 'é 你好 😀 \u2028 "quoted" \\ back\nnew\tline \u0001\u001f \ud800 lone '.repeat(4000);
  // Each case: its name, the document, and how many parts it sends.
  const cases: Array<[string, ProjectDocument, number]> = [
    ['no long strings', doc({ floors: [{ name: 'Hall', locators: [] }] }), 0],
    ['a picture', doc({ floors: [{ pictures: [{ dataUrl: picture(700_000) }] }] }), 1],
    ['the same picture twice', doc({ floors: [{ a: picture(100_000) }, { b: picture(100_000) }] }), 1],
    [
      'strings at the threshold and one past it',
      doc({ floors: [], at: picture(PART_MIN_LENGTH), past: picture(PART_MIN_LENGTH + 1) }),
      1,
    ],
    [
      'unicode and escapes inside long and short strings, and in names',
      doc({ floors: [{ 'näme "x"\n': 'é\u2028\u0000\ud83d', long: longEscapes }], list: [longEscapes, 1.5e300, null, true] }),
      1,
    ],
    [
      'unknown members around long strings, and a long member name',
      doc({ floors: [], extra: { deep: [[picture(70_000, 'B')]], n: -0, date: '2026' }, [picture(70_000, 'K')]: 1 }),
      1,
    ],
    ['a short string that looks like a token', doc({ floors: [], look: 'deadbeef:1', other: '"x":1' }), 0],
  ];

  it.each(cases)('equals JSON.stringify for %s, in recovery and project files', async (_name, document, parts) => {
    const host = new HostParts();
    const writer = new RecoveryWriter(host);
    await writer.write(document, null);
    expect(host.written).toBe(JSON.stringify(document));
    expect(host.puts).toHaveLength(parts);
    // The save after it sends no part again and writes what a save of the whole text writes.
    await writer.save('/site.vt', document);
    expect(host.saves).toEqual(['parts']);
    expect(host.puts).toHaveLength(parts);
    expect(host.files.get('/site.vt')).toBe(JSON.stringify(document));
    expect(wholeText(new RecoveryParts().serialize(document))).toBe(JSON.stringify(document));
  });

  it('marks tokens with 128 random bits per run', () => {
    const nonce = new RecoveryParts().nonce;
    expect(nonce).toMatch(/^[0-9a-f]{32}$/);
    expect(new RecoveryParts().nonce).not.toBe(nonce);
  });
});

describe('which parts travel', () => {
  it('each long string once per run, the rest with every write; dropped pictures are forgotten', async () => {
    const pic = picture(200_000);
    const document = doc({ floors: [{ name: 'one', pictures: [pic, pic, picture(100_000, 'C')] }] }) as unknown as {
      floors: Array<{ name: string; pictures: string[] }>;
    };
    const host = new HostParts();
    const writer = new RecoveryWriter(host);
    await writer.write(doc(document), null);
    expect(host.puts).toEqual(['1', '2']);

    document.floors[0]!.name = 'two';
    await writer.write(doc(document), '/site.vt');
    expect(host.puts).toEqual(['1', '2']);
    expect(host.written).toBe(JSON.stringify(document));

    document.floors[0]!.pictures.pop();
    await writer.write(doc(document), null);
    expect([...host.held.keys()]).toEqual(['1']);
    // Put back: the host no longer holds it, so it goes again.
    document.floors[0]!.pictures.push(picture(100_000, 'C'));
    await writer.write(doc(document), null);
    expect(host.puts).toEqual(['1', '2', '3']);
    expect(host.written).toBe(JSON.stringify(document));
  });

  it('all again after a failed write, and after the host lost them', async () => {
    const document = doc({ floors: [], pic: picture(100_000) });
    const host = new HostParts();
    const writer = new RecoveryWriter(host);
    host.failNextWrite = true;
    await expect(writer.write(document, null)).rejects.toThrow('disk full');
    await writer.write(document, null);
    expect(host.puts).toEqual(['1', '2']);

    host.held.clear();
    await expect(writer.write(document, null)).rejects.toThrow('unknown recovery part 2');
    await writer.write(document, null);
    expect(host.puts).toEqual(['1', '2', '3']);
    expect(host.written).toBe(JSON.stringify(document));
  });

  it('a save takes the text of its call and goes after the write before it', async () => {
    const document = doc({ floors: [{ name: 'one' }], pic: picture(100_000) }) as unknown as {
      floors: Array<{ name: string }>;
    };
    const host = new HostParts();
    let release = (): void => undefined;
    const gate = new Promise<void>((resolve) => (release = resolve));
    const slowPut = host.putPart;
    host.putPart = async (id, json) => {
      await gate;
      await slowPut(id, json);
    };
    const writer = new RecoveryWriter(host);
    const writing = writer.write(doc(document), null);
    const saving = writer.save('/site.vt', doc(document));
    const saved = JSON.stringify(document);
    document.floors[0]!.name = 'edited after the save was asked for';
    release();
    await Promise.all([writing, saving]);
    expect(host.files.get('/site.vt')).toBe(saved);
    expect(host.puts).toEqual(['1']);
    expect(host.saves).toEqual(['parts']);
  });

  it('a save the parts cannot serve goes as the whole text; a failing save fails with its own error', async () => {
    const document = doc({ floors: [], pic: picture(100_000) });
    const host = new HostParts();
    host.noParts = true;
    const writer = new RecoveryWriter(host);
    await writer.save('/site.vt', document);
    expect(host.files.get('/site.vt')).toBe(JSON.stringify(document));

    host.noParts = false;
    await writer.save('/other.vt', document);
    expect(host.puts).toEqual(['2']);
    host.held.clear(); // a host that lost its parts
    await writer.save('/lost.vt', document);
    expect(host.files.get('/lost.vt')).toBe(JSON.stringify(document));

    expect(host.saves).toEqual(['whole', 'parts', 'parts', 'whole']);
    host.saveError = 'Permission denied';
    await expect(writer.save('/site.vt', document)).rejects.toThrow('Permission denied');
    host.saveError = undefined;
    await writer.save('/site.vt', document);
    expect(host.files.get('/site.vt')).toBe(JSON.stringify(document));
  });
});
