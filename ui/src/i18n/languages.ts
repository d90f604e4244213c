// The offered languages in menu order: key, the language's own name, and a square flag drawing
// (24 × 24) that the style sheet clips to a small disc.

export type LanguageKey =
  | 'zh-CN'
  | 'zh-TW'
  | 'en-US'
  | 'es-ES'
  | 'fr-FR'
  | 'de-DE'
  | 'it-IT'
  | 'ru-RU'
  | 'ja-JP'
  | 'ko-KR';

export interface Language {
  key: LanguageKey;
  name: string;
  /** SVG markup of the flag. */
  flag: string;
}

function svg(body: string): string {
  return `<svg viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg" aria-hidden="true">${body}</svg>`;
}

function horizontalBands(...colours: string[]): string {
  const h = 24 / colours.length;
  return svg(colours.map((c, i) => `<rect y="${i * h}" width="24" height="${h}" fill="${c}"/>`).join(''));
}

function verticalBands(...colours: string[]): string {
  const w = 24 / colours.length;
  return svg(colours.map((c, i) => `<rect x="${i * w}" width="${w}" height="24" fill="${c}"/>`).join(''));
}

const CHINA = svg(
  '<rect width="24" height="24" fill="#de2910"/><g fill="#ffde00">' +
    '<path d="M8.0 5.0L8.9 7.8L11.8 7.8L9.5 9.5L10.4 12.2L8.0 10.5L5.6 12.2L6.5 9.5L4.2 7.8L7.1 7.8Z"/>' +
    '<path d="M12.5 5.3L13.0 4.5L12.4 3.8L13.3 4.0L13.8 3.2L13.9 4.2L14.8 4.4L13.9 4.8L14.0 5.7L13.4 5.0Z"/>' +
    '<path d="M14.7 7.7L15.6 7.3L15.4 6.4L16.1 7.0L16.9 6.6L16.5 7.4L17.2 8.1L16.2 7.9L15.8 8.8L15.7 7.9Z"/>' +
    '<path d="M14.7 10.7L15.7 10.6L15.9 9.7L16.3 10.6L17.2 10.5L16.5 11.1L16.8 12.0L16.0 11.5L15.3 12.1L15.5 11.2Z"/>' +
    '<path d="M12.5 13.1L13.4 13.5L14.0 12.8L13.9 13.8L14.8 14.1L13.9 14.3L13.8 15.3L13.3 14.5L12.4 14.6L13.0 13.9Z"/>' +
    '</g>',
);

function usStripes(): string {
  const h = 24 / 13;
  let rects = '<rect width="24" height="24" fill="#fff"/>';
  for (let i = 0; i < 13; i += 2) rects += `<rect y="${(i * h).toFixed(2)}" width="24" height="${h.toFixed(2)}" fill="#b22234"/>`;
  return rects;
}

function usStars(): string {
  let dots = '';
  for (let row = 0; row < 5; row += 1) {
    for (let col = 0; col < (row % 2 ? 3 : 4); col += 1) {
      const x = 1.6 + col * 2.6 + (row % 2 ? 1.3 : 0);
      const y = 1.5 + row * 2.4;
      dots += `<circle cx="${x.toFixed(1)}" cy="${y.toFixed(1)}" r="0.55"/>`;
    }
  }
  return dots;
}

const UNITED_STATES = svg(
  `${usStripes()}<rect width="11" height="${((24 / 13) * 7).toFixed(2)}" fill="#3c3b6e"/><g fill="#fff">${usStars()}</g>`,
);

const SPAIN = svg(
  '<rect width="24" height="24" fill="#aa151b"/><rect y="6" width="24" height="12" fill="#f1bf00"/>',
);

const JAPAN = svg('<circle cx="12" cy="12" r="12" fill="#bc002d"/>');

