// PNG files of drawn pictures, made in the worker: grey (one byte a pixel) when the picture has no
// colour, RGB otherwise, compressed by the engine's own deflate stream. The engine's PNG encoder
// took several seconds for a 70-megapixel page in WebKit; drawings are mostly one colour and this
// way is several times faster.

type Context2D = OffscreenCanvasRenderingContext2D | CanvasRenderingContext2D;

const CRC_TABLE = (() => {
  const table = new Uint32Array(256);
  for (let n = 0; n < 256; n++) {
    let c = n;
    for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
    table[n] = c >>> 0;
  }
  return table;
})();

function crc32(parts: Uint8Array[]): number {
  let c = 0xffffffff;
  for (const bytes of parts) for (let i = 0; i < bytes.length; i++) c = CRC_TABLE[(c ^ bytes[i]!) & 0xff]! ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}

function chunk(type: string, data: Uint8Array<ArrayBuffer>): Uint8Array<ArrayBuffer>[] {
  const head = new Uint8Array(8);
  const view = new DataView(head.buffer);
  view.setUint32(0, data.length);
  for (let i = 0; i < 4; i++) head[4 + i] = type.charCodeAt(i);
  const tail = new Uint8Array(4);
  new DataView(tail.buffer).setUint32(0, crc32([head.subarray(4), data]));
  return [head, data, tail];
}

/** The canvas's opaque pixels as PNG bytes (the alpha channel is dropped). */
export async function encodePng(context: Context2D, width: number, height: number): Promise<Blob> {
  const band = Math.max(1, Math.floor(4_000_000 / width));
  // Grey first, one byte a pixel; the first coloured pixel starts over in RGB.
  let grey = true;
  let raw = new Uint8Array((width + 1) * height);
  fill: for (let y = 0; y < height; y += band) {
    const rows = Math.min(band, height - y);
    const data = context.getImageData(0, y, width, rows).data;
    // One read a pixel: red in the low byte, as every engine this runs on is little-endian.
    const pixels = new Uint32Array(data.buffer, data.byteOffset, data.length / 4);
    let i = 0;
    for (let r = 0; r < rows; r++) {
      let out = (y + r) * (width + 1) + 1; // filter byte 0: none
      for (let x = 0; x < width; x++, i++) {
        const p = pixels[i]!;
        const v = p & 0xff;
        if (((p >>> 8) & 0xff) !== v || ((p >>> 16) & 0xff) !== v) {
          grey = false;
          break fill;
        }
        raw[out++] = v;
      }
    }
  }
  if (!grey) {
    const stride = width * 3 + 1;
    raw = new Uint8Array(stride * height);
    for (let y = 0; y < height; y += band) {
      const rows = Math.min(band, height - y);
      const data = context.getImageData(0, y, width, rows).data;
      let i = 0;
      for (let r = 0; r < rows; r++) {
        let out = (y + r) * stride + 1;
        for (let x = 0; x < width; x++, i += 4) {
          raw[out++] = data[i]!;
          raw[out++] = data[i + 1]!;
          raw[out++] = data[i + 2]!;
        }
      }
    }
  }
  // Written as one chunk: a blob's stream feeds the compressor in small pieces, which in WebKit
  // took twice as long.
  const stream = new CompressionStream('deflate');
  const writer = stream.writable.getWriter();
  void writer.write(raw).then(() => writer.close());
  const compressed = new Uint8Array(await new Response(stream.readable).arrayBuffer());
  const header = new Uint8Array(13);
  const view = new DataView(header.buffer);
  view.setUint32(0, width);
  view.setUint32(4, height);
  header[8] = 8; // bits per channel
  header[9] = grey ? 0 : 2; // grey or RGB
  const signature = new Uint8Array([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]);
  return new Blob([signature, ...chunk('IHDR', header), ...chunk('IDAT', compressed), ...chunk('IEND', new Uint8Array(0))], { type: 'image/png' });
}
