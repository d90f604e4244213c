// Pictures and 3-D models are stored in the document as data URLs holding the file's bytes
// unchanged. The media type says nothing about the content (readers decode by content), so every
// file is wrapped as plain octets.

const MEDIA_TYPE = 'application/octet-stream';
// Large enough to be quick, small enough for String.fromCharCode's argument limit.
const CHUNK = 0x8000;

function base64(bytes: Uint8Array): string {
  let binary = '';
  for (let i = 0; i < bytes.length; i += CHUNK) {
    binary += String.fromCharCode(...bytes.subarray(i, i + CHUNK));
  }
  return btoa(binary);
}

/** Reads a file (or any blob) into an RFC 2397 data URL, base64-encoded. */
export async function fileToDataUrl(file: Blob): Promise<string> {
  const bytes = new Uint8Array(await file.arrayBuffer());
  return `data:${MEDIA_TYPE};base64,${base64(bytes)}`;
}
