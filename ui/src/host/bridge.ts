// Page side of the bridge: calls into the host and the event path back.
//
// Small calls travel through the web view's script message handler "vantor", whose reply is the
// answer's JSON text. Commands that carry whole project documents, and operations that answer
// bytes, travel through the application's own bulk endpoint (a POST whose body holds the
// arguments), so that the host reads, parses and answers them off its UI thread.

import type { AnswerOf, HostCommandName, InvokeArgs } from './commands';

export type { JsonValue } from './json';

export interface HostEvent<T = unknown> {
  event: string;
  payload: T;
}

type Handler = (event: HostEvent<never>) => void;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

interface HostWindow {
  webkit?: { messageHandlers?: Record<string, MessageHandler | undefined> };
  __vantorHost?: { deliver(batch: Array<[string, unknown]>): void };
  __vantorTest?: { invoke: typeof call; invokeBulk: typeof invokeBulk; listen: typeof listen };
}

const BULK_COMMANDS: ReadonlySet<string> = new Set<HostCommandName>([
  'open_vt',
  'save_vt',
  'read_project_file',
  'write_recovery',
  'read_recovery',
  'put_recovery_part',
]);
const BULK_ENDPOINT = '/__bulk/';

const listeners = new Map<string, Set<Handler>>();

function handler(): MessageHandler {
  const h = (window as unknown as HostWindow).webkit?.messageHandlers?.vantor;
  if (!h) throw new Error('host bridge is not available');
  return h;
}

function errorText(e: unknown): string {
  if (typeof e === 'string') return e;
  if (e instanceof Error) return e.message;
  return String(e);
}

// The largest string argument travels as raw bytes after one line of JSON with the others. A string
// answer comes back as plain text and bytes as an ArrayBuffer: neither side parses or escapes a
// whole project document or file as JSON.
/** Calls a host command or plug-in operation through the bulk endpoint; bytes answer an ArrayBuffer. */
export async function invokeBulk<T>(name: string, args: object = {}): Promise<T> {
  const rest: Record<string, unknown> = { ...args };
  let bulkKey: string | null = null;
  for (const [key, value] of Object.entries(rest)) {
    if (value instanceof Uint8Array) {
      bulkKey = key;
      break;
    }
    if (typeof value !== 'string') continue;
    if (bulkKey === null || value.length > (rest[bulkKey] as string).length) bulkKey = key;
  }
  let body: string | Uint8Array;
  const bytes = bulkKey === null ? undefined : rest[bulkKey];
  if (bulkKey === null) {
    body = JSON.stringify({ args: rest });
  } else if (bytes instanceof Uint8Array) {
    // Bytes (a picture) go as they are behind the head line, never as text.
    delete rest[bulkKey];
    const head = new TextEncoder().encode(JSON.stringify({ args: rest, bulkKey }) + '\n');
    body = new Uint8Array(head.length + bytes.length);
    body.set(head);
    body.set(bytes, head.length);
  } else {
    const bulk = rest[bulkKey] as string;
    delete rest[bulkKey];
    // A string body, not a Blob: a Blob body posted to the application's scheme crashes the web
    // process (WebKitGTK 2.50). A byte body costs the page thread about as much as a string one.
    body = JSON.stringify({ args: rest, bulkKey }) + '\n' + bulk;
  }
  const response = await fetch(BULK_ENDPOINT + encodeURIComponent(name), {
    method: 'POST',
    headers: { 'Content-Type': 'application/octet-stream' },
    body: body as BodyInit,
  });
  if (!response.ok) throw await response.text();
  // The media type says how the answer reads: bytes, text as it is, or JSON.
  const type = response.headers.get('Content-Type') ?? '';
  if (type.startsWith('application/octet-stream')) return (await response.arrayBuffer()) as T;
  const text = await response.text();
  return (type.startsWith('text/plain') ? text : JSON.parse(text)) as T;
}

// Any command by name, unchecked: the door the end-to-end tests use for the test plug-in.
async function call<T = unknown>(name: string, args: object = {}): Promise<T> {
  if (BULK_COMMANDS.has(name)) return invokeBulk<T>(name, args);
  let reply: unknown;
  try {
    reply = await handler().postMessage({ kind: 'invoke', name, args: JSON.stringify(args) });
  } catch (e) {
    throw errorText(e);
  }
  return JSON.parse(reply as string) as T;
}

/**
 * Calls a host command or plug-in operation (`commands.ts` gives each one's arguments and
 * answer); rejects with the host's error string.
 */
export function invoke<N extends HostCommandName>(name: N, ...args: InvokeArgs<N>): Promise<AnswerOf<N>> {
  return call<AnswerOf<N>>(name, args[0] ?? {});
}

/** Subscribes to a host event; returns the function that unsubscribes. */
export function listen<T>(event: string, fn: (event: HostEvent<T>) => void): () => void {
  let set = listeners.get(event);
  if (!set) listeners.set(event, (set = new Set()));
  const entry = fn as Handler;
  set.add(entry);
  return () => {
    listeners.get(event)?.delete(entry);
  };
}

function deliver(batch: Array<[string, unknown]>): void {
  for (const [event, payload] of batch) {
    const set = listeners.get(event);
    if (!set) continue;
    for (const fn of [...set]) {
      try {
        fn({ event, payload } as HostEvent<never>);
      } catch (e) {
        console.error(`listener of "${event}" failed`, e);
      }
    }
  }
}

/** Installs the event entry point and tells the host that queued events may flow. */
export function connectHost(): void {
  const w = window as unknown as HostWindow;
  if (w.__vantorHost) return;
  w.__vantorHost = { deliver };
  if (__VANTOR_TEST_HOOKS__) w.__vantorTest = { invoke: call, invokeBulk, listen };
  const h = w.webkit?.messageHandlers?.vantor;
  if (h) void h.postMessage({ kind: 'ready' }).catch(() => undefined);
}
