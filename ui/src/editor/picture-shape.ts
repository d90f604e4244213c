// Decoding a picture's data URL into an image the stage can draw, within the size limits.

import type { MessageKey } from '../i18n/message-keys';
import { decodableDataUrl, MAX_PICTURE_PIXELS } from './picture-data';

export class PictureDecodeError extends Error {
  constructor(readonly messageKey: MessageKey) {
    super(messageKey);
  }
}

/** Decodes a picture; refuses what does not decode and images above the pixel limit. */
export function decodePicture(dataUrl: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => {
      if (image.naturalWidth * image.naturalHeight > MAX_PICTURE_PIXELS) {
        image.src = '';
        reject(new PictureDecodeError('The picture has more than 100 megapixels'));
      } else if (image.naturalWidth === 0 || image.naturalHeight === 0) {
        reject(new PictureDecodeError('The picture cannot be read'));
      } else {
        // Decoded off the page's thread now, rather than on it at the first draw (1.8 s for a
        // 70-megapixel page in WebKit).
        // Where the engine cannot decode ahead, it still decodes when drawing.
        image.decode().then(() => resolve(image), () => resolve(image));
      }
    };
    image.onerror = () => reject(new PictureDecodeError('The picture cannot be read'));
    image.src = typeof dataUrl === 'string' ? decodableDataUrl(dataUrl) : '';
  });
}
