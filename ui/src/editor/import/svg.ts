// SVG drawings made safe and drawn to a picture: scripts, event handlers, embedded documents and
// references outside the file are taken out before the engine sees the markup, and the engine
// draws it as an image (where it runs no script and loads nothing) at the size chosen.

const SVG_NS = 'http://www.w3.org/2000/svg';
const XLINK_NS = 'http://www.w3.org/1999/xlink';

export class SvgError extends Error {}

/** A reference that stays inside the file: a fragment or embedded picture data. */
function isInternal(value: string): boolean {
  const v = value.trim();
  return v.startsWith('#') || /^data:image\/(png|jpeg|gif|webp|bmp);/i.test(v);
}

/** The drawing's markup without anything that runs or loads; throws `SvgError` when it is no SVG. */
export function safeSvg(text: string): { markup: string; width: number; height: number } {
  const doc = new DOMParser().parseFromString(text, 'image/svg+xml');
  const root = doc.documentElement;
  if (doc.getElementsByTagName('parsererror').length > 0 || root.localName !== 'svg' || root.namespaceURI !== SVG_NS) {
    throw new SvgError('not an SVG document');
  }
  for (const element of [...doc.querySelectorAll('*')]) {
    const name = element.localName.toLowerCase();
    if (element.namespaceURI !== SVG_NS || name === 'script' || name === 'foreignobject' || name === 'iframe') {
      element.remove();
      continue;
    }
    for (const attribute of [...element.attributes]) {
      const attr = attribute.localName.toLowerCase();
      if (attr.startsWith('on')) element.removeAttributeNode(attribute);
      else if (attr === 'href' && !isInternal(attribute.value)) element.removeAttributeNode(attribute);
      else if (/url\s*\(\s*['"]?\s*(?!#|data:image\/)/i.test(attribute.value)) element.removeAttributeNode(attribute);
    }
    if (name === 'style' && /@import|url\s*\(\s*['"]?\s*(?!#|data:image\/)/i.test(element.textContent ?? '')) element.remove();
  }
  const size = naturalSize(root);
  return { markup: new XMLSerializer().serializeToString(doc), ...size };
}

/** CSS pixels of an SVG length ("210mm", "800", "11in"); NaN when it is none. */
function cssPixels(value: string | null): number {
  const match = /^\s*([\d.]+(?:e[+-]?\d+)?)\s*(px|mm|cm|in|pt|pc)?\s*$/i.exec(value ?? '');
  if (!match) return NaN;
  const unit = (match[2] ?? 'px').toLowerCase();
  const perUnit: Record<string, number> = { px: 1, mm: 96 / 25.4, cm: 96 / 2.54, in: 96, pt: 96 / 72, pc: 16 };
  return Number(match[1]) * perUnit[unit]!;
}

function naturalSize(root: Element): { width: number; height: number } {
  let width = cssPixels(root.getAttribute('width'));
  let height = cssPixels(root.getAttribute('height'));
  const box = (root.getAttribute('viewBox') ?? '').trim().split(/[\s,]+/).map(Number);
  const [bw, bh] = [box[2], box[3]];
  const hasBox = box.length === 4 && box.every(Number.isFinite) && bw! > 0 && bh! > 0;
  if (!(width > 0) && !(height > 0)) {
    width = hasBox ? bw! : 300;
    height = hasBox ? bh! : 150;
  } else if (!(width > 0)) {
    width = hasBox ? (height * bw!) / bh! : height;
  } else if (!(height > 0)) {
    height = hasBox ? (width * bh!) / bw! : width;
  }
  return { width, height };
}

/** Draws safe SVG markup to a PNG picture of `width` × `height` pixels. */
export async function renderSvg(markup: string, width: number, height: number): Promise<Blob> {
  const doc = new DOMParser().parseFromString(markup, 'image/svg+xml');
  const root = doc.documentElement;
  // Drawn at the size asked for, so that lines stay sharp rather than a small image scaled up.
  if (!root.hasAttribute('viewBox')) {
    const natural = naturalSize(root);
    root.setAttribute('viewBox', `0 0 ${natural.width} ${natural.height}`);
  }
  root.setAttribute('width', String(width));
  root.setAttribute('height', String(height));
  root.setAttribute('preserveAspectRatio', 'none');
  const blob = new Blob([new XMLSerializer().serializeToString(doc)], { type: 'image/svg+xml' });
  const url = URL.createObjectURL(blob);
  try {
    const image = new Image();
    image.src = url;
    await image.decode().catch(() => {
      throw new SvgError('the SVG does not draw');
    });
    const canvas = document.createElement('canvas');
    canvas.width = width;
    canvas.height = height;
    const context = canvas.getContext('2d')!;
    context.fillStyle = '#ffffff';
    context.fillRect(0, 0, width, height);
    context.drawImage(image, 0, 0, width, height);
    return await new Promise<Blob>((resolve, reject) => canvas.toBlob((b) => (b ? resolve(b) : reject(new SvgError('no picture'))), 'image/png'));
  } finally {
    URL.revokeObjectURL(url);
  }
}