// Taegeuk in the centre and the four trigrams on the diagonals, kept inside the disc.
function trigram(x: number, y: number, angle: number, bars: string): string {
  const rows = [...bars].map((bar, i) => {
    const y0 = -1.45 + i * 1.1;
    return bar === '-'
      ? `<rect x="-2" y="${y0}" width="4" height="0.7"/>`
      : `<rect x="-2" y="${y0}" width="1.7" height="0.7"/><rect x="0.3" y="${y0}" width="1.7" height="0.7"/>`;
  });
  return `<g transform="translate(${x} ${y}) rotate(${angle})">${rows.join('')}</g>`;
}

const SOUTH_KOREA = svg(
  '<rect width="24" height="24" fill="#fff"/>' +
    '<g transform="rotate(33.7 12 12)">' +
    '<path d="M7 12a5 5 0 0 1 10 0a2.5 2.5 0 0 1-5 0a2.5 2.5 0 0 0-5 0Z" fill="#cd2e3a"/>' +
    '<path d="M7 12a5 5 0 0 0 10 0a2.5 2.5 0 0 1-5 0a2.5 2.5 0 0 0-5 0Z" fill="#0047a0"/>' +
    '</g><g fill="#000">' +
    trigram(5.5, 7.6, -56.3, '---') +
    trigram(18.5, 7.6, 56.3, '=-=') +
    trigram(5.5, 16.4, 56.3, '-=-') +
    trigram(18.5, 16.4, -56.3, '===') +
    '</g>',
);

// Traditional Chinese is read in many places: a neutral mark, no country's flag (and no text, which
// would join the language's name).
const TRADITIONAL_CHINESE = svg(
  '<rect width="24" height="24" fill="#4a5568"/>' +
    '<circle cx="12" cy="12" r="6" fill="none" stroke="#e2e8f0" stroke-width="2"/>',
);

export const LANGUAGES: readonly Language[] = [
  { key: 'zh-CN', name: '简体中文', flag: CHINA },
  { key: 'zh-TW', name: '繁体中文', flag: TRADITIONAL_CHINESE },
  { key: 'en-US', name: 'English', flag: UNITED_STATES },
  { key: 'es-ES', name: 'Español', flag: SPAIN },
  { key: 'fr-FR', name: 'Français', flag: verticalBands('#0055a4', '#fff', '#ef4135') },
  { key: 'de-DE', name: 'Deutsch', flag: horizontalBands('#000', '#dd0000', '#ffce00') },
  { key: 'it-IT', name: 'Italiano', flag: verticalBands('#009246', '#fff', '#ce2b37') },
  { key: 'ru-RU', name: 'Русский', flag: horizontalBands('#fff', '#0039a6', '#d52b1e') },
  { key: 'ja-JP', name: '日本語', flag: JAPAN },
  { key: 'ko-KR', name: '한국어', flag: SOUTH_KOREA },
];

/** The language with that key, or the first language when the key is not offered. */
export function languageOrFirst(
  key: string,
  languages: readonly Language[] = LANGUAGES,
): Language | undefined {
  return languages.find((l) => l.key === key) ?? languages[0];
}

// Chinese in traditional characters: the script, or the regions that write it.
const TRADITIONAL_CHINESE_LOCALE = /^zh-(hant|tw|hk|mo)\b/;

/**
 * The offered language for a system locale ("de-AT", "zh_TW", "en"): the same key, else the one
 * of the same language (Chinese by script); undefined when none is offered.
 */
export function languageForLocale(
  locale: string | null | undefined,
  languages: readonly Language[] = LANGUAGES,
): LanguageKey | undefined {
  if (!locale) return undefined;
  const tag = locale.replace(/_/g, '-').toLowerCase();
  const exact = languages.find((l) => l.key.toLowerCase() === tag);
  if (exact) return exact.key;
  const primary = tag.split('-')[0];
  if (primary === 'zh') {
    const key = TRADITIONAL_CHINESE_LOCALE.test(tag) ? 'zh-TW' : 'zh-CN';
    return languages.find((l) => l.key === key)?.key;
  }
  return languages.find((l) => l.key.toLowerCase().split('-')[0] === primary)?.key;
}
