// The page's side of the import worker: requests answered in order, progress on the way, and an
// end that stops the worker with whatever it is doing.

import { IMPORT_WORKER_URL, type ImportAnswer, type ImportFailure, type ImportMessage, type ImportRequest } from './import-protocol';

export class ImportFailed extends Error {
  constructor(readonly failure: ImportFailure, detail: string) {
    super(detail);
  }
}

export class ImportWorker {
  private readonly worker: Worker;
  private nextId = 1;
  private readonly pending = new Map<number, { resolve(a: ImportAnswer): void; reject(e: Error): void; progress?: (done: number) => void }>();

  constructor(url: string | URL = IMPORT_WORKER_URL) {
    this.worker = new Worker(url);
    this.worker.onmessage = (event: MessageEvent<ImportMessage>) => {
      const message = event.data;
      const waiting = this.pending.get(message.id);
      if (!waiting) return;
      if (message.type === 'progress') {
        waiting.progress?.(message.done);
        return;
      }
      this.pending.delete(message.id);
      if (message.type === 'answer') waiting.resolve(message.answer);
      else waiting.reject(new ImportFailed(message.failure, message.detail));
    };
    this.worker.onerror = (event) => {
      event.preventDefault();
      this.fail(new ImportFailed('failed', event.message || 'the import worker stopped'));
    };
  }

  request(request: ImportRequest, progress?: (done: number) => void): Promise<ImportAnswer> {
    const id = this.nextId++;
    return new Promise((resolve, reject) => {
      this.pending.set(id, { resolve, reject, progress });
      this.worker.postMessage({ id, request });
    });
  }

  /** Ends the worker; what is still asked is refused as cancelled. */
  close(): void {
    this.worker.terminate();
    this.fail(new ImportFailed('cancelled', 'closed'));
  }

  private fail(error: Error): void {
    for (const waiting of this.pending.values()) waiting.reject(error);
    this.pending.clear();
  }
}
