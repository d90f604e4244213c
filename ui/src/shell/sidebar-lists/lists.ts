// The drawer's four lists as cards: the project's floors, and the open floor's locators, pictures
// and dimensions. A card brings its item into view and selects it; floor cards open their floor,
// can be dragged into a new order and deleted from their context menu. Names come from project
// files and are put in as text.

import type { Dimension, Floor, Locator, Picture, ProjectDocument } from '../../project/document';
import { floorRecord } from '../../project/floor-record';
import type { HistoryItem } from '../../project/history-items';
import type { App } from '../app';
import { h, icon, label } from '../dom';
import { menuItem } from '../frame/menu';
import { dimensionLengthText, dimensionMidpoint, floorSizeText, moveOnto, pictureMiddle, pointText } from './card-text';

/** What the lists use of the open project's stage. */
export interface SidebarStage {
  readonly vtData: ProjectDocument;
  readonly floor: Floor | undefined;
  openFloorById(id: string): Promise<void>;
  /** Centres the view on a floor point. */
  gotoPosition(x: number, y: number): void;
  /** Selects the element with this id on the floor shown (nothing when it is not there). */
  selectElement(id: string): void;
  /** Removes a floor and its drawing, and shows the first floor left. */
  rmFloor(id: string): Promise<void>;
  /** The address a picture card shows the picture from; none for a picture it cannot show. */
  pictureUrl(picture: Picture): string | undefined;
}

const list = <E>(value: E[] | undefined): E[] => (Array.isArray(value) ? value : []);

function card(kind: string, id: string, ...content: Array<Node | string>): HTMLButtonElement {
  const element = h('button', { className: `element ${kind}`, data: { id } }, ...content);
  element.draggable = true;
  return element;
}

const nameLine = (name: unknown): HTMLElement => h('div', { className: 'name' }, typeof name === 'string' ? name : '');

function count(iconName: 'locators' | 'images' | 'dimensions', n: number): HTMLElement {
  return h('span', { className: 'count' }, icon(iconName), String(n));
}

export class SidebarLists {
  /** The floor card being dragged, while a drag from the floor list is under way. */
  private dragged: string | undefined;

  constructor(
    private readonly app: App,
    private readonly stage: () => SidebarStage | undefined,
  ) {}

  install(): void {
    const drawer = this.app.drawer;
    drawer.setDrawerListRenderer('sidebar-item-floors', (content) => this.floors(content));
    drawer.setDrawerListRenderer('sidebar-item-locators', (content) => this.locators(content));
    drawer.setDrawerListRenderer('sidebar-item-images', (content) => this.pictures(content));
    drawer.setDrawerListRenderer('sidebar-item-dimensions', (content) => this.dimensions(content));
  }

  private floors(content: HTMLElement): void {
    const stage = this.stage();
    if (!stage) return;
    for (const floor of list(stage.vtData.floors)) {
      const element = card(
        'floor-item',
        floor.id,
        nameLine(floor.name),
        h('div', { className: 'size' }, label('Size'), `: ${floorSizeText(floor.width, floor.height)}`),
        h(
          'div',
          { className: 'counts' },
          count('locators', list(floor.locators).length),
          count('images', list(floor.images).length),
          count('dimensions', list(floor.dimensions).length),
        ),
      );
      element.classList.toggle('selected', floor === stage.floor);
      element.addEventListener('click', () => this.openFloor(content, element, floor.id));
      element.addEventListener('contextmenu', (event) => this.floorMenu(event, element, floor.id));
      this.acceptFloorDrops(element, floor.id);
      content.append(element);
    }
  }

  private openFloor(content: HTMLElement, element: HTMLElement, id: string): void {
    const stage = this.stage();
    if (!stage || !stage.vtData.floors.some((f) => f.id === id)) return;
    for (const other of content.querySelectorAll('.floor-item')) other.classList.toggle('selected', other === element);
    void stage.openFloorById(id).then(() => {
      if (stage.floor?.id === id) this.app.bus.emit('SIDEBAR_REFRESH_COUNTERS');
    });
  }

  private floorMenu(event: MouseEvent, element: HTMLElement, id: string): void {
    event.preventDefault();
    const menu = document.createElement('kw-context-menu');
    menu.classList.add('floor-menu');
    menu.style.zIndex = '10000';
    menu.append(menuItem({ key: 'Delete' }));
    document.body.append(menu);
    menu.show(event.clientX, event.clientY, () => this.deleteFloor(element, id));
  }

