// The axes buttons: go to the end of the x axis, of the y axis, or centre the origin.

import type { App } from '../app';
import { h } from '../dom';

export function buildAxesButtons(app: App): HTMLElement {
  const axes = h(
    'div',
    { className: 'axes no-select' },
    h('button', { id: 'axes-x-axis', className: 'axis x-axis' }, h('span', { className: 'axis-disc' }, 'X')),
    h('button', { id: 'axes-y-axis', className: 'axis y-axis' }, h('span', { className: 'axis-disc' }, 'Y')),
    h('button', { id: 'axes-origin', className: 'axes-origin' }),
  );
  app.root.append(axes);
  app.own(() => axes.remove());
  return axes;
}
