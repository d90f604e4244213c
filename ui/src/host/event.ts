// The page's use of the host's event path: events emitted here travel through the host and come
// back to every listener of the page, in order, like the host's own events ("udp").
import { invoke, listen as listenLocally, type HostEvent } from './bridge';

export type UnlistenFn = () => void;

/** Listens to `event` (the host checks the name); the returned function stops listening. */
export async function listen<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const id = await invoke('plugin:event|listen', { event });
  const stop = listenLocally<T>(event, handler);
  return () => {
    stop();
    void invoke('plugin:event|unlisten', { event, id }).catch((e: unknown) => console.error(e));
  };
}

/** Like `listen`, for the next event only. */
export async function once<T>(event: string, handler: (event: HostEvent<T>) => void): Promise<UnlistenFn> {
  const unlisten = await listen<T>(event, (e) => {
    unlisten();
    handler(e);
  });
  return unlisten;
}
