// The positioning engine's HTTP interface, spoken through XMLHttpRequest (the one client in the
// web view that reports upload progress). Paths are appended to the base URL as typed; only http
// and https addresses are used. Small requests give up after 10 s; an upload gives up only after
// 30 s without progress, however long it takes in all. Every failure names its reason (a message
// key) and a detail as text (the HTTP status and the engine's own message, the time waited); neither
// ever carries a password or a token.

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

/** Why a request or a step of a deployment failed, as the user reads it. */
export type FailureReason =
  | 'The engine could not be reached'
  | 'The engine did not answer in time'
  | 'The upload made no progress'
  | 'The engine refused the log-in'
  | 'The engine refused the upload'
  | 'The engine refused the state query'
  | 'The engine refused to stop the service'
  | 'The engine refused to start the service'
  | 'The engine answered something unreadable'
  | 'The engine address must start with http:// or https://'
  | 'The service did not stop'
  | 'The service did not start'
  | 'The project has not been saved to a file'
  | 'The project file could not be read';

export class EngineError extends Error {
  override name = 'EngineError';
  constructor(
    readonly reason: FailureReason,
    /** Plain text beside the reason: a status, the engine's message, a time; may be empty. */
    readonly detail = '',
  ) {
    super(detail ? `${reason}: ${detail}` : reason);
  }
}

const ENGINE_MESSAGE_LIMIT = 200;

/**
 * The engine's own words in an error answer: the `error` or `message` text of a JSON body, or the
 * first line of a plain-text one (an HTML page says nothing readable). At most 200 characters.
 */
export function engineMessage(text: string): string {
  const json = parseJson(text);
  let message = '';
  if (isObject(json)) {
    const said = json['error'] ?? json['message'];
    if (typeof said === 'string') message = said;
  } else if (json === undefined && !text.trimStart().startsWith('<')) {
    message = text.trim().split(/\r?\n/, 1)[0] ?? '';
  }
  return message.length > ENGINE_MESSAGE_LIMIT ? `${message.slice(0, ENGINE_MESSAGE_LIMIT)}…` : message;
}

/** "HTTP 400: not a project file", or "HTTP 500" when the engine said nothing readable. */
function statusDetail(answer: Answer): string {
  const message = engineMessage(answer.text);
  return message ? `HTTP ${answer.status}: ${message}` : `HTTP ${answer.status}`;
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
    throw new EngineError('The engine address must start with http:// or https://');
  }
  if (url.protocol !== 'http:' && url.protocol !== 'https:') {
    throw new EngineError('The engine address must start with http:// or https://');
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
    this.expectSuccess(answer, 'The engine refused the log-in');
    if (!isObject(json)) throw new EngineError('The engine answered something unreadable', 'the log-in answer is not JSON');
    const token = json['token'];
    if (typeof token !== 'string' || token === '') {
      throw new EngineError('The engine answered something unreadable', 'the log-in answer holds no token');
    }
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
    this.expectSuccess(answer, 'The engine refused the upload');
  }

  /** The service's state as the engine reports it ("RUNNING", "NOT_INSTALLED" or another text). */
  async serviceState(token: string): Promise<string> {
    const answer = await this.request({
      method: 'GET',
      path: '/api/status/master',
      headers: { 'Content-Type': 'application/json', Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'The engine refused the state query');
    const json = parseJson(answer.text);
    const status = isObject(json) ? json['status'] : undefined;
    if (typeof status !== 'string') {
      throw new EngineError('The engine answered something unreadable', 'the state answer holds no status');
    }
    return status;
  }

  async stopService(token: string): Promise<void> {
    const answer = await this.request({
      method: 'PUT',
      path: '/api/uninstall/master',
      headers: { Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'The engine refused to stop the service');
  }

  async startService(token: string): Promise<void> {
    const answer = await this.request({
      method: 'PUT',
      path: '/api/install/master',
      headers: { Authorization: `Bearer ${token}` },
    });
    this.expectSuccess(answer, 'The engine refused to start the service');
  }

  private expectSuccess(answer: Answer, refused: FailureReason): void {
    if (answer.status >= 400) throw new EngineError(refused, statusDetail(answer));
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
              upload ? 'The upload made no progress' : 'The engine did not answer in time',
              `${limit / 1000} s`,
            ),
          );
          xhr.abort();
        }, limit);
      };
      xhr.onload = () => finish(undefined, { status: xhr.status, text: xhr.responseText });
      xhr.onerror = () => finish(new EngineError('The engine could not be reached'));
      xhr.onabort = () => finish(new EngineError('The engine could not be reached', 'the request was aborted'));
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
        finish(new EngineError('The engine could not be reached', 'the request could not be sent'));
      }
    });
  }
}
