// The status bar: the pointer's floor position.

import { h, suppressContextMenu } from '../dom';
import { bus } from '../event-bus';

/** A coordinate to three decimals at most, trailing zeros dropped. */
export function formatCoordinate(value: number): string {
  return String(Number(value.toFixed(3)));
}

export function buildStatusBar(): HTMLElement {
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
  bus.on('STAGE_CHANGE_MOUSE_POSITION', (position) => {
    x.textContent = formatCoordinate(position.x);
    y.textContent = formatCoordinate(position.y);
  });
  document.body.append(bar);
  return bar;
}
