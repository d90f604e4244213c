// The status bar: the pointer's floor position.

import type { App } from '../app';
import { h, suppressContextMenu } from '../dom';

/** A coordinate to three decimals at most, trailing zeros dropped. */
export function formatCoordinate(value: number): string {
  return String(Number(value.toFixed(3)));
}

export function buildStatusBar(app: App): HTMLElement {
  const x = h('span', { id: 'statusbar-x-value', className: 'statusbar-value' }, '0');
  const y = h('span', { id: 'statusbar-y-value', className: 'statusbar-value' }, '0');
  const bar = h(
    'footer',
    { className: 'statusbar no-select' },
    h('div', { className: 'statusbar-gap' }),
    h('span', { className: 'statusbar-label' }, 'X:'),
    x,
    h('span', { className: 'statusbar-label' }, 'Y:'),
    y,
  );
  suppressContextMenu(bar);
  app.bus.on('STAGE_CHANGE_MOUSE_POSITION', (position) => {
    x.textContent = formatCoordinate(position.x);
    y.textContent = formatCoordinate(position.y);
  });
  app.root.append(bar);
  app.own(() => bar.remove());
  return bar;
}
