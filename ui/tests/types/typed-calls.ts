// Type tests, checked by `npm run typecheck` and never run: each `@ts-expect-error` line must fail
// to compile (an unused directive is itself an error), and the lines without one must compile.

import type { KwCheckbox } from '../../src/components/kw-checkbox';
import type { KwDropdown } from '../../src/components/kw-dropdown';
import type { KwEditable } from '../../src/components/kw-editable';
import type { KwToggle } from '../../src/components/kw-toggle';
import { invoke } from '../../src/host/bridge';
import { KwI18n } from '../../src/i18n/kw-i18n';
import { t } from '../../src/i18n/localisation';
import type { App } from '../../src/shell/app';
import { label } from '../../src/shell/dom';

export async function messageKeys(): Promise<string[]> {
  return [
    t('titlebar-save-as'),
    t('Failed to open project'), // written to show as itself: no entry, still a key
    KwI18n.t('Configured and restarting'),
    // @ts-expect-error a key that is neither in the dictionary nor written without an entry
    t('no-such-key'),
    // @ts-expect-error a misspelt key
    KwI18n.t('titlebar-save-ass'),
    // @ts-expect-error labels take keys only
    label('Sav').textContent ?? '',
  ];
}

export async function hostCalls(): Promise<void> {
  const text: string = await invoke('open_vt', { path: '/x.vt' });
  await invoke('save_vt', { path: '/x.vt', data: text });
  await invoke('get_http_info');
  const port: number = (await invoke('get_http_info')).port;
  void port;
  // @ts-expect-error a wrong argument name
  await invoke('open_vt', { pth: '/x.vt' });
  // @ts-expect-error a missing argument
  await invoke('save_vt', { path: '/x.vt' });
  // @ts-expect-error a wrong argument type
  await invoke('send_udp', { addr: '10.0.0.1:8880', data: 'AT' });
  // @ts-expect-error the arguments of a command that needs some
  await invoke('broadcast_udp');
  // @ts-expect-error a command the host does not have
  await invoke('open_file', { path: '/x.vt' });
  // @ts-expect-error the answer used as what it is not
  const wrong: number = await invoke('open_vt', { path: '/x.vt' });
  void wrong;
}

export function busEvents(app: App): void {
  const off = app.bus.on('STAGE_CHANGE_ZOOM', (zoom) => void zoom.toFixed(0));
  off();
  app.bus.emit('SIDEBAR_SELECT', 'sidebar-item-deploy');
  // @ts-expect-error an event the bus does not have
  app.bus.emit('SIDEBAR_CHOOSE', 'sidebar-item-deploy');
  // @ts-expect-error an argument of the wrong kind
  app.bus.emit('SIDEBAR_SELECT', 'sidebar-item-settings');
}

export function componentEvents(box: KwCheckbox, toggle: KwToggle, field: KwEditable, menu: KwDropdown): void {
  box.addEventListener('change', (event) => {
    const on: boolean = event.detail;
    void on;
  });
  toggle.addEventListener('change', (event) => void event.detail.valueOf());
  field.addEventListener('change', (event) => {
    const value: string | number = event.detail;
    void value;
  });
  menu.addEventListener('select', (event) => void event.detail.toFixed(0));
  box.addEventListener('click', (event) => void event.clientX);
  box.addEventListener('change', (event) => {
    // @ts-expect-error a check box's change carries its state, not text
    const text: string = event.detail;
    void text;
  });
  document.createElement('input').addEventListener('change', (event) => {
    // @ts-expect-error a native change carries no detail
    void event.detail;
  });
}
