// The coverage boundary of one locator on the floor: 32 ground points bounding what it sees, and
// the radii of its colour ramp. Everything is in heatmap pixels (3 per metre), heights included.

import type { Angles, PlanePoint } from '../../project/document';

export const PIXELS_PER_METRE = 3;
export const BOUNDARY_POINTS = 32;

export interface CoverageParameters {
  /** Half-angles of the cone from its axis, degrees. */
  goodAngle: number;
  maxAngle: number;
  /** How far from the locator a boundary point may lie, metres. */
  maxDistance: number;
}

const LARGE: CoverageParameters = { goodAngle: 61, maxAngle: 80, maxDistance: 60 };
const STANDARD: CoverageParameters = { goodAngle: 57, maxAngle: 61, maxDistance: 12 };

export function coverageParameters(model: string): CoverageParameters {
  return model === 'KR140-XL-S' ? LARGE : STANDARD;
}

/** What the boundary needs of a locator (a document locator fits). */
export interface LocatorPlacement {
  model: string;
  position: PlanePoint & { z: number };
  angles: Angles;
  constraint?: PlanePoint[];
}

export interface CoverageBoundary {
  /** The locator's foot, heatmap pixels in floor coordinates (3 × metres). */
  px: number;
  py: number;
  pz: number;
  /** x0, y0, x1, y1, ...: the 32 ground points in order. */
  points: Float64Array;
  rMax: number;
  rGood: number;
  dMax: number;
  dGood: number;
}

const RAD = Math.PI / 180;

/**
 * The good angle widened by the tilt: the tilt's measure in radians is added to the good angle in
 * degrees and the sum capped at 80°. This keeps the widening below 1.6° for any tilt.
 */
export function widenedGoodAngle(goodAngleDeg: number, tiltRad: number): number {
  return Math.min(80, goodAngleDeg + Math.abs(tiltRad)) * RAD;
}

export function coverageBoundary(locator: LocatorPlacement): CoverageBoundary {
  const k = PIXELS_PER_METRE;
  const px = k * locator.position.x;
  const py = k * locator.position.y;
  const pz = k * locator.position.z;
  const yaw = locator.angles.yaw * RAD;
  const pitch = locator.angles.pitch * RAD;
  const roll = locator.angles.roll * RAD;
  const params = coverageParameters(locator.model);
  const g = k * params.maxDistance;

  const tilt = Math.acos(Math.cos(pitch) * Math.cos(roll));
  const heading = Math.atan2(Math.tan(roll), Math.tan(pitch)) + yaw;
  const ux = Math.cos(heading);
  const uy = Math.sin(heading);
  // Rodrigues' matrix for the horizontal axis u = (ux, uy, 0).
  const c = Math.cos(tilt);
  const s = Math.sin(tilt);
  const m00 = c + (1 - c) * ux * ux;
  const m01 = (1 - c) * ux * uy;
  const m02 = s * uy;
  const m10 = (1 - c) * ux * uy;
  const m11 = c + (1 - c) * uy * uy;
  const m12 = -s * ux;
  const m20 = -s * uy;
  const m21 = s * ux;
  const m22 = c;

  const rMax = Math.tan(params.maxAngle * RAD) * pz;
  const rGood = Math.tan(params.goodAngle * RAD) * pz;
  const points = new Float64Array(2 * BOUNDARY_POINTS);
  let dMax = 0;
  for (let i = 0; i < BOUNDARY_POINTS; i++) {
    const theta = (i / BOUNDARY_POINTS) * 2 * Math.PI;
    // C − P for the ground circle point C.
    const cx = rMax * Math.cos(theta);
    const cy = rMax * Math.sin(theta);
    const cz = -pz;
    // R = N − P with N the rotated point.
    const rx = m00 * cx + m01 * cy + m02 * cz;
    const ry = m10 * cx + m11 * cy + m12 * cz;
    const rz = m20 * cx + m21 * cy + m22 * cz;
    const nz = pz + rz;
    let gx: number;
    let gy: number;
    if (rz < 0) {
      const f = -nz / rz;
      gx = px + rx + rx * f;
      gy = py + ry + ry * f;
    } else {
      const length = Math.hypot(rx, ry, rz);
      const [nx, ny] = length < 0.000001 ? [0, 0] : [rx / length, ry / length];
      gx = px + nx * g;
      gy = py + ny * g;
    }
    const distance = Math.hypot(gx - px, gy - py, pz);
    if (distance > g) {
      gx = px + ((gx - px) / distance) * g;
      gy = py + ((gy - py) / distance) * g;
    }
    dMax = Math.max(dMax, Math.hypot(gx - px, gy - py));
    points[2 * i] = gx;
    points[2 * i + 1] = gy;
  }
  const dGood = Math.tan(widenedGoodAngle(params.goodAngle, tilt)) * pz;
  return { px, py, pz, points, rMax, rGood, dMax, dGood };
}

/** The ramp's stop offsets, white until `white`, cyan at `cyan`, blue at 1; clamped to 0..1. */
export interface RampStops {
  white: number;
  cyan: number;
}

/** The stops of a boundary's ramp, or undefined when the locator cannot be drawn. */
export function rampStops(boundary: CoverageBoundary): RampStops | undefined {
  const white = boundary.rGood / boundary.dMax / 2;
  const cyan = boundary.dGood / boundary.dMax;
  if (!Number.isFinite(white) || !Number.isFinite(cyan)) return undefined;
  return { white: clamp01(white), cyan: clamp01(cyan) };
}

function clamp01(value: number): number {
  return Math.min(1, Math.max(0, value));
}

/**
 * The boundary of a locator that can be drawn: height above 0, finite numbers throughout. A locator
 * that fails any of these is skipped, and the others still drawn.
 */
export function drawableBoundary(
  locator: LocatorPlacement,
): { boundary: CoverageBoundary; stops: RampStops } | undefined {
  if (!(locator.position.z > 0)) return undefined;
  const boundary = coverageBoundary(locator);
  const stops = rampStops(boundary);
  if (!stops || !boundary.points.every(Number.isFinite) || !Number.isFinite(boundary.dMax)) return undefined;
  return { boundary, stops };
}
