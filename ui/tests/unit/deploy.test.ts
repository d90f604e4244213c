// The deployment logic against a scripted engine behind a fake XMLHttpRequest, with fake timers:
// the number checks, the three steps, the service restart, the time-outs and every failure path.

import { afterEach, beforeEach, describe, expect, it, vi } from 'vitest';
import { ANGLE, LATITUDE, LONGITUDE, UNBOUNDED, passesNumberCheck } from '../../src/deploy/number-check';
import { engineMessage, engineUrl, type XhrLike } from '../../src/deploy/engine-client';
import { checkConnection, deploy, type Failure, type StepKey } from '../../src/deploy/deployment';

describe('number check', () => {
  it.each([
    ['-74.0060', LONGITUDE, true],
    ['180', LONGITUDE, true],
    ['-180', LONGITUDE, true],
    ['181', LONGITUDE, false],
    ['12a', LONGITUDE, false],
    ['-33.9', LATITUDE, true],
    ['90.5', LATITUDE, false],
    ['360', ANGLE, true],
    ['0', ANGLE, true],
    ['-1', ANGLE, false],
    ['-3.5', UNBOUNDED, true],
    ['', UNBOUNDED, false],
    ['1.', UNBOUNDED, false],
    ['.5', UNBOUNDED, false],
    ['+1', UNBOUNDED, false],
    ['1e3', UNBOUNDED, false],
    [' 1', UNBOUNDED, false],
    ['--1', UNBOUNDED, false],
  ])('%j in %o passes: %s', (text, range, passes) => {
    expect(passesNumberCheck(text, range)).toBe(passes);
  });
});

describe('engine addresses', () => {
  it.each(['http://127.0.0.1:8880', 'https://engine.example', 'HTTP://host:1/base'])('uses %s', (base) => {
    expect(engineUrl(base, '/api/auth')).toBe(base + '/api/auth');
  });
  it('appends paths as typed', () => {
    expect(engineUrl('http://h:1/', '/api/vt')).toBe('http://h:1//api/vt');
  });
  it.each(['', 'localhost:8880', 'ftp://h/', 'file:///etc', 'javascript:alert(1)//', 'ws://h:1', 'data:,x'])(
    'refuses %j',
    (base) => {
      expect(() => engineUrl(base, '/api/auth')).toThrow(/http/);
    },
  );
});

// ---- a scripted engine behind a fake XMLHttpRequest

type Reply =
  | { status: number; text: string; delayMs?: number }
  | { kind: 'hang' }
  | { kind: 'network-error' }
  /** Reports `steps` progress events `everyMs` apart, then answers `status`. */
  | { kind: 'progress'; steps: number; everyMs: number; status: number };

interface Sent {
  method: string;
  url: string;
  headers: Record<string, string>;
  body: unknown;
  at: number;
}

class FakeEngine {
  readonly sent: Sent[] = [];
  states: string[] = ['RUNNING'];
  replies = new Map<string, Reply>();

  route(method: string, path: string): Reply {
    const override = this.replies.get(`${method} ${path}`);
    if (override) return override;
    if (path === '/api/auth') return { status: 200, text: '{"token":"T0K"}' };
    if (path === '/api/status/master') {
      const state = this.states.length > 1 ? this.states.shift()! : this.states[0]!;
      return { status: 200, text: JSON.stringify({ status: state }) };
    }
    return { status: 200, text: '{}' };
  }

