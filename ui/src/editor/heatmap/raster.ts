// Polygon rasterisation on a small box of pixels: anti-aliased area coverage (what a canvas fill
// leaves in the alpha channel) and the pixels whose centre lies inside (nonzero winding).
// Polygons are flat lists x0, y0, x1, y1, ... in box pixels, closed implicitly.

/** Clips a closed polygon to the box [0, w] × [0, h] (Sutherland–Hodgman). Area inside is kept. */
export function clipToBox(points: ArrayLike<number>, w: number, h: number): ArrayLike<number> {
  let inside = true;
  for (let i = 0; i < points.length; i += 2) {
    const x = points[i]!;
    const y = points[i + 1]!;
    if (!(x >= 0 && x <= w && y >= 0 && y <= h)) inside = false;
  }
  if (inside) return points;
  let current: number[] = Array.from(points);
  const planes: Array<[axis: 0 | 1, limit: number, keepBelow: boolean]> = [
    [0, 0, false],
    [0, w, true],
    [1, 0, false],
    [1, h, true],
  ];
  for (const [axis, limit, keepBelow] of planes) {
    const n = current.length / 2;
    if (n === 0) break;
    const out: number[] = [];
    const inside = (i: number): boolean => {
      const v = current[2 * i + axis]!;
      return keepBelow ? v <= limit : v >= limit;
    };
    for (let i = 0; i < n; i++) {
      const j = (i + 1) % n;
      const ax = current[2 * i]!;
      const ay = current[2 * i + 1]!;
      const bx = current[2 * j]!;
      const by = current[2 * j + 1]!;
      const aIn = inside(i);
      const bIn = inside(j);
      if (aIn) out.push(ax, ay);
      if (aIn !== bIn) {
        const av = axis === 0 ? ax : ay;
        const bv = axis === 0 ? bx : by;
        const t = (limit - av) / (bv - av);
        out.push(ax + (bx - ax) * t, ay + (by - ay) * t);
      }
    }
    current = out;
  }
  return current;
}

/**
 * Reusable buffers for one box: signed area contributions per pixel, summed along each row into
 * coverage. The row stride is w + 2 so that contributions at the right edge stay in their row.
 */
export class CoverageBuffer {
  private acc = new Float32Array(0);
  width = 0;
  height = 0;
  stride = 0;

  /** Starts an empty box of w × h pixels. */
  reset(w: number, h: number): void {
    this.width = w;
    this.height = h;
    this.stride = w + 2;
    const size = this.stride * h;
    if (this.acc.length < size) this.acc = new Float32Array(Math.max(size, this.acc.length * 2));
    else this.acc.fill(0, 0, size);
  }

  /**
   * Adds a polygon already clipped to the box. As a canvas fill does, the vertices are first held
   * to the rasteriser's grid: y to quarter pixels, x to 1/256 pixel; the box's corner must lie on
   * whole pixels of the canvas.
   */
  addPolygon(points: ArrayLike<number>): void {
    const n = points.length / 2;
    if (n < 3) return;
    let x0 = snapX(points[2 * n - 2]!);
    let y0 = snapY(points[2 * n - 1]!);
    for (let i = 0; i < n; i++) {
      const x1 = snapX(points[2 * i]!);
      const y1 = snapY(points[2 * i + 1]!);
      this.addLine(x0, y0, x1, y1);
      x0 = x1;
      y0 = y1;
    }
  }

