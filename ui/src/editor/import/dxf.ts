// ASCII DXF drawings read into what the importer draws: the model space's lines, polylines (bulges
// become arcs), arcs, circles, ellipses, splines (as polylines) and texts, with block inserts
// expanded, each on its layer; the layer table and the drawing's units. Binary DXF is told apart
// before this reader is reached.

import { arcPoints, bulgedPoints, IDENTITY, multiply, splinePoints, type Matrix } from './dxf-curves';
import { DxfError, num, readEntities, readPairs, Reader, str, type Entity, type Pair } from './dxf-reader';

export { DxfError } from './dxf-reader';

/** A polyline in drawing units (x, y pairs), on the layer it is drawn on. */
export interface DxfPath {
  layer: string;
  points: number[];
  closed: boolean;
}

export interface DxfText {
  layer: string;
  x: number;
  y: number;
  height: number;
  /** Degrees, counter-clockwise. */
  rotation: number;
  text: string;
  /** Horizontal alignment of (x, y) to the text. */
  align: 'left' | 'center' | 'right';
}

export interface DxfLayer {
  name: string;
  /** Whether the drawing has it switched off or frozen. */
  off: boolean;
  /** How many paths and texts are drawn on it. */
  count: number;
}

export interface DxfDrawing {
  /** `$INSUNITS` (0: unitless or not given). */
  units: number;
  layers: DxfLayer[];
  paths: DxfPath[];
  texts: DxfText[];
  /** Model-space entities read (inserts count once). */
  entityCount: number;
}

const RAD = Math.PI / 180;
const MAX_BLOCK_DEPTH = 16;
/**
 * More points or expanded entities than this (block arrays and blocks inserting blocks multiply a
 * small file) are refused rather than exhaust the worker.
 */
const MAX_POINTS = 20_000_000;
const MAX_EXPANDED = 20_000_000;

