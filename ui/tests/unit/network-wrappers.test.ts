// The UDP and file-server wrappers against a fake host behind the real bridge: what they send,
// what the page hears, and a failed command rejecting the caller's promise.
import { afterEach, beforeEach, describe, expect, it } from 'vitest';
import { connectHost } from '../../src/host/bridge';
import { broadcastUdp, listenUdp, sendUdp } from '../../src/host/udp';
import type { Payload } from '../../src/host/udp';
import { addFile, getHttpInfo } from '../../src/host/file-server';

interface Call {
  name: string;
  args: Record<string, unknown>;
}

interface FakeWindow {
  webkit: { messageHandlers: { vantor: { postMessage(message: unknown): Promise<unknown> } } };
  __vantorHost?: { deliver(batch: Array<[string, unknown]>): void };
}

let calls: Call[] = [];
let answers: Record<string, { value?: unknown; error?: string }> = {};
const global = globalThis as unknown as { window?: FakeWindow };

beforeEach(() => {
  calls = [];
  answers = {};
  global.window = {
    webkit: {
      messageHandlers: {
        vantor: {
          async postMessage(message: unknown) {
            const m = message as { kind: string; name: string; args: string };
            if (m.kind !== 'invoke') return null;
            calls.push({ name: m.name, args: JSON.parse(m.args) as Record<string, unknown> });
            const answer = answers[m.name] ?? { value: null };
            // The shell rejects a failed command with an Error whose message is the host's text.
            if (answer.error !== undefined) throw new Error(answer.error);
            return JSON.stringify(answer.value);
          },
        },
      },
    },
  };
  connectHost();
});

afterEach(() => {
  delete global.window;
});

function deliver(batch: Array<[string, unknown]>): void {
  global.window!.__vantorHost!.deliver(batch);
}

describe('UDP wrappers', () => {
  it('send a plain array of byte values to one address', async () => {
    await expect(sendUdp('192.168.1.37:8880', new Uint8Array([65, 84, 43, 0, 255]))).resolves.toBeUndefined();
    expect(calls).toEqual([{ name: 'send_udp', args: { addr: '192.168.1.37:8880', data: [65, 84, 43, 0, 255] } }]);
  });

  it('broadcast the bytes alone', async () => {
    await broadcastUdp([1, 2, 3]);
    expect(calls).toEqual([{ name: 'broadcast_udp', args: { data: [1, 2, 3] } }]);
  });

  it.each([
    ['send_udp', () => sendUdp('192.168.1.50', new Uint8Array([1])), 'Error sending udp data'],
    ['send_udp', () => sendUdp('10.0.0.1:8880', new Uint8Array([1])), 'UDP socket not bound'],
    ['broadcast_udp', () => broadcastUdp(new Uint8Array([1])), 'UDP socket not bound'],
  ])('reject the caller with the host error of %s', async (name, call, error) => {
    answers[name] = { error };
    await expect(call()).rejects.toBe(error);
  });

  it('deliver every datagram to every listener, in order, until unsubscribed', () => {
    const first: Payload[] = [];
    const second: string[] = [];
    const stopFirst = listenUdp((event) => first.push(event.payload));
    const stopSecond = listenUdp((event) => second.push(event.payload.addr));
    deliver([
      ['udp', { addr: '10.0.0.2:8880', data: [43, 79, 75] }],
      ['other', { ignored: true }],
      ['udp', { addr: '10.0.0.3:8880', data: [] }],
    ]);
    stopFirst();
    deliver([['udp', { addr: '10.0.0.4:8880', data: [1] }]]);
    stopSecond();
    expect(first).toEqual([
      { addr: '10.0.0.2:8880', data: [43, 79, 75] },
      { addr: '10.0.0.3:8880', data: [] },
    ]);
    expect(second).toEqual(['10.0.0.2:8880', '10.0.0.3:8880', '10.0.0.4:8880']);
  });
});

describe('file server wrappers', () => {
  it('register a file by name and path, answering its size and digest', async () => {
    answers.add_file = { value: { size: 3, sha256: 'ab'.repeat(32) } };
    await expect(addFile('0123456789abcdef01234567.bin', '/tmp/fw.bin')).resolves.toEqual({ size: 3, sha256: 'ab'.repeat(32) });
    expect(calls).toEqual([
      { name: 'add_file', args: { filename: '0123456789abcdef01234567.bin', path: '/tmp/fw.bin' } },
    ]);
  });

  it('reject a file that cannot be read', async () => {
    answers.add_file = { error: 'Error reading file' };
    await expect(addFile('a.bin', '/nope')).rejects.toBe('Error reading file');
  });

  it('answer the port and addresses as numbers', async () => {
    answers.get_http_info = { value: { port: 53124, local_addrs: [{ ip: 3232235799, subnet_mask: 4294967040 }] } };
    await expect(getHttpInfo()).resolves.toEqual({
      port: 53124,
      local_addrs: [{ ip: 3232235799, subnet_mask: 4294967040 }],
    });
    expect(calls).toEqual([{ name: 'get_http_info', args: {} }]);
  });
});