  /** Exact area coverage of one edge, spread over the pixels it crosses and their right neighbours. */
  private addLine(x0: number, y0: number, x1: number, y1: number): void {
    if (y0 === y1) return;
    let dir = 1;
    if (y0 > y1) {
      dir = -1;
      [x0, y0, x1, y1] = [x1, y1, x0, y0];
    }
    const acc = this.acc;
    const stride = this.stride;
    const dxdy = (x1 - x0) / (y1 - y0);
    let x = x0;
    const yStart = Math.max(0, Math.floor(y0));
    const yEnd = Math.min(this.height, Math.ceil(y1));
    if (y0 < 0) x -= y0 * dxdy;
    for (let y = yStart; y < yEnd; y++) {
      const row = y * stride;
      const dy = Math.min(y + 1, y1) - Math.max(y, y0);
      const xNext = x + dxdy * dy;
      const d = dy * dir;
      const xa = x < xNext ? x : xNext;
      const xb = x < xNext ? xNext : x;
      const xaFloor = Math.floor(xa);
      const xbCeil = Math.ceil(xb);
      if (xbCeil <= xaFloor + 1) {
        const xmf = 0.5 * (x + xNext) - xaFloor;
        acc[row + xaFloor] += d - d * xmf;
        acc[row + xaFloor + 1] += d * xmf;
      } else {
        const s = 1 / (xb - xa);
        const xaf = xa - xaFloor;
        const a0 = 0.5 * s * (1 - xaf) * (1 - xaf);
        const xbf = xb - xbCeil + 1;
        const am = 0.5 * s * xbf * xbf;
        acc[row + xaFloor] += d * a0;
        if (xbCeil === xaFloor + 2) {
          acc[row + xaFloor + 1] += d * (1 - a0 - am);
        } else {
          const a1 = s * (1.5 - xaf);
          acc[row + xaFloor + 1] += d * (a1 - a0);
          for (let xi = xaFloor + 2; xi < xbCeil - 1; xi++) acc[row + xi] += d * s;
          const a2 = a1 + (xbCeil - xaFloor - 3) * s;
          acc[row + xbCeil - 1] += d * (1 - a2 - am);
        }
        acc[row + xbCeil] += d * am;
      }
      x = xNext;
    }
  }

  /**
   * Turns the contributions into coverage as alpha levels 0..255, row by row, into `out`
   * (w × h, row-major).
   */
  toAlpha(out: Uint8Array): void {
    const acc = this.acc;
    const { width: w, height: h, stride } = this;
    for (let y = 0; y < h; y++) {
      let sum = 0;
      const row = y * stride;
      const o = y * w;
      for (let x = 0; x < w; x++) {
        sum += acc[row + x]!;
        const c = sum < 0 ? -sum : sum;
        out[o + x] = c >= 1 ? 255 : Math.round(c * 255);
      }
    }
  }
}

function snapX(x: number): number {
  return Math.round(x * 256) / 256;
}

function snapY(y: number): number {
  return Math.round(y * 4) / 4;
}

/**
 * Marks in `out` (w × h, row-major) the pixels whose centre lies inside the polygon by the nonzero
 * rule: 1 inside, 0 outside. The polygon may extend beyond the box.
 */
export class CentreMarker {
  private xs = new Float64Array(16);
  private windings = new Int8Array(16);

  mark(points: ArrayLike<number>, w: number, h: number, out: Uint8Array): void {
    out.fill(0, 0, w * h);
    const n = points.length / 2;
    if (this.xs.length < n) {
      this.xs = new Float64Array(n);
      this.windings = new Int8Array(n);
    }
    const { xs, windings } = this;
    for (let y = 0; y < h; y++) {
      const yc = y + 0.5;
      let count = 0;
      for (let i = 0; i < n; i++) {
        const j = i + 1 === n ? 0 : i + 1;
        const ay = points[2 * i + 1]!;
        const by = points[2 * j + 1]!;
        if ((ay <= yc && yc < by) || (by <= yc && yc < ay)) {
          const ax = points[2 * i]!;
          const x = ax + ((yc - ay) * (points[2 * j]! - ax)) / (by - ay);
          const winding = ay < by ? 1 : -1;
          // Insertion by x: a row crosses only a few edges.
          let k = count++;
          for (; k > 0 && xs[k - 1]! > x; k--) {
            xs[k] = xs[k - 1]!;
            windings[k] = windings[k - 1]!;
          }
          xs[k] = x;
          windings[k] = winding;
        }
      }
      let winding = 0;
      for (let c = 0; c < count - 1; c++) {
        winding += windings[c]!;
        if (winding === 0) continue;
        // Pixels whose centre x + 0.5 lies in [from, to).
        const first = Math.max(0, Math.ceil(xs[c]! - 0.5));
        const end = Math.min(w, Math.ceil(xs[c + 1]! - 0.5));
        if (end > first) out.fill(1, y * w + first, y * w + end);
      }
    }
  }
}