  /** Removes the floor at once, without asking; the history can bring it back. */
  private deleteFloor(element: HTMLElement, id: string): void {
    const stage = this.stage();
    const floors = stage ? list(stage.vtData.floors) : [];
    const index = floors.findIndex((f) => f.id === id);
    const floor = floors[index];
    if (!stage || !floor) return;
    element.remove();
    const item: HistoryItem = { type: 'rm-floor', id, data: floorRecord(floor, index) };
    const removed = stage.rmFloor(id);
    this.app.history?.push([item]);
    removed.catch((e: unknown) => console.error('removing the floor failed', e));
  }

  private acceptFloorDrops(element: HTMLElement, id: string): void {
    element.addEventListener('dragstart', (event) => {
      this.dragged = id;
      event.dataTransfer?.setData('text/plain', id);
      if (event.dataTransfer) event.dataTransfer.effectAllowed = 'move';
    });
    element.addEventListener('dragend', () => {
      this.dragged = undefined;
    });
    element.addEventListener('dragover', (event) => {
      if (this.dragged === undefined) return;
      event.preventDefault();
      element.classList.add('dragover');
      // Dragged upwards, the floor lands before the card: the line is drawn above it.
      element.classList.toggle('before', this.isAbove(id));
    });
    element.addEventListener('dragleave', () => element.classList.remove('dragover', 'before'));
    element.addEventListener('drop', (event) => {
      element.classList.remove('dragover', 'before');
      const dragged = this.dragged;
      this.dragged = undefined;
      const stage = this.stage();
      if (dragged === undefined || !stage) return;
      event.preventDefault();
      // A new order is an edit like any other: undone, saved, and kept for recovery.
      const floors = stage.vtData.floors;
      const index = floors.findIndex((f) => f.id === dragged);
      if (!moveOnto(floors, dragged, id)) return;
      this.app.history?.push([{ type: 'order-floors', id: dragged, data: { index, to: floors.findIndex((f) => f.id === dragged) } }]);
      this.app.drawer.showList('sidebar-item-floors');
    });
  }

  /** True when the card `target` stands above the card being dragged. */
  private isAbove(target: string): boolean {
    const floors = list(this.stage()?.vtData.floors);
    return floors.findIndex((f) => f.id === target) < floors.findIndex((f) => f.id === this.dragged);
  }

  /** Finds the element of the open floor at click time; a card whose item is gone does nothing. */
  private onShown<E extends { id: string }>(of: (floor: Floor) => E[] | undefined, id: string, go: (stage: SidebarStage, element: E) => void): void {
    const stage = this.stage();
    const element = stage?.floor && list(of(stage.floor)).find((e) => e.id === id);
    if (!stage || !element) return;
    go(stage, element);
    stage.selectElement(id);
  }

  private locators(content: HTMLElement): void {
    for (const locator of list(this.stage()?.floor?.locators)) {
      const mac = typeof locator.mac === 'string' ? locator.mac : '';
      const macLine = h('div', { className: 'mac' }, 'MAC: ', mac === '' ? label('Not set') : mac);
      macLine.classList.toggle('not-set', mac === '');
      const element = card('locator-item', locator.id, nameLine(locator.name), macLine, h('div', { className: 'model' }, String(locator.model ?? '')));
      element.addEventListener('click', () =>
        this.onShown<Locator>((f) => f.locators, locator.id, (stage, l) => stage.gotoPosition(l.position.x, l.position.y)),
      );
      content.append(element);
    }
  }

  private pictures(content: HTMLElement): void {
    const stage = this.stage();
    for (const picture of list(stage?.floor?.images)) {
      const url = stage?.pictureUrl(picture);
      const element = card('image-item', picture.id);
      if (url) element.append(h('img', { attributes: { src: url, alt: '', draggable: 'false' } }));
      element.append(nameLine(picture.name));
      element.addEventListener('click', () =>
        this.onShown<Picture>((f) => f.images, picture.id, (s, p) => {
          const middle = pictureMiddle(p);
          s.gotoPosition(middle.x, middle.y);
        }),
      );
      content.append(element);
    }
  }

  private dimensions(content: HTMLElement): void {
    for (const dimension of list(this.stage()?.floor?.dimensions)) {
      const points = Array.isArray(dimension.points) ? dimension.points : [0, 0, 0, 0];
      const element = card(
        'dimension-item',
        dimension.id,
        h('div', { className: 'name' }, dimensionLengthText(points)),
        h('div', { className: 'points' }, h('div', {}, pointText(points[0], points[1])), h('div', {}, pointText(points[2], points[3]))),
      );
      element.addEventListener('click', () =>
        this.onShown<Dimension>((f) => f.dimensions, dimension.id, (s, d) => {
          const middle = dimensionMidpoint(d.points);
          s.gotoPosition(middle.x, middle.y);
        }),
      );
      content.append(element);
    }
  }
}

export function installSidebarLists(app: App, stage: () => SidebarStage | undefined): void {
  new SidebarLists(app, stage).install();
}
