// The property editors of the title bar's edit area: floor, locator, several locators, picture and
// several pictures. Each fills the area with its fields, records what it shows in `EditState`,
// sets the lock and order actions it offers, and sends every committed value as a
// `TITLEBAR_EDIT_CHANGE`; applying it is the edit handler's job.

import type { KwDropdown } from '../../components/kw-dropdown';
import type { Floor, Locator, Picture } from '../../project/document';
import type { App } from '../app';
import { h, icon } from '../dom';
import type { LocatorChange, PictureChange } from '../event-bus';
import type { TitlebarEditors } from '../frame/edit-area';
import { menuItem, menuPanel } from '../frame/menu';
import { mostFrequent } from '../most-frequent';
import { fieldItem, type FieldLabel } from './fields';
import { FIELD_FORMS, showNumber3, showStored, type FieldForm } from './forms';

export interface PropertyEditorOptions {
  /** The locator models offered in the model dropdown (key and shown name). */
  models: readonly string[];
  /** Selects again what is selected on the stage, so that a lock change reaches the handles. */
  reselect(): void;
}

const F = FIELD_FORMS;

const key = (k: Extract<FieldLabel, { key: unknown }>['key']): FieldLabel => ({ key: k });
const text = (t: string): FieldLabel => ({ text: t });

/** A number field showing `value` to three decimals. */
function numberField(id: string, fieldLabel: FieldLabel, form: FieldForm, value: number | undefined, commit: (v: number) => void) {
  const stored = typeof value === 'number' && Number.isFinite(value) ? value : undefined;
  return fieldItem({ id, label: fieldLabel, type: 'number', form, shown: showNumber3(stored), stored, commit: (v) => commit(Number(v)) });
}

function textField(id: string, fieldLabel: FieldLabel, form: FieldForm, value: unknown, commit: (v: string) => void) {
  const shown = typeof value === 'string' ? value : '';
  return fieldItem({ id, label: fieldLabel, type: 'text', form, shown, stored: shown, commit: (v) => commit(String(v)) });
}

/** The model dropdown: one entry per offered model; the button shows the model (as text). */
function modelDropdown(models: readonly string[], shown: string | undefined, choose: (model: string) => void): HTMLElement {
  const name = h('span', { className: 'model-name' }, shown ?? '');
  const trigger = h('button', { id: 'model', className: 'titlebar-text-button' }, name, icon('chevronDown'));
  const panel = menuPanel();
  for (const model of models) panel.append(menuItem({ data: { id: model } }, h('span', {}, model)));
  const dropdown = document.createElement('kw-dropdown') as KwDropdown;
  dropdown.append(trigger, panel);
  dropdown.addEventListener('select', (event) => {
    const model = models[event.detail];
    if (model === undefined) return;
    name.textContent = model;
    choose(model);
  });
  return h('div', { className: 'titlebar-edit-item' }, dropdown);
}

/** A picture's size as shown: pixels times scale (none before the picture was first drawn). */
const shownSize = (pixels: number | undefined, scale: number | undefined): number | undefined =>
  pixels === undefined ? undefined : pixels * (scale ?? 1);

const joinIds = (list: ReadonlyArray<{ id: string }>): string => list.map((e) => e.id).join('-');

