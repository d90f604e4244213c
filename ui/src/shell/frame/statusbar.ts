// The status bar: the coverage figures of the heatmap shown, and the pointer's floor position.

import type { App } from '../app';
import { h, label, suppressContextMenu } from '../dom';
import type { CoverageShares } from '../event-bus';

/** A coordinate to three decimals at most, trailing zeros dropped. */
export function formatCoordinate(value: number): string {
  return String(Number(value.toFixed(3)));
}

/** A share as a percentage with one decimal. */
export function formatShare(share: number): string {
  return `${(100 * share).toFixed(1)} %`;
}

/** "Coverage ≥1 … ≥2 … ≥3 …", hidden while no figures are given. */
function buildCoverageFigures(app: App): HTMLElement {
  const values = [1, 2, 3].map((n) => h('span', { className: 'statusbar-value', id: `statusbar-coverage-${n}` }));
  const figures = h(
    'span',
    { className: 'statusbar-coverage' },
    label('Coverage', 'statusbar-label'),
    ...values.flatMap((value, i) => [h('span', { className: 'statusbar-label' }, `≥${i + 1}`), value]),
  );
  const show = (shares: CoverageShares | undefined): void => {
    figures.hidden = shares === undefined;
    if (!shares) return;
    [shares.atLeast1, shares.atLeast2, shares.atLeast3].forEach((share, i) => (values[i]!.textContent = formatShare(share)));
  };
  show(undefined);
  app.bus.on('HEATMAP_FIGURES', show);
  return figures;
}

export function buildStatusBar(app: App): HTMLElement {
  const x = h('span', { id: 'statusbar-x-value', className: 'statusbar-value' }, '0');
  const y = h('span', { id: 'statusbar-y-value', className: 'statusbar-value' }, '0');
  const bar = h(
    'footer',
    { className: 'statusbar no-select' },
    h('div', { className: 'statusbar-gap' }),
    buildCoverageFigures(app),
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
