import { describe, expect, it, vi } from 'vitest';
import { EventBus } from '../../src/shell/event-bus';

type Events = { PING: [n: number, s: string]; PONG: [] };

describe('EventBus', () => {
  it('calls every listener of the name synchronously, in registration order, with the arguments', () => {
    const bus = new EventBus<Events>();
    const seen: string[] = [];
    bus.on('PING', (n, s) => seen.push(`a${n}${s}`));
    bus.on('PONG', () => seen.push('pong'));
    bus.on('PING', (n, s) => seen.push(`b${n}${s}`));
    bus.emit('PING', 1, 'x');
    seen.push('after');
    expect(seen).toEqual(['a1x', 'b1x', 'after']);
  });

  it('lets a listener emit, and delivers a listener added during an emit from the next emit on', () => {
    const bus = new EventBus<Events>();
    const seen: string[] = [];
    bus.on('PING', () => {
      seen.push('ping');
      bus.on('PING', () => seen.push('late'));
      bus.emit('PONG');
    });
    bus.on('PONG', () => seen.push('pong'));
    bus.emit('PING', 0, '');
    expect(seen).toEqual(['ping', 'pong']);
    bus.emit('PING', 0, '');
    expect(seen.slice(2)).toEqual(['ping', 'pong', 'late']);
  });
});

describe('EventBus failures', () => {
  it('reports a listener that throws and still calls the ones after it, on every emit', () => {
    const bus = new EventBus<Events>();
    const reported = vi.spyOn(console, 'error').mockImplementation(() => undefined);
    const seen: number[] = [];
    bus.on('PING', () => {
      throw new Error('broken page');
    });
    bus.on('PING', (n) => seen.push(n));
    bus.emit('PING', 1, '');
    bus.emit('PING', 2, '');
    expect(seen).toEqual([1, 2]);
    expect(reported).toHaveBeenCalledTimes(2);
    reported.mockRestore();
  });
});

describe('EventBus unsubscription', () => {
  it('takes off exactly the listener that on() added, at once, even during an emit', () => {
    const bus = new EventBus<Events>();
    const seen: string[] = [];
    const twice = () => seen.push('twice');
    const offFirst = bus.on('PONG', twice);
    bus.on('PONG', twice);
    let offLast = (): void => undefined;
    bus.on('PONG', () => {
      seen.push('remover');
      offLast();
    });
    offLast = bus.on('PONG', () => seen.push('removed'));
    offFirst();
    offFirst();
    bus.emit('PONG');
    expect(seen).toEqual(['twice', 'remover']);
    bus.clear();
    bus.emit('PONG');
    expect(seen).toHaveLength(2);
  });
});
