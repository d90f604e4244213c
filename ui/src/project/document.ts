// The project document: one JSON object held in memory as a plain JSON tree and edited in place.
// The interfaces name the members the editor knows; whatever else a file carries stays in the tree
// untouched and is written back as it came. Optional members are absent when unset, never null.

import { newId } from './new-id';

export interface PlanePoint {
  x: number;
  y: number;
}

export interface Angles {
  yaw: number;
  pitch: number;
  roll: number;
}

export interface Locator {
  id: string;
  name: string;
  model: string;
  /** Absent reads as "". */
  mac?: string;
  /** Absent reads as false. */
  locked?: boolean;
  position: PlanePoint & { z: number };
  angles: Angles;
  /** Vertices relative to `position`; at least three while present. */
  constraint?: PlanePoint[];
}

/** A floor-plan picture (an element of a floor's `images`). */
export interface Picture {
  id: string;
  name: string;
  dataUrl: string;
  locked?: boolean;
  x: number;
  y: number;
  width?: number;
  height?: number;
  scaleX?: number;
  scaleY?: number;
  rotation?: number;
}

export interface Dimension {
  id: string;
  name: string;
  /** x1, y1, x2, y2 in floor coordinates. */
  points: [number, number, number, number];
  locked?: boolean;
}

export interface Floor {
  id: string;
  name: string;
  width: number;
  height: number;
  origin: PlanePoint;
  default_locator_height: number;
  default_locator_angles: Angles;
  locators: Locator[];
  images: Picture[];
  dimensions: Dimension[];
}

export interface Floor3dPlacement {
  x: number;
  y: number;
  z: number;
  angle: number;
}

export interface ProjectDocument {
  id: string;
  name: string;
  floors: Floor[];
  tqsServer?: { url: string; password: string };
  enable3d?: boolean;
  glb?: { dataUrl: string; size: string };
  gis?: { lng: string; lat: string; angle: string };
  floor3d?: Record<string, Floor3dPlacement>;
}

export const DEFAULT_LOCATOR_MODEL = 'KR120-S';

function demoLocator(x: number, y: number): Locator {
  return {
    id: newId(),
    name: 'Untitled Locator',
    model: DEFAULT_LOCATOR_MODEL,
    mac: '',
    locked: false,
    position: { x, y, z: 2 },
    angles: { yaw: 0, pitch: 0, roll: 0 },
  };
}

/** The document of a new project: one floor with four demonstration locators and one dimension. */
export function newProjectDocument(): ProjectDocument {
  const locators = [demoLocator(0, 0), demoLocator(-5, -5), demoLocator(5, 5), demoLocator(-5, 5)];
  locators[2]!.constraint = [
    { x: -3, y: -3 },
    { x: -3, y: 3 },
    { x: 3, y: 3 },
    { x: 3, y: -3 },
  ];
  return {
    id: newId(),
    name: 'Untitled Project',
    floors: [
      {
        id: newId(),
        name: 'Untitled Floor',
        width: 30,
        height: 20,
        origin: { x: 10, y: 10 },
        default_locator_height: 3,
        default_locator_angles: { yaw: 0, pitch: 0, roll: 0 },
        locators,
        images: [],
        dimensions: [
          { id: newId(), name: 'Untitled Dimension', points: [0, 10, 5, 10], locked: false },
        ],
      },
    ],
  };
}

/** The document as compact JSON text, members in the order they were created. */
export function serializeDocument(document: ProjectDocument): string {
  return JSON.stringify(document);
}

/** Why a text was not accepted as a project document. */
export class DocumentParseError extends Error {
  override name = 'DocumentParseError';
}

/**
 * Reads a project document from JSON text. Accepts any object with a `floors` array and keeps every
 * member; anything else is rejected as a whole.
 */
export function parseDocument(text: string): ProjectDocument {
  let value: unknown;
  try {
    value = JSON.parse(text);
  } catch (e) {
    throw new DocumentParseError(`not JSON: ${e instanceof Error ? e.message : String(e)}`);
  }
  if (typeof value !== 'object' || value === null || Array.isArray(value)) {
    throw new DocumentParseError('not a JSON object');
  }
  if (!Array.isArray((value as { floors?: unknown }).floors)) {
    throw new DocumentParseError('no floors array');
  }
  return value as ProjectDocument;
}
