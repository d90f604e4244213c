// The status bar: the Devices page's plan binding and dropped datagrams, the coverage figures of
// the heatmap shown, and the pointer's floor position.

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

/** The Devices page's plan binding: rows bound, rows not in the plan, planned MACs not seen. */
function buildBindingCounts(app: App): HTMLElement {
  const keys = ['Bound to plan', 'Not in plan', 'Planned, not seen'] as const;
  const values = keys.map((_, i) => h('span', { className: 'statusbar-value', id: `statusbar-binding-${i + 1}` }));
  const counts = h(
    'span',
    { className: 'statusbar-binding' },
    ...keys.flatMap((key, i) => [label(key, 'statusbar-label'), values[i]!]),
  );
  counts.hidden = true;
  app.bus.on('DEVICES_PLAN_COUNTS', (figures) => {
    counts.hidden = figures === undefined;
    if (!figures) return;
    [figures.bound, figures.notInPlan, figures.unseen].forEach((n, i) => (values[i]!.textContent = String(n)));
  });
  return counts;
}

/** On the Devices page, once the host has dropped datagrams: how many since it started. */
function buildDroppedCount(app: App): HTMLElement {
  const value = h('span', { className: 'statusbar-value', id: 'statusbar-dropped' });
  const figure = h('span', { className: 'statusbar-dropped' }, label('Datagrams dropped', 'statusbar-label'), value);
  let devices = false;
  let count = 0;
  const show = (): void => {
    figure.hidden = !devices || count === 0;
    value.textContent = String(count);
  };
  show();
  app.bus.on('SIDEBAR_SELECT', (id) => {
    devices = id === 'sidebar-item-devices';
    show();
  });
  app.bus.on('DEVICES_DROPPED', (total) => {
    count = total;
    show();
  });
  return figure;
}

/** How long a notice stays in the status bar. */
export const NOTICE_MS = 20000;

/** The latest notice, shown for `NOTICE_MS` or until the next one. */
function buildNotice(app: App): HTMLElement {
  const notice = h('span', { id: 'statusbar-notice', className: 'statusbar-notice' });
  let timer: ReturnType<typeof setTimeout> | undefined;
  app.bus.on('STATUS_NOTICE', (key) => {
    clearTimeout(timer);
    notice.replaceChildren(...(key ? [label(key)] : []));
    if (key) timer = setTimeout(() => notice.replaceChildren(), NOTICE_MS);
  });
  app.own(() => clearTimeout(timer));
  return notice;
}

export function buildStatusBar(app: App): HTMLElement {
  const x = h('span', { id: 'statusbar-x-value', className: 'statusbar-value' }, '0');
  const y = h('span', { id: 'statusbar-y-value', className: 'statusbar-value' }, '0');
  const bar = h(
    'footer',
    { className: 'statusbar no-select' },
    buildNotice(app),
    h('div', { className: 'statusbar-gap' }),
    buildDroppedCount(app),
    buildBindingCounts(app),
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