  readonly makeXhr = (): XhrLike => {
    const engine = this;
    let method = '';
    let url = '';
    const headers: Record<string, string> = {};
    const xhr = {
      status: 0,
      responseText: '',
      upload: { onprogress: null as ((e: { loaded: number; total: number; lengthComputable: boolean }) => void) | null },
      onload: null as (() => void) | null,
      onerror: null as (() => void) | null,
      onabort: null as (() => void) | null,
      aborted: false,
      open(m: string, u: string) {
        method = m;
        url = u;
      },
      setRequestHeader(name: string, value: string) {
        headers[name] = value;
      },
      abort() {
        xhr.aborted = true;
        xhr.onabort?.();
      },
      send(body: unknown) {
        engine.sent.push({ method, url, headers: { ...headers }, body, at: Date.now() });
        const reply = engine.route(method, new URL(url).pathname);
        const answer = (status: number, text: string) => {
          if (xhr.aborted) return;
          xhr.status = status;
          xhr.responseText = text;
          xhr.onload?.();
        };
        if ('status' in reply && !('kind' in reply)) {
          setTimeout(() => answer(reply.status, reply.text), reply.delayMs ?? 1);
        } else if (reply.kind === 'network-error') {
          setTimeout(() => xhr.onerror?.(), 1);
        } else if (reply.kind === 'progress') {
          const total = (body as Uint8Array).length;
          for (let i = 1; i <= reply.steps; i++) {
            setTimeout(() => {
              if (!xhr.aborted) xhr.upload.onprogress?.({ loaded: (total * i) / reply.steps, total, lengthComputable: true });
            }, i * reply.everyMs);
          }
          setTimeout(() => answer(reply.status, '{}'), reply.steps * reply.everyMs + 1);
        }
      },
    };
    return xhr as unknown as XhrLike;
  };

  paths(): string[] {
    return this.sent.map((s) => `${s.method} ${new URL(s.url).pathname}`);
  }
}

class FakeView {
  events: string[] = [];
  lines: Array<{ key: StepKey; percents: Array<number | null>; result?: 'OK' | 'ERROR'; failure?: Failure }> = [];
  /** The start attempt last offered. */
  offered: (() => Promise<boolean>) | undefined;
  offerStart(start: () => Promise<boolean>) {
    this.events.push('offer start');
    this.offered = start;
  }
  begin() {
    this.events.push('begin');
  }
  end() {
    this.events.push('end');
  }
  addLine(key: StepKey) {
    const line: FakeView['lines'][number] = { key, percents: [] };
    this.lines.push(line);
    return {
      setPercent: (p: number | null) => void line.percents.push(p),
      finish: (failure?: Failure) => {
        line.result = failure ? 'ERROR' : 'OK';
        if (failure) line.failure = failure;
      },
    };
  }
  results() {
    return this.lines.map((l) => `${l.key}...${l.result ?? ''}`);
  }
}

const FILE = new Uint8Array([1, 2, 3, 4, 5, 6, 7, 8]);
const PASSWORD = 'pa55-w0rd';

function start(engine: FakeEngine, options: { url?: string; saved?: boolean } = {}) {
  const view = new FakeView();
  const logged: string[] = [];
  const done = deploy({
    ensureSaved: async () => options.saved ?? true,
    target: () => ({ url: options.url ?? 'http://127.0.0.1:8880', password: PASSWORD, readSavedFile: async () => FILE }),
    view,
    makeXhr: engine.makeXhr,
    logError: (m) => logged.push(m),
  });
  return { view, logged, done };
}

