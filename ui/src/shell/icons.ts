// The frame's icons: the program's own SVG drawings on a 24 × 24 grid, drawn in the current
// text colour unless they carry colours of their own.

function icon(body: string, filled = false): string {
  const paint = filled
    ? 'fill="currentColor"'
    : 'fill="none" stroke="currentColor" stroke-width="1.8" stroke-linecap="round" stroke-linejoin="round"';
  return `<svg class="icon" viewBox="0 0 24 24" xmlns="http://www.w3.org/2000/svg" aria-hidden="true" ${paint}>${body}</svg>`;
}

export const ICONS = {
  appMenu: icon(
    '<rect x="4" y="4" width="6.5" height="6.5" rx="1.5"/><rect x="13.5" y="4" width="6.5" height="6.5" rx="1.5"/>' +
      '<rect x="4" y="13.5" width="6.5" height="6.5" rx="1.5"/><rect x="13.5" y="13.5" width="6.5" height="6.5" rx="1.5"/>',
    true,
  ),
  undo: icon('<path d="M9 7L4.5 11.5 9 16"/><path d="M5 11.5h9.5a5 5 0 0 1 0 10H11"/>'),
  redo: icon('<path d="M15 7l4.5 4.5L15 16"/><path d="M19 11.5H9.5a5 5 0 0 0 0 10H13"/>'),
  move: icon(
    '<path d="M12 3v18M3 12h18"/><path d="M9.5 5.5L12 3l2.5 2.5M9.5 18.5L12 21l2.5-2.5"/>' +
      '<path d="M5.5 9.5L3 12l2.5 2.5M18.5 9.5L21 12l-2.5 2.5"/>',
  ),
  select: icon('<rect x="5" y="5" width="14" height="14" rx="1.5"/>'),
  moveTop: icon(
    '<path d="M4 15.5l8 4 8-4"/><path d="M4 11.5l8 4 8-4"/><path d="M12 11.5V3M8.5 6.5L12 3l3.5 3.5"/>',
  ),
  moveUp: icon('<path d="M4 12l8 4 8-4-8-4z"/><path d="M4 16l8 4 8-4"/><path d="M12 6.5V1.5M9.5 4L12 1.5 14.5 4"/>'),
  moveDown: icon('<path d="M4 6l8 4 8-4-8-4z"/><path d="M4 10l8 4 8-4"/><path d="M12 15.5v6M9.5 19L12 21.5 14.5 19"/>'),
  moveBottom: icon(
    '<path d="M4 4.5l8 4 8-4"/><path d="M4 8.5l8 4 8-4"/><path d="M12 12.5V21M8.5 17.5L12 21l3.5-3.5"/>',
  ),
  lockClosed: icon('<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 8 0v3"/>'),
  lockOpen: icon('<rect x="5" y="10.5" width="14" height="10" rx="2"/><path d="M8 10.5V7.5a4 4 0 0 1 7.8-1.2"/>'),
  chevronDown: icon('<path d="M7 10l5 5 5-5"/>'),
  chevronRight: icon('<path d="M10 7l5 5-5 5"/>'),
  chevronLeft: icon('<path d="M14 7l-5 5 5 5"/>'),
  zoomIn: icon('<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L20 20M7.5 10.5h6M10.5 7.5v6"/>'),
  zoomOut: icon('<circle cx="10.5" cy="10.5" r="6.5"/><path d="M15.5 15.5L20 20M7.5 10.5h6"/>'),
  refresh: icon('<path d="M19.5 12a7.5 7.5 0 1 1-2.2-5.3"/><path d="M19.5 4.5v4.5H15"/>'),
  floors: icon('<rect x="3.5" y="3.5" width="17" height="17" rx="1.5"/><path d="M3.5 12H11v8.5M11 3.5V8M15 12h5.5M15 12v3"/>'),
  locators: icon('<circle cx="12" cy="12" r="2.5"/><path d="M7.8 7.8a6 6 0 0 0 0 8.4M16.2 7.8a6 6 0 0 1 0 8.4M5 5a10 10 0 0 0 0 14M19 5a10 10 0 0 1 0 14"/>'),
  images: icon('<rect x="3.5" y="4.5" width="17" height="15" rx="2"/><circle cx="9" cy="9.5" r="1.8"/><path d="M3.5 17l5-5 4 4 3-3 5 5"/>'),
  dimensions: icon('<path d="M3 9.5v5M21 9.5v5M3 12h18"/><path d="M6 9.5L3 12l3 2.5M18 9.5L21 12l-3 2.5"/>'),
  devices: icon(
    '<rect x="6.5" y="6.5" width="11" height="11" rx="1.5"/><rect x="9.5" y="9.5" width="5" height="5"/>' +
      '<path d="M9.5 3v3.5M14.5 3v3.5M9.5 17.5V21M14.5 17.5V21M3 9.5h3.5M3 14.5h3.5M17.5 9.5H21M17.5 14.5H21"/>',
  ),
  deploy: icon(
    '<path d="M12 2.5c3 2.2 4.5 5.5 4.5 9.5l-1.5 4.5H9L7.5 12c0-4 1.5-7.3 4.5-9.5z"/><circle cx="12" cy="9.5" r="1.7"/>' +
      '<path d="M7.5 12.5L5 15.5v3l4-2M16.5 12.5l2.5 3v3l-4-2M10.5 19.5L12 22l1.5-2.5"/>',
  ),
  windowClose: icon('<path d="M7.5 7.5l9 9M16.5 7.5l-9 9"/>'),
  windowMinimize: icon('<path d="M6.5 12h11"/>'),
  // Two triangles pointing away from each other, turned to run across the button.
  windowMaximize: icon('<path d="M6 9v9h9zM18 15V6H9z"/>', true),
  windowDirty: icon('<circle cx="12" cy="12" r="5"/>', true),
} as const;

export type IconName = keyof typeof ICONS;