export function propertyEditors(app: App, options: PropertyEditorOptions): TitlebarEditors {
  const { bus, editArea, editState } = app;
  const editing = (editType: typeof editState.editType, editId: string): void => {
    editState.editType = editType;
    editState.editId = editId;
    editArea.setLockAction(undefined);
    editArea.setOrderAction(undefined);
  };
  const locatorChange = (ids: string, change: LocatorChange): void => bus.emit('TITLEBAR_EDIT_CHANGE', 'locators', ids, change);
  const pictureChange = (ids: string, change: PictureChange): void => bus.emit('TITLEBAR_EDIT_CHANGE', 'images', ids, change);

  /** The lock of one or several items: locks all unless all are locked, then unlocks all. */
  const offerLock = (items: ReadonlyArray<{ locked?: boolean }>, send: (locked: boolean) => void): void => {
    const allLocked = (): boolean => items.length > 0 && items.every((e) => e.locked === true);
    editArea.showLockState(allLocked());
    editArea.setLockAction(() => {
      const locked = !allLocked();
      send(locked);
      editArea.showLockState(locked);
      options.reselect();
    });
  };

  return {
    floor(area, floor: Floor | undefined) {
      if (!floor) return;
      editing('floor', floor.id);
      const change = (field: string) => (value: string | number) => bus.emit('TITLEBAR_EDIT_CHANGE', 'floor', { id: floor.id, [field]: value });
      const angles = floor.default_locator_angles ?? { yaw: 0, pitch: 0, roll: 0 };
      const numberItem = (id: string, k: Parameters<typeof key>[0], form: FieldForm, value: unknown) =>
        fieldItem({ id, label: key(k), type: 'number', form, shown: showStored(value), stored: typeof value === 'number' ? value : undefined, commit: change(id) });
      area.append(
        textField('name', key('titlebar-edit-floor-name'), F.name, floor.name, change('name')),
        numberItem('width', 'titlebar-edit-width', F.floorWidth, floor.width),
        numberItem('height', 'titlebar-edit-height', F.floorHeight, floor.height),
        numberItem('defaultLocatorHeight', 'titlebar-edit-default-locator-height', F.defaultHeight, floor.default_locator_height),
        numberItem('defaultLocatorAnglesYaw', 'titlebar-edit-default-locator-angles-yaw', F.decimal, angles.yaw),
        numberItem('defaultLocatorAnglesPitch', 'titlebar-edit-default-locator-angles-pitch', F.decimal, angles.pitch),
        numberItem('defaultLocatorAnglesRoll', 'titlebar-edit-default-locator-angles-roll', F.decimal, angles.roll),
      );
    },

    locator(area, locator: Locator) {
      editing('locator', locator.id);
      const id = locator.id;
      const send = (field: keyof LocatorChange) => (value: string | number) => locatorChange(id, { [field]: value });
      offerLock([locator], (locked) => locatorChange(id, { locked }));
      // A locator read from a file may lack parts; its fields then start empty.
      const position: Partial<Locator['position']> = locator.position ?? {};
      const angles: Partial<Locator['angles']> = locator.angles ?? {};
      area.append(
        textField('name', key('titlebar-edit-locator-name'), F.name, locator.name, send('name')),
        modelDropdown(options.models, locator.model, (model) => locatorChange(id, { model })),
        textField('mac', key('MAC'), F.mac, locator.mac, send('mac')),
        numberField('x', text('X'), F.position, position.x, send('x')),
        numberField('y', text('Y'), F.position, position.y, send('y')),
        numberField('z', text('Z'), F.height, position.z, send('z')),
        numberField('yaw', key('titlebar-edit-yaw'), F.signed, angles.yaw, send('yaw')),
        numberField('pitch', key('titlebar-edit-pitch'), F.signed, angles.pitch, send('pitch')),
        numberField('roll', key('titlebar-edit-roll'), F.signed, angles.roll, send('roll')),
      );
    },

    locators(area, locators: Locator[]) {
      const ids = joinIds(locators);
      editing('locators', ids);
      const send = (field: keyof LocatorChange) => (value: string | number) => locatorChange(ids, { [field]: value });
      offerLock(locators, (locked) => locatorChange(ids, { locked }));
      const z = mostFrequent(locators.map((l) => l.position?.z));
      const angles: Partial<Locator['angles']> =
        mostFrequent(
          locators.map((l) => l.angles ?? {}),
          (a: Partial<Locator['angles']>) => `${a.yaw} ${a.pitch} ${a.roll}`,
        ) ?? {};
      area.append(
        modelDropdown(options.models, mostFrequent(locators.map((l) => l.model)), (model) => locatorChange(ids, { model })),
        numberField('z', text('Z'), F.sharedHeight, z, send('z')),
        numberField('yaw', key('titlebar-edit-yaw'), F.unsigned, angles.yaw, send('yaw')),
        numberField('pitch', key('titlebar-edit-pitch'), F.unsigned, angles.pitch, send('pitch')),
        numberField('roll', key('titlebar-edit-roll'), F.unsigned, angles.roll, send('roll')),
      );
    },

    image(area, picture: Picture) {
      editing('image', picture.id);
      const id = picture.id;
      const send = (field: keyof PictureChange) => (value: string | number) => pictureChange(id, { [field]: value });
      offerLock([picture], (locked) => pictureChange(id, { locked }));
      editArea.setOrderAction((direction) => bus.emit('TITLEBAR_EDIT_CHANGE', 'order-images', id, { direction }));
      area.append(
        textField('name', key('titlebar-edit-image-name'), F.text, picture.name, send('name')),
        numberField('x', text('X'), F.position, picture.x, send('x')),
        numberField('y', text('Y'), F.position, picture.y, send('y')),
        numberField('width', key('Width'), F.signed, shownSize(picture.width, picture.scaleX), send('width')),
        numberField('height', key('Height'), F.signed, shownSize(picture.height, picture.scaleY), send('height')),
        numberField('rotation', key('Rotation'), F.signed, picture.rotation ?? 0, send('rotation')),
      );
    },

    images(_area, pictures: Picture[]) {
      const ids = joinIds(pictures);
      editing('images', ids);
      offerLock(pictures, (locked) => pictureChange(ids, { locked }));
    },
  };
}

/** Puts the property editors into the application's edit area. */
export function installPropertyEditors(app: App, options: PropertyEditorOptions): void {
  app.editArea.setTitlebarEditors(propertyEditors(app, options));
}