describe('deploy', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it('against a running engine logs in, uploads the file, stops, waits for NOT_INSTALLED and starts', async () => {
    const engine = new FakeEngine();
    engine.states = ['RUNNING', 'UNINSTALLING', 'UNINSTALLING', 'NOT_INSTALLED', 'INSTALLING', 'RUNNING'];
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(true);
    expect(engine.paths()).toEqual([
      'POST /api/auth',
      'PUT /api/vt',
      'GET /api/status/master',
      'PUT /api/uninstall/master',
      'GET /api/status/master',
      'GET /api/status/master',
      'GET /api/status/master',
      'PUT /api/install/master',
      // OK only once the engine reports the service running.
      'GET /api/status/master',
      'GET /api/status/master',
    ]);
    const [auth, upload, state, stop, , , , startService] = engine.sent;
    expect(auth!.headers).toEqual({ 'Content-Type': 'application/json' });
    expect(JSON.parse(auth!.body as string)).toEqual({ password: PASSWORD });
    expect(upload!.headers).toEqual({ 'Content-Type': 'application/octet-stream', Authorization: 'Bearer T0K' });
    expect(upload!.body).toBe(FILE);
    expect(state!.headers).toEqual({ 'Content-Type': 'application/json', Authorization: 'Bearer T0K' });
    expect(stop!.headers).toEqual({ Authorization: 'Bearer T0K' });
    expect(startService!.headers).toEqual({ Authorization: 'Bearer T0K' });
    // The state checks after the stop are a second apart.
    const checks = engine.sent.slice(4, 7).map((s) => s.at);
    expect(checks[1]! - checks[0]!).toBeGreaterThanOrEqual(1000);
    expect(run.view.results()).toEqual(['Connecting to server...OK', 'Uploading files...OK', 'Restarting service...OK']);
    expect(run.view.events).toEqual(['begin', 'end']);
    expect(run.logged).toEqual([]);
  });

  it('sends no stop request to an engine whose service is not installed', async () => {
    const engine = new FakeEngine();
    engine.states = ['NOT_INSTALLED', 'RUNNING'];
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(true);
    expect(engine.paths().slice(2)).toEqual(['GET /api/status/master', 'PUT /api/install/master', 'GET /api/status/master']);
  });

  it('fails the third step after five checks a second apart when the service keeps running', async () => {
    const engine = new FakeEngine();
    engine.states = ['RUNNING'];
    const run = start(engine);
    await vi.advanceTimersByTimeAsync(4900);
    expect(run.view.lines[2]?.result).toBeUndefined();
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(false);
    const paths = engine.paths();
    expect(paths.filter((p) => p === 'GET /api/status/master')).toHaveLength(6);
    expect(paths).not.toContain('PUT /api/install/master');
    expect(run.view.results()[2]).toBe('Restarting service...ERROR');
    expect(run.view.events).toEqual(['begin', 'end']);
    expect(run.view.lines[2]!.failure).toEqual({
      reason: 'The service did not stop',
      detail: 'state RUNNING after 5 checks',
      serviceStopped: false,
    });
    expect(run.logged[0]).toMatch(/Restarting service.*5 checks/);
  });

  const failures: Array<[string, Reply]> = [
    ['an HTML page', { status: 200, text: '<html><body>hi</body></html>' }],
    ['an empty body', { status: 200, text: '' }],
    ['a 500 without a token', { status: 500, text: '{"error":"x"}' }],
    ['a 500 with a token', { status: 500, text: '{"token":"T"}' }],
    ['JSON without a token', { status: 200, text: '{"result":"ok"}' }],
    ['an empty token', { status: 200, text: '{"token":""}' }],
    ['a numeric token', { status: 200, text: '{"token":12}' }],
    ['a refused connection', { kind: 'network-error' }],
  ];

  it.each(failures)('stops at the log-in on %s, with the button back', async (_label, reply) => {
    const engine = new FakeEngine();
    engine.replies.set('POST /api/auth', reply);
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(false);
    expect(engine.paths()).toEqual(['POST /api/auth']);
    expect(run.view.results()).toEqual(['Connecting to server...ERROR']);
    expect(run.view.events).toEqual(['begin', 'end']);
    expect(run.logged.join('\n')).not.toContain(PASSWORD);
  });

  it.each([
    ['PUT /api/vt', 'Uploading files...ERROR'],
    ['GET /api/status/master', 'Restarting service...ERROR'],
    ['PUT /api/uninstall/master', 'Restarting service...ERROR'],
    ['PUT /api/install/master', 'Restarting service...ERROR'],
  ])('fails the step when %s answers 500 or HTML', async (request, last) => {
    for (const reply of [{ status: 500, text: '{}' }, { status: 200, text: '<html></html>' }]) {
      const engine = new FakeEngine();
      engine.states = ['RUNNING', 'NOT_INSTALLED', 'RUNNING'];
      engine.replies.set(request, reply);
      const run = start(engine);
      await vi.runAllTimersAsync();
      const ok = await run.done;
      // Only the state answer is read: an HTML page is success for the others (status below 400).
      if (reply.status === 200 && request !== 'GET /api/status/master') {
        expect(ok).toBe(true);
        continue;
      }
      expect(ok).toBe(false);
      expect(run.view.results().at(-1)).toBe(last);
      if (reply.status === 500) expect(engine.paths().at(-1)).toBe(request);
    }
  });

  it('gives up on a log-in that never answers after 10 s', async () => {
    const engine = new FakeEngine();
    engine.replies.set('POST /api/auth', { kind: 'hang' });
    const run = start(engine);
    await vi.advanceTimersByTimeAsync(9_900);
    expect(run.view.lines[0]?.result).toBeUndefined();
    await vi.advanceTimersByTimeAsync(200);
    expect(await run.done).toBe(false);
    expect(run.view.results()).toEqual(['Connecting to server...ERROR']);
    expect(run.logged[0]).toMatch(/10 s/);
  });

  it('shows the upload rising, lets a long upload run while it moves and removes the percentage at the end', async () => {
    const engine = new FakeEngine();
    engine.states = ['NOT_INSTALLED', 'RUNNING'];
    // Ten reports 20 s apart: 200 s in all, never 30 s without progress.
    engine.replies.set('PUT /api/vt', { kind: 'progress', steps: 10, everyMs: 20_000, status: 200 });
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(true);
    const upload = run.view.lines[1]!;
    expect(upload.percents).toEqual([0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, null]);
    expect(upload.result).toBe('OK');
  });

  it('fails an upload after 30 s without progress', async () => {
    const engine = new FakeEngine();
    engine.replies.set('PUT /api/vt', { kind: 'progress', steps: 10, everyMs: 31_000, status: 200 });
    const run = start(engine);
    await vi.advanceTimersByTimeAsync(30_500);
    expect(await run.done).toBe(false);
    expect(run.view.results()).toEqual(['Connecting to server...OK', 'Uploading files...ERROR']);
    expect(run.view.lines[1]!.percents.at(-1)).toBeNull();
    expect(run.view.lines[1]!.failure).toMatchObject({ reason: 'The upload made no progress', detail: '30 s' });
  });

  it.each(['ftp://127.0.0.1:8880', 'javascript:alert(1)//', ''])(
    'fails the first step for the address %j without sending anything',
    async (url) => {
      const engine = new FakeEngine();
      const run = start(engine, { url });
      await vi.runAllTimersAsync();
      expect(await run.done).toBe(false);
      expect(engine.sent).toEqual([]);
      expect(run.view.results()).toEqual(['Connecting to server...ERROR']);
    },
  );

  // Each step's failure carries its reason and the engine's own words, shown beside its ERROR.
  it.each<[string, string, Reply, string[], Partial<Failure>]>([
    ['an engine that cannot be reached', 'POST /api/auth', { kind: 'network-error' }, ['NOT_INSTALLED'],
      { reason: 'The engine could not be reached', detail: '' }],
    ['a wrong password', 'POST /api/auth', { status: 401, text: '{"error":"wrong password"}' }, ['NOT_INSTALLED'],
      { reason: 'The engine refused the log-in', detail: 'HTTP 401: wrong password' }],
    ['a log-in that never answers', 'POST /api/auth', { kind: 'hang' }, ['NOT_INSTALLED'],
      { reason: 'The engine did not answer in time', detail: '10 s' }],
    ['a refused upload', 'PUT /api/vt', { status: 400, text: '{"error":"not a project file: <b>bad</b>"}' }, ['NOT_INSTALLED'],
      { reason: 'The engine refused the upload', detail: 'HTTP 400: not a project file: <b>bad</b>' }],
    ['an upload answered with an HTML error page', 'PUT /api/vt', { status: 502, text: '<html>Bad Gateway</html>' }, ['NOT_INSTALLED'],
      { reason: 'The engine refused the upload', detail: 'HTTP 502' }],
    ['a refused stop', 'PUT /api/uninstall/master', { status: 500, text: 'stop failed\nmore' }, ['RUNNING'],
      { reason: 'The engine refused to stop the service', detail: 'HTTP 500: stop failed', serviceStopped: false }],
    ['a refused start after the stop', 'PUT /api/install/master', { status: 500, text: '{"message":"no licence"}' },
      ['RUNNING', 'NOT_INSTALLED'],
      { reason: 'The engine refused to start the service', detail: 'HTTP 500: no licence', serviceStopped: true }],
    ['a service that never comes up', 'GET /none', { status: 200, text: '{}' }, ['NOT_INSTALLED'],
      { reason: 'The service did not start', detail: 'state NOT_INSTALLED after 10 checks', serviceStopped: true }],
  ])('shows the reason for %s', async (_label, request, reply, states, failure) => {
    const engine = new FakeEngine();
    engine.states = states;
    engine.replies.set(request, reply);
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(false);
    expect(run.view.lines.at(-1)!.result).toBe('ERROR');
    expect(run.view.lines.at(-1)!.failure).toMatchObject(failure);
    // A stopped service is offered to be started again, and only then.
    expect(run.view.events.includes('offer start')).toBe(failure.serviceStopped === true);
  });

  it('starts a service left stopped again on request: a new log-in, the start, OK once RUNNING', async () => {
    const engine = new FakeEngine();
    engine.states = ['RUNNING', 'NOT_INSTALLED'];
    engine.replies.set('PUT /api/install/master', { status: 503, text: '{"error":"busy"}' });
    const run = start(engine);
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(false);

    // Still refused: the attempt fails on a line of its own and is offered again.
    const offered = run.view.offered!;
    run.view.offered = undefined;
    let attempt = offered();
    await vi.runAllTimersAsync();
    expect(await attempt).toBe(false);
    expect(run.view.results().slice(3)).toEqual(['Starting service...ERROR']);
    expect(run.view.lines[3]!.failure).toMatchObject({ detail: 'HTTP 503: busy', serviceStopped: true });
    expect(run.view.offered).toBeDefined();

    engine.sent.length = 0;
    engine.replies.delete('PUT /api/install/master');
    engine.states = ['INSTALLING', 'RUNNING'];
    attempt = run.view.offered!();
    await vi.runAllTimersAsync();
    expect(await attempt).toBe(true);
    expect(run.view.results().slice(4)).toEqual(['Starting service...OK']);
    expect(engine.paths()).toEqual([
      'POST /api/auth',
      'PUT /api/install/master',
      'GET /api/status/master',
      'GET /api/status/master',
    ]);
  });

  it.each([
    ['{"error":"not a project file"}', 'not a project file'],
    ['{"message":"busy"}', 'busy'],
    ['{"status":1}', ''],
    ['plain words\nsecond line', 'plain words'],
    ['<!doctype html><h1>502</h1>', ''],
    ['', ''],
    [JSON.stringify({ error: 'x'.repeat(300) }), 'x'.repeat(200) + '…'],
  ])('reads the engine message of %j as %j', (text, message) => {
    expect(engineMessage(text)).toBe(message);
  });

  it('does nothing when the project was not saved', async () => {
    const engine = new FakeEngine();
    const run = start(engine, { saved: false });
    await vi.runAllTimersAsync();
    expect(await run.done).toBe(false);
    expect(run.view.events).toEqual([]);
    expect(engine.sent).toEqual([]);
  });
});

describe('check connection', () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it.each<[string, Reply, boolean]>([
    ['a token', { status: 200, text: '{"token":"T"}' }, true],
    ['no token', { status: 200, text: '{}' }, false],
    ['an error status', { status: 401, text: '{"error":"wrong password"}' }, false],
    ['unreadable JSON', { status: 200, text: '{tok' }, false],
    ['no connection', { kind: 'network-error' }, false],
  ])('answers %s with %s, logging failures without the request body', async (_label, reply, expected) => {
    const engine = new FakeEngine();
    engine.replies.set('POST /api/auth', reply);
    const logged: string[] = [];
    const done = checkConnection('http://h:1', PASSWORD, { makeXhr: engine.makeXhr, logError: (m) => logged.push(m) });
    await vi.runAllTimersAsync();
    expect(await done).toBe(expected);
    expect(logged).toHaveLength(expected ? 0 : 1);
    expect(logged.join('')).not.toContain(PASSWORD);
  });
});
