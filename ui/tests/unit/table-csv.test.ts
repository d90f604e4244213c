// Device tables as CSV: quoting, the formula guard, and a round trip through a strict reader.
import fc from 'fast-check';
import { describe, expect, it } from 'vitest';
import { csvField, tableCsv } from '../../src/devices/table-csv';

/** A strict RFC 4180 reader: CRLF records, quoted fields with doubled quotes; throws on malformed text. */
function readCsv(text: string): string[][] {
  const records: string[][] = [];
  let fields: string[] = [];
  let i = 0;
  for (;;) {
    let field = '';
    if (text[i] === '"') {
      i++;
      for (;;) {
        if (i >= text.length) throw new Error('unterminated quote');
        if (text[i] === '"') {
          if (text[i + 1] === '"') {
            field += '"';
            i += 2;
          } else {
            i++;
            break;
          }
        } else field += text[i++];
      }
    } else {
      while (i < text.length && text[i] !== ',' && text[i] !== '\r') {
        if (text[i] === '"' || text[i] === '\n') throw new Error(`bare ${JSON.stringify(text[i])} at ${i}`);
        field += text[i++];
      }
    }
    fields.push(field);
    if (text[i] === ',') {
      i++;
      continue;
    }
    if (text.slice(i, i + 2) !== '\r\n') throw new Error(`record not ended by CRLF at ${i}`);
    i += 2;
    records.push(fields);
    fields = [];
    if (i === text.length) return records;
  }
}

const unguard = (cell: string): string => (/^'[=+\-@\t\r]/.test(cell) ? cell.slice(1) : cell);

describe('CSV fields', () => {
  it.each([
    ['c8:47:80:00:01:02', 'c8:47:80:00:01:02'],
    ['', ''],
    ['a,b', '"a,b"'],
    ['say "hi"', '"say ""hi"""'],
    ['two\nlines', '"two\nlines"'],
    ['=1+1', "'=1+1"],
    ['+1', "'+1"],
    ['-8dBm', "'-8dBm"],
    ['-8', '-8'],
    ['-0.5', '-0.5'],
    ['-1-1', "'-1-1"],
    ['-.5', "'-.5"],
    ['@SUM(A1)', "'@SUM(A1)"],
    ['\tx', "'\tx"],
    ['\rx', '"\'\rx"'],
    ['=HYPERLINK("x")', '"\'=HYPERLINK(""x"")"'],
    ["'quoted", "'quoted"],
    ['高度 (m)', '高度 (m)'],
  ])('%j is written %j', (text, written) => {
    expect(csvField(text)).toBe(written);
  });
});

describe('CSV text', () => {
  it('starts with a byte-order mark and a header row, one CRLF line per row', () => {
    const csv = tableCsv(['MAC', 'Channel', 'Power'], [['c8:47:80:00:01:02', '2402', '-8dBm'], ['aa:00:00:00:12:34', '', '4dBm']]);
    expect(csv).toBe('\uFEFFMAC,Channel,Power\r\nc8:47:80:00:01:02,2402,\'-8dBm\r\naa:00:00:00:12:34,,4dBm\r\n');
  });

  it('reads back cell for cell once the guard is removed', () => {
    // A text that itself starts with an apostrophe before a formula sign reads back as guarded; the
    // guard cannot tell the two apart, so such texts stay out of the round trip.
    const cell = fc
      .string({ unit: fc.constantFrom('a', '漢', ',', '"', '\r', '\n', '\t', '=', '-', '+', '@', "'", ' ', '1') })
      .filter((s) => !/^'[=+\-@\t\r]/.test(s));
    fc.assert(
      fc.property(fc.integer({ min: 1, max: 6 }), fc.array(fc.array(cell, { minLength: 6, maxLength: 6 })), (width, rows) => {
        const header = ['MAC', 'Status', 'Datetime', 'Height (m)', 'SOS', 'Power'].slice(0, width);
        const body = rows.map((r) => r.slice(0, width));
        const csv = tableCsv(header, body);
        expect(csv.startsWith('\uFEFF')).toBe(true);
        const read = readCsv(csv.slice(1)).map((r) => r.map(unguard));
        expect(read).toEqual([header, ...body]);
      }),
    );
  });
});
