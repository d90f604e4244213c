// The PDF renderer's parser, bundled into the import worker to run in its thread.
declare module 'pdfjs-dist/build/pdf.worker.mjs' {
  export const WorkerMessageHandler: unknown;
}
