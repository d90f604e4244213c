// The positioning engine's HTTP interface, spoken through XMLHttpRequest (the one client in the
// web view that reports upload progress). Paths are appended to the base URL as typed; only http
// and https addresses are used. Small requests give up after 10 s; an upload gives up only after
// 30 s without progress, however long it takes in all. Errors are short English texts that never
// carry a password, a token or a body.

export const SMALL_REQUEST_TIMEOUT_MS = 10_000;
export const UPLOAD_IDLE_TIMEOUT_MS = 30_000;

/** What the client uses of an XMLHttpRequest. */
export type XhrLike = Pick<
  XMLHttpRequest,
  | 'open'
  | 'setRequestHeader'
  | 'send'
  | 'abort'
  | 'status'
  | 'responseText'
  | 'upload'
  | 'onload'
  | 'onerror'
  | 'onabort'
>;

export type XhrFactory = () => XhrLike;

export class EngineError extends Error {
  override name = 'EngineError';
}

/** Bytes sent so far of an upload. */
export type UploadProgress = (sent: number, total: number) => void;

interface Answer {
  status: number;
  text: string;
}

interface RequestOptions {
  method: 'GET' | 'POST' | 'PUT';
  path: string;
  headers?: Record<string, string>;
  body?: string | Uint8Array<ArrayBuffer>;
  onProgress?: UploadProgress;
}

/** The full address of `path` on the engine at `base`; refuses anything but http and https. */
export function engineUrl(base: string, path: string): string {
  const text = base + path;
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    throw new EngineError('the engine address is not an http:// or https:// URL');
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new EngineError('the engine address must start with http:// or https://');
  }
  return text;
}

function parseJson(text: string): unknown {
  try {
    return JSON.parse(text);
  } catch {
    return undefined;
  }
}

function isObject(value: unknown): value is Record<string, unknown> {
  return typeof value === 'object' && value !== null && !Array.isArray(value);
}

export class EngineClient {
  constructor(
    private readonly baseUrl: string,
    private readonly makeXhr: XhrFactory = () => new XMLHttpRequest(),
  ) {}

  /** Logs in; the token. */
  async logIn(password: string): Promise<string> {
    const answer = await this.request({
      method: 'POST',
      path: '/api/auth',
      headers: { 'Content-Type': 'application/json' },
      body: JSON.stringify({ password }),
    });
    const json = parseJson(answer.text);
    if (answer.status >= 400) throw new EngineError(`log-in refused (HTTP ${answer.status})`);
    if (!isObject(json)) throw new EngineError('the log-in answer is not JSON');
    const token = json['token'];
    if (typeof token !== 'string' || token === '') throw new EngineError('the log-in answer holds no token');
    return token;
  }

  /** Sends the project file's bytes unchanged. */
  async upload(token: string, bytes: Uint8Array<ArrayBuffer>, onProgress?: UploadProgress): Promise<void> {
    const answer = await this.request({
      method: 'PUT',
      path: '/api/vt',
      headers: { 'Content-Type': 'application/octet-stream', Authorization: `Bearer ${token}` },
      body: bytes,
      ...(onProgress ? { onProgress } : {}),
    });
    this.expectSuccess(answer, 'upload');
  }

  /** The service's state as the engine reports it ("RUNNING", "NOT_INSTALLED" or another text). */
  async serviceState(token: string): Promise<string> {
    const answer = await this.request({
      method: 'GET',
      path: '/api/status/master',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'state query');
    const json = parseJson(answer.text);
    const status = isObject(json) ? json['status'] : undefined;
    if (typeof status !== 'string') throw new EngineError('the state answer holds no status');
    return status;
  }

  async stopService(token: string): Promise<void> {
    const answer = await this.request({
      method: 'PUT',
      path: '/api/uninstall/master',
      headers: { Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'stop request');
  }

  async startService(token: string): Promise<void> {
    const answer = await this.request({
      method: 'PUT',
      path: '/api/install/master',
      headers: { Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'start request');
  }

  private expectSuccess(answer: Answer, what: string): void {
    if (answer.status >= 400) throw new EngineError(`${what} failed (HTTP ${answer.status})`);
  }

  // One request. A small request has one deadline; an upload has a watchdog that each progress
  // report pushes back, and that keeps watching until the answer arrives.
  private request(options: RequestOptions): Promise<Answer> {
    const url = engineUrl(this.baseUrl, options.path);
    return new Promise<Answer>((resolve, reject) => {
      const xhr = this.makeXhr();
      const upload = options.onProgress !== undefined;
      const limit = upload ? UPLOAD_IDLE_TIMEOUT_MS : SMALL_REQUEST_TIMEOUT_MS;
      let timer: ReturnType<typeof setTimeout> | undefined;
      let settled = false;
      const finish = (error: EngineError | undefined, answer?: Answer): void => {
        if (settled) return;
        settled = true;
        clearTimeout(timer);
        if (error) reject(error);
        else resolve(answer!);
      };
      const arm = (): void => {
        clearTimeout(timer);
        timer = setTimeout(() => {
          finish(
            new EngineError(
              upload
                ? `the upload made no progress for ${limit / 1000} s`
                : `the engine did not answer within ${limit / 1000} s`,
            ),
          );
          xhr.abort();
        }, limit);
      };
      xhr.onload = () => finish(undefined, { status: xhr.status, text: xhr.responseText });
      xhr.onerror = () => finish(new EngineError('the engine could not be reached'));
      xhr.onabort = () => finish(new EngineError('the request was aborted'));
      if (options.onProgress) {
        const report = options.onProgress;
        xhr.upload.onprogress = (event) => {
          arm();
          report(event.loaded, event.lengthComputable ? event.total : 0);
        };
      }
      try {
        xhr.open(options.method, url);
        for (const [name, value] of Object.entries(options.headers ?? {})) xhr.setRequestHeader(name, value);
        arm();
        xhr.send(options.body ?? null);
      } catch {
        finish(new EngineError('the request could not be sent'));
      }
    });
  }
}