/** MTEXT's inline formatting reduced to its text. */
function plainMText(raw: string): string {
  return raw
    .replace(/\\P/g, '\n')
    .replace(/\\[ACFHQTWfhqtwacpL][^;\\{}]*;?/g, '')
    .replace(/\\[LlOoKk]/g, '')
    .replace(/\\S([^;]*);/g, (_, s: string) => s.replace(/[#^]/, '/'))
    .replace(/[{}]/g, '')
    .replace(/\\\\/g, '\\');
}

/** DXF's %% codes in single-line texts. */
function plainText(raw: string): string {
  return raw.replace(/%%[cC]/g, 'Ø').replace(/%%[dD]/g, '°').replace(/%%[pP]/g, '±').replace(/%%[uUoO]/g, '');
}

interface Block {
  baseX: number;
  baseY: number;
  entities: Entity[];
}

class Flattener {
  readonly paths: DxfPath[] = [];
  readonly texts: DxfText[] = [];
  private points = 0;
  private expanded = 0;
  constructor(private readonly blocks: Map<string, Block>) {}

  private path(layer: string, m: Matrix, local: number[], closed: boolean): void {
    if (local.length < 4) return;
    this.points += local.length / 2;
    if (this.points > MAX_POINTS) throw new DxfError('the drawing has too many points');
    const points = new Array<number>(local.length);
    for (let k = 0; k < local.length; k += 2) {
      const x = local[k]!, y = local[k + 1]!;
      points[k] = m[0] * x + m[2] * y + m[4];
      points[k + 1] = m[1] * x + m[3] * y + m[5];
    }
    if (points.every(Number.isFinite)) this.paths.push({ layer, points, closed });
  }

  /** The entity's object coordinate system: an extrusion of (0, 0, -1) mirrors x. */
  private ocs(m: Matrix, pairs: Pair[]): Matrix {
    return num(pairs, 230, 1) < 0 ? multiply(m, [-1, 0, 0, 1, 0, 0]) : m;
  }

  entity(e: Entity, m: Matrix, parentLayer: string, depth: number): void {
    if (++this.expanded > MAX_EXPANDED) throw new DxfError('the drawing expands to too many entities');
    const pairs = e.pairs;
    let layer = str(pairs, 8, '0');
    if (layer === '0' && parentLayer !== '') layer = parentLayer;
    switch (e.type) {
      case 'LINE':
        this.path(layer, m, [num(pairs, 10), num(pairs, 20), num(pairs, 11), num(pairs, 21)], false);
        break;
      case 'LWPOLYLINE': {
        const vertices: Array<{ x: number; y: number; bulge: number }> = [];
        for (const [c, v] of pairs) {
          if (c === 10) vertices.push({ x: Number(v), y: 0, bulge: 0 });
          else if (c === 20 && vertices.length) vertices[vertices.length - 1]!.y = Number(v);
          else if (c === 42 && vertices.length) vertices[vertices.length - 1]!.bulge = Number(v) || 0;
        }
        const closed = (num(pairs, 70) & 1) === 1;
        this.path(layer, this.ocs(m, pairs), bulgedPoints(vertices, closed), closed);
        break;
      }
      case 'POLYLINE': {
        const flags = num(pairs, 70);
        if (flags & (16 | 64)) break; // polygon meshes and polyface meshes are 3D surfaces
        const vertices = e.children
          .filter((v) => (num(v.pairs, 70) & 16) === 0)
          .map((v) => ({ x: num(v.pairs, 10), y: num(v.pairs, 20), bulge: num(v.pairs, 42) }));
        const closed = (flags & 1) === 1;
        this.path(layer, this.ocs(m, pairs), bulgedPoints(vertices, closed), closed);
        break;
      }
      case 'CIRCLE': {
        const out: number[] = [];
        arcPoints(num(pairs, 10), num(pairs, 20), num(pairs, 40), num(pairs, 40), 0, 2 * Math.PI, out);
        this.path(layer, this.ocs(m, pairs), out, true);
        break;
      }
      case 'ARC': {
        const start = num(pairs, 50) * RAD;
        let end = num(pairs, 51) * RAD;
        while (end <= start) end += 2 * Math.PI;
        const out: number[] = [];
        arcPoints(num(pairs, 10), num(pairs, 20), num(pairs, 40), num(pairs, 40), start, end, out);
        this.path(layer, this.ocs(m, pairs), out, false);
        break;
      }
      case 'ELLIPSE': {
        const cx = num(pairs, 10), cy = num(pairs, 20);
        const ax = num(pairs, 11), ay = num(pairs, 21);
        const major = Math.hypot(ax, ay);
        const minor = major * num(pairs, 40, 1);
        const start = num(pairs, 41, 0);
        let end = num(pairs, 42, 2 * Math.PI);
        while (end <= start) end += 2 * Math.PI;
        const out: number[] = [];
        arcPoints(0, 0, major, minor, start, end, out);
        const angle = Math.atan2(ay, ax);
        const cos = Math.cos(angle), sin = Math.sin(angle);
        const full = end - start >= 2 * Math.PI - 1e-9;
        this.path(layer, multiply(m, [cos, sin, -sin, cos, cx, cy]), out, full);
        break;
      }
      case 'SPLINE': {
        const knots: number[] = [], weights: number[] = [], control: number[][] = [], fit: number[][] = [];
        let last: number[][] | undefined;
        for (const [c, v] of pairs) {
          if (c === 40) knots.push(Number(v));
          else if (c === 41) weights.push(Number(v));
          else if (c === 10) (last = control).push([Number(v), 0]);
          else if (c === 11) (last = fit).push([Number(v), 0]);
          else if ((c === 20 || c === 21) && last?.length) last[last.length - 1]![1] = Number(v);
        }
        const closed = (num(pairs, 70) & 1) === 1;
        const points = control.length >= 2 ? splinePoints(num(pairs, 71, 3), knots, control, weights) : fit.flat();
        this.path(layer, m, points, closed);
        break;
      }
      case 'TEXT':
      case 'ATTRIB': {
        if (e.type === 'ATTRIB' && (num(pairs, 70) & 1)) break; // invisible attribute
        const h = num(pairs, 72), v = num(pairs, 73);
        const aligned = h !== 0 || v !== 0;
        const x = aligned ? num(pairs, 11) : num(pairs, 10), y = aligned ? num(pairs, 21) : num(pairs, 20);
        const align = h === 1 || h === 4 ? 'center' : h === 2 ? 'right' : 'left';
        this.text(layer, this.ocs(m, pairs), x, y, num(pairs, 40, 1), num(pairs, 50), plainText(str(pairs, 1)), align);
        break;
      }
      case 'MTEXT': {
        const raw = pairs.filter(([c]) => c === 3).map(([, v]) => v).join('') + str(pairs, 1);
        const dx = num(pairs, 11, NaN), dy = num(pairs, 21, NaN);
        const rotation = Number.isFinite(dx) && Number.isFinite(dy) && (dx !== 0 || dy !== 0) ? Math.atan2(dy, dx) / RAD : num(pairs, 50);
        const attach = num(pairs, 71, 1);
        const align = attach % 3 === 2 ? 'center' : attach % 3 === 0 ? 'right' : 'left';
        const height = num(pairs, 40, 1);
        // Attachment rows 1–3 hang from the insertion point: move the first baseline down by a line.
        const lines = plainMText(raw).split('\n');
        lines.forEach((line, k) => {
          const down = (attach <= 3 ? 1 : attach <= 6 ? 0.5 : 0) * height + k * height * 1.4;
          const sin = Math.sin(rotation * RAD), cos = Math.cos(rotation * RAD);
          this.text(layer, m, num(pairs, 10) + down * sin, num(pairs, 20) - down * cos, height, rotation, line, align);
        });
        break;
      }
      case 'INSERT': {
        const block = this.blocks.get(str(pairs, 2));
        if (!block || depth >= MAX_BLOCK_DEPTH) break;
        const sx = num(pairs, 41, 1), sy = num(pairs, 42, 1);
        const angle = num(pairs, 50) * RAD;
        const columns = Math.max(1, num(pairs, 70, 1)), rows = Math.max(1, num(pairs, 71, 1));
        const colSpacing = num(pairs, 44), rowSpacing = num(pairs, 45);
        const cos = Math.cos(angle), sin = Math.sin(angle);
        const base = this.ocs(m, pairs);
        for (let r = 0; r < rows && r < 1000; r++) {
          for (let c = 0; c < columns && c < 1000; c++) {
            const ox = c * colSpacing, oy = r * rowSpacing;
            const px = num(pairs, 10) + cos * ox - sin * oy, py = num(pairs, 20) + sin * ox + cos * oy;
            const placed = multiply(base, [cos * sx, sin * sx, -sin * sy, cos * sy, px, py]);
            const local = multiply(placed, [1, 0, 0, 1, -block.baseX, -block.baseY]);
            for (const child of block.entities) this.entity(child, local, layer, depth + 1);
          }
        }
        for (const attribute of e.children) this.entity(attribute, m, layer, depth);
        break;
      }
      default:
        break;
    }
  }

  private text(layer: string, m: Matrix, x: number, y: number, height: number, rotation: number, text: string, align: DxfText['align']): void {
    if (text.trim() === '') return;
    const X = m[0] * x + m[2] * y + m[4], Y = m[1] * x + m[3] * y + m[5];
    const scale = Math.sqrt(Math.abs(m[0] * m[3] - m[1] * m[2]));
    const turn = Math.atan2(m[1], m[0]) / RAD;
    const h = height * scale;
    if (![X, Y, h].every(Number.isFinite) || h <= 0) return;
    this.texts.push({ layer, x: X, y: Y, height: h, rotation: rotation + turn, text, align });
  }
}

/** Reads an ASCII DXF drawing; throws `DxfError` when it is not one. */
export function readDxf(text: string, progress?: (done: number) => void): DxfDrawing {
  const reader = new Reader(readPairs(text, progress ? (d) => progress(d * 0.6) : undefined));
  let units = 0;
  let sawSection = false;
  const layerTable = new Map<string, boolean>();
  const blocks = new Map<string, Block>();
  let entities: Entity[] = [];
  while (!reader.done) {
    const [code, value] = reader.next();
    if (code !== 0 || value !== 'SECTION') continue;
    sawSection = true;
    const name = reader.peek()?.[0] === 2 ? reader.next()[1] : '';
    if (name === 'HEADER') {
      while (!reader.done && !(reader.peek()![0] === 0 && reader.peek()![1] === 'ENDSEC')) {
        const [c, v] = reader.next();
        if (c !== 9 || v !== '$INSUNITS') continue;
        while (!reader.done && reader.peek()![0] !== 0 && reader.peek()![0] !== 9) {
          const [vc, vv] = reader.next();
          if (vc === 70) units = Number(vv) || 0;
        }
      }
    } else if (name === 'TABLES') {
      while (!reader.done && !(reader.peek()![0] === 0 && reader.peek()![1] === 'ENDSEC')) {
        const [c, v] = reader.next();
        if (c === 0 && v === 'LAYER') {
          const body = reader.body();
          const layer = str(body, 2);
          if (layer) layerTable.set(layer, num(body, 62, 7) < 0 || (num(body, 70) & 1) === 1);
        }
      }
    } else if (name === 'BLOCKS') {
      while (!reader.done && !(reader.peek()![0] === 0 && reader.peek()![1] === 'ENDSEC')) {
        const [c, v] = reader.next();
        if (c !== 0 || v !== 'BLOCK') continue;
        const body = reader.body();
        const block: Block = { baseX: num(body, 10), baseY: num(body, 20), entities: readEntities(reader) };
        blocks.set(str(body, 2), block);
      }
    } else if (name === 'ENTITIES') {
      entities = readEntities(reader);
    }
    while (!reader.done && !(reader.peek()![0] === 0 && reader.peek()![1] === 'ENDSEC')) reader.next();
  }
  if (!sawSection) throw new DxfError('no section');
  const flattener = new Flattener(blocks);
  const modelSpace = entities.filter((e) => num(e.pairs, 67) !== 1);
  const step = Math.max(1, Math.floor(modelSpace.length / 20));
  modelSpace.forEach((e, k) => {
    flattener.entity(e, IDENTITY, '', 0);
    if (progress && k % step === 0) progress(0.6 + (0.4 * k) / modelSpace.length);
  });
  const counts = new Map<string, number>();
  for (const item of [...flattener.paths, ...flattener.texts]) counts.set(item.layer, (counts.get(item.layer) ?? 0) + 1);
  const names = new Set([...layerTable.keys(), ...counts.keys()]);
  const layers = [...names]
    .filter((n) => counts.has(n))
    .sort((a, b) => a.localeCompare(b))
    .map((n) => ({ name: n, off: layerTable.get(n) ?? false, count: counts.get(n) ?? 0 }));
  return { units, layers, paths: flattener.paths, texts: flattener.texts, entityCount: modelSpace.length };
}

export interface Extents {
  minX: number;
  minY: number;
  maxX: number;
  maxY: number;
}

/** The box around what is drawn on the visible layers; undefined when nothing is. */
export function drawingExtents(drawing: DxfDrawing, hidden: ReadonlySet<string>): Extents | undefined {
  let minX = Infinity, minY = Infinity, maxX = -Infinity, maxY = -Infinity;
  for (const path of drawing.paths) {
    if (hidden.has(path.layer)) continue;
    const p = path.points;
    for (let k = 0; k < p.length; k += 2) {
      const x = p[k]!, y = p[k + 1]!;
      if (x < minX) minX = x;
      if (x > maxX) maxX = x;
      if (y < minY) minY = y;
      if (y > maxY) maxY = y;
    }
  }
  for (const text of drawing.texts) {
    if (hidden.has(text.layer)) continue;
    minX = Math.min(minX, text.x);
    maxX = Math.max(maxX, text.x);
    minY = Math.min(minY, text.y);
    maxY = Math.max(maxY, text.y + text.height);
  }
  if (!Number.isFinite(minX)) return undefined;
  return { minX, minY, maxX, maxY };
}
