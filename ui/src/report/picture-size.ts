// The size of an exported floor image, from the choice in its dialog.

/** The largest picture the host takes, per side. */
const MAX_PIXELS = 20000;

export interface FloorImageOptions {
  /** "1", "2", "4" (times the screen), or "width". */
  scale: string;
  width: number;
  heatmap: boolean;
}

/** How many picture pixels per stage pixel; none when the width is not a usable number. */
export function pictureRatio(options: FloorImageOptions, stageWidth: number, stageHeight: number, devicePixelRatio: number): number | undefined {
  const ratio = options.scale === 'width' ? options.width / stageWidth : Number(options.scale) * devicePixelRatio;
  if (!Number.isFinite(ratio) || ratio <= 0) return undefined;
  if (Math.round(stageWidth * ratio) > MAX_PIXELS || Math.round(stageHeight * ratio) > MAX_PIXELS || Math.round(stageWidth * ratio) < 1) return undefined;
  return ratio;
}
