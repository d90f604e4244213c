// The deployment page: floor cards on the left (counters and 3-D placement), and on the right
// the engine's address and password, 3-D mode with its model, the GIS anchor, and Deploy. Every
// setting lives in the project document and is written with a save; each change first makes sure
// the project is saved. Texts from the document or the engine enter the page as text only.

import { showMessageDialog } from '../components/dialogs';
import { fileToDataUrl } from '../project/file-to-data-url';
import { formatByteSize } from '../project/format-byte-size';
import type { Floor, ProjectDocument } from '../project/document';
import type { MessageKey } from '../i18n/message-keys';
import { h, label } from '../shell/dom';
import { placePage } from '../shell/frame/pages';
import { checkConnection, deploy, type DeploymentView, type Failure, type StatusLine, type StepKey } from './deployment';
import type { XhrFactory } from './engine-client';
import { ANGLE, LATITUDE, LONGITUDE, UNBOUNDED, passesNumberCheck, type NumberRange } from './number-check';

export const FEEDBACK_MS = 3000;

/** What the page needs of the open project and the host. */
export interface DeployContext {
  /** The open project's document, if any. */
  document(): ProjectDocument | undefined;
  /** Saves when the project needs it first; false when it is not saved (cancelled or failed). */
  ensureSaved(): Promise<boolean>;
  /** Saves the document; true when saved. */
  save(): Promise<boolean>;
  /** Reads the saved project file as stored, bound to the project's file as it is now. */
  savedFileReader(): (() => Promise<Uint8Array<ArrayBuffer>>) | undefined;
  /** Lets the user pick a .glb file; its bytes, or null when cancelled. */
  pickModel(): Promise<Uint8Array<ArrayBuffer> | null>;
  makeXhr?: XhrFactory;
}

type Input = HTMLInputElement;

function numberInput(id: string, range: NumberRange, placeholder?: string): Input {
  const input = h('input', { id, className: 'form-control', attributes: { type: 'text', inputmode: 'decimal' } });
  if (placeholder) input.placeholder = placeholder;
  input.dataset['min'] = String(range.min);
  input.dataset['max'] = String(range.max);
  input.addEventListener('input', () => markNumber(input, range));
  return input;
}

/** Marks an input by the number check; true when it passes. */
function markNumber(input: Input, range: NumberRange): boolean {
  const ok = passesNumberCheck(input.value, range);
  input.classList.toggle('is-invalid', !ok);
  return ok;
}

function button(id: string, key: MessageKey, className = 'btn'): HTMLButtonElement {
  return h('button', { id, className }, label(key));
}

function setLabel(button: HTMLButtonElement, key: MessageKey): void {
  button.querySelector('kw-i18n')?.setAttribute('key', key);
}

/** Disables the button and shows `key` with `className` for three seconds, then restores it. */
function feedback(button: HTMLButtonElement, key: MessageKey, className: string, restoreKey: MessageKey): void {
  button.disabled = true;
  button.classList.add(className);
  setLabel(button, key);
  setTimeout(() => {
    button.classList.remove(className);
    setLabel(button, restoreKey);
    button.disabled = false;
  }, FEEDBACK_MS);
}

/** The failure's reason in the page's language, the engine's detail as text, and whether the service is stopped. */
function reasonOf(failure: Failure): HTMLElement {
  const reason = h('div', { className: 'reason' }, label(failure.reason));
  if (failure.detail) reason.append(` (${failure.detail})`);
  if (failure.serviceStopped) reason.append(' ', label('The service is stopped.'));
  return reason;
}

function show(element: HTMLElement, shown: boolean): void {
  element.hidden = !shown;
}

export class DeployPage {
  readonly element: HTMLDivElement;
  private readonly floors = h('div', { className: 'deploy-column', id: 'allFloorsContainer' });
  private readonly url = h('input', { id: 'tqsUrl', className: 'form-control', attributes: { type: 'text' } });
  private readonly password = h('input', {
    id: 'password',
    className: 'form-control',
    attributes: { type: 'password', autocomplete: 'off', spellcheck: 'false' },
  });
  private readonly checkBtn = button('checkBtn', 'Check Connection');
  private readonly saveBtn = button('saveBtn', 'Save Settings');
  private readonly glbSize = h('span', { id: 'glbSize', className: 'deploy-size' });
  private readonly modeToggle = h('kw-toggle', { id: 'modeToggle', attributes: { noaction: 'true' } });
  private readonly glbContent = h(
    'div',
    { id: 'glbContent', className: 'deploy-row' },
    button('uploadGlb', 'Upload GLB'),
    button('removeGlb', 'Remove GLB'),
  );
  private readonly gisToggle = h('kw-toggle', { id: 'gisToggle', attributes: { noaction: 'true' } });
  private readonly gisLng = numberInput('gisLng', LONGITUDE, 'e.g. 123.456789');
  private readonly gisLat = numberInput('gisLat', LATITUDE, 'e.g. 24.456789');
  private readonly gisAngle = numberInput('gisAngle', ANGLE, 'e.g. 45');
  private readonly saveGisBtn = button('saveGisBtn', 'Save GIS settings');
  private readonly gisRows: HTMLDivElement[];
  private readonly deployStatus = h('div', { id: 'deployStatus', className: 'deploy-status' });
  private readonly deployBtn = button('deployBtn', 'sidebar-item-deploy', 'btn btn-primary');
  private readonly startServiceBtn = button('startServiceBtn', 'Start service');
  /** What the start button runs: another attempt to start the service a deployment left stopped. */
  private startAttempt: (() => Promise<boolean>) | undefined;
  /** From the press to the end, the save first included: one deployment at a time. */
  private deploying = false;

  constructor(private readonly context: DeployContext) {
    this.url.placeholder = 'http://127.0.0.1:8880';
    this.gisRows = [
      h(
        'div',
        { id: 'gisContent', className: 'deploy-row' },
        this.field('Longitude', this.gisLng),
        this.field('Latitude', this.gisLat),
        this.field('Angle', this.gisAngle),
      ),
      h('div', { id: 'gisContent', className: 'deploy-row' }, this.saveGisBtn),
    ];
    for (const row of this.gisRows) show(row, false);
    show(this.glbContent, false);
    show(this.glbSize, false);

    const right = h(
      'div',
      { className: 'deploy-column' },
      h(
        'div',
        { className: 'deploy-card' },
        h('h3', {}, label('TQS Service Address')),
        h('label', {}, 'URL:', this.url),
        h('label', {}, label('Password'), ':', this.password),
        h('div', { className: 'deploy-row' }, this.checkBtn, this.saveBtn),
      ),
      h(
        'div',
        { className: 'deploy-card' },
        h('h3', { className: 'deploy-heading' }, label('3D Mode'), this.glbSize, this.modeToggle),
        this.glbContent,
      ),
      h(
        'div',
        { className: 'deploy-card' },
        h('h3', { className: 'deploy-heading' }, label('GIS settings'), this.gisToggle),
        ...this.gisRows,
      ),
      h(
        'div',
        { className: 'deploy-card' },
        this.deployStatus,
        h('div', { className: 'deploy-row' }, this.deployBtn, this.startServiceBtn),
      ),
    );
    show(this.startServiceBtn, false);
    this.element = h('div', { className: 'deploy z-0' }, this.floors, right);

    this.checkBtn.addEventListener('click', () => void this.checkConnection());
    this.saveBtn.addEventListener('click', () => void this.saveService());
    this.modeToggle.addEventListener('click', () => void this.toggle3d());
    this.glbContent.querySelector('#uploadGlb')!.addEventListener('click', () => void this.uploadModel());
    this.glbContent.querySelector('#removeGlb')!.addEventListener('click', () => void this.removeModel());
    this.gisToggle.addEventListener('click', () => void this.toggleGis());
    this.saveGisBtn.addEventListener('click', () => void this.saveGis());
    this.deployBtn.addEventListener('click', () => void this.deploy());
    this.startServiceBtn.addEventListener('click', () => void this.startServiceAgain());
  }

  private field(key: MessageKey, input: Input): HTMLLabelElement {
    return h('label', {}, label(key), input);
  }

  /** Brings the page to front: fills the right column and rebuilds the floor cards. */
  show(): void {
    placePage(this.element, true);
    this.fill();
    this.rebuildFloors();
  }

  hide(): void {
    placePage(this.element, false);
  }

  private fill(): void {
    const doc = this.context.document();
    this.url.value = doc?.tqsServer?.url ?? '';
    this.password.value = doc?.tqsServer?.password ?? '';
    const on3d = doc?.enable3d === true;
    this.modeToggle.setAttribute('checked', String(on3d));
    this.showModel(on3d ? (doc?.glb?.size ?? '') : '', on3d);
    const gis = doc?.gis;
    this.gisToggle.setAttribute('checked', String(gis !== undefined));
    this.gisLng.value = gis?.lng ?? '';
    this.gisLat.value = gis?.lat ?? '';
    this.gisAngle.value = gis?.angle ?? '';
    for (const input of [this.gisLng, this.gisLat, this.gisAngle]) input.classList.remove('is-invalid');
    for (const row of this.gisRows) show(row, gis !== undefined);
  }

  private showModel(size: string, shown: boolean): void {
    this.glbSize.textContent = size;
    show(this.glbSize, shown);
    show(this.glbContent, shown);
  }

  private rebuildFloors(): void {
    const doc = this.context.document();
    this.floors.replaceChildren();
    if (!doc) return;
    const placements = (doc.floor3d ??= {});
    for (const floor of doc.floors) {
      placements[floor.id] ??= { x: 0, y: 0, z: 0, angle: 0 };
      this.floors.append(this.floorCard(floor));
    }
  }

  private floorCard(floor: Floor): HTMLDivElement {
    const placement = this.context.document()?.floor3d?.[floor.id] ?? { x: 0, y: 0, z: 0, angle: 0 };
    const unbound = (floor.locators ?? []).filter((l) => !l.mac).length;
    const inputs: Array<[Input, NumberRange]> = [
      [numberInput('x', UNBOUNDED), UNBOUNDED],
      [numberInput('y', UNBOUNDED), UNBOUNDED],
      [numberInput('z', UNBOUNDED), UNBOUNDED],
      [numberInput('angle', ANGLE), ANGLE],
    ];
    const values = [placement.x, placement.y, placement.z, placement.angle];
    inputs.forEach(([input], i) => (input.value = String(values[i])));
    const save = button('save', 'Save Settings');
    const card = h(
      'div',
      { className: 'deploy-card', data: { floorId: floor.id } },
      h('h3', {}, floor.name),
      h(
        'div',
        { className: 'deploy-counters' },
        h('span', {}, label('sidebar-item-locators'), ' ', h('span', { className: 'text-danger' }, String(unbound)), '/', String((floor.locators ?? []).length)),
        h('span', {}, label('sidebar-item-images'), ' ', String((floor.images ?? []).length)),
        h('span', {}, label('sidebar-item-dimensions'), ' ', String((floor.dimensions ?? []).length)),
      ),
      h('h4', {}, label('3D Position Config')),
      h(
        'div',
        { className: 'deploy-row' },
        h('label', {}, 'X', inputs[0]![0]),
        h('label', {}, 'Y', inputs[1]![0]),
        h('label', {}, 'Z', inputs[2]![0]),
        h('label', {}, label('Angle'), inputs[3]![0]),
      ),
      save,
    );
    save.addEventListener('click', async () => {
      const results = inputs.map(([input, range]) => markNumber(input, range));
      if (!results.every(Boolean)) return;
      if (!(await this.context.ensureSaved())) return;
      const doc = this.context.document();
      if (!doc) return;
      const [x, y, z, angle] = inputs.map(([input]) => Number(input.value)) as [number, number, number, number];
      (doc.floor3d ??= {})[floor.id] = { x, y, z, angle };
      if (await this.context.save()) feedback(save, 'Saved', 'bg-success', 'Save Settings');
    });
    return card;
  }

  private async checkConnection(): Promise<void> {
    this.checkBtn.disabled = true;
    this.checkBtn.classList.add('bg-processing');
    const ok = await checkConnection(this.url.value, this.password.value, this.xhrOption());
    this.checkBtn.classList.remove('bg-processing');
    feedback(this.checkBtn, ok ? 'Check Success' : 'Check Failed', ok ? 'bg-success' : 'bg-error', 'Check Connection');
  }

  private xhrOption(): { makeXhr?: XhrFactory } {
    return this.context.makeXhr ? { makeXhr: this.context.makeXhr } : {};
  }

  private async saveService(): Promise<void> {
    if (!(await this.context.ensureSaved())) return;
    const doc = this.context.document();
    if (!doc) return;
    doc.tqsServer = { url: this.url.value, password: this.password.value };
    if (await this.context.save()) feedback(this.saveBtn, 'Saved', 'bg-success', 'Save Settings');
  }

  private async toggle3d(): Promise<void> {
    if (!(await this.context.ensureSaved())) return;
    const doc = this.context.document();
    if (!doc) return;
    const on = !this.modeToggle.checked;
    this.modeToggle.setAttribute('checked', String(on));
    doc.enable3d = on;
    if (!on) delete doc.glb;
    this.showModel(on ? (doc.glb?.size ?? '') : '', on);
    await this.context.save();
  }

  private async uploadModel(): Promise<void> {
    if (!(await this.context.ensureSaved())) return;
    const bytes = await this.context.pickModel();
    const doc = this.context.document();
    if (!bytes || !doc) return;
    const size = formatByteSize(bytes.length).toUpperCase();
    doc.glb = { dataUrl: await fileToDataUrl(new Blob([bytes])), size };
    this.showModel(size, true);
    await this.context.save();
  }

  private async removeModel(): Promise<void> {
    if (!(await this.context.ensureSaved())) return;
    const doc = this.context.document();
    if (!doc) return;
    delete doc.glb;
    this.glbSize.textContent = '';
    show(this.glbSize, false);
    await this.context.save();
  }

  private async toggleGis(): Promise<void> {
    if (!(await this.context.ensureSaved())) return;
    const doc = this.context.document();
    if (!doc) return;
    const wasOn = this.gisToggle.checked;
    this.gisToggle.setAttribute('checked', String(!wasOn));
    for (const row of this.gisRows) show(row, !wasOn);
    if (wasOn) {
      delete doc.gis;
      await this.context.save();
    } else {
      for (const input of [this.gisLng, this.gisLat, this.gisAngle]) input.value = '';
    }
  }

  private async saveGis(): Promise<void> {
    const checks = [
      markNumber(this.gisLng, LONGITUDE),
      markNumber(this.gisLat, LATITUDE),
      markNumber(this.gisAngle, ANGLE),
    ];
    if (!checks.every(Boolean)) return;
    if (!(await this.context.ensureSaved())) return;
    const doc = this.context.document();
    if (!doc) return;
    doc.gis = { lng: this.gisLng.value, lat: this.gisLat.value, angle: this.gisAngle.value };
    if (await this.context.save()) feedback(this.saveGisBtn, 'Saved', 'bg-success', 'Save GIS settings');
  }

  private async deploy(): Promise<void> {
    if (this.deploying) return;
    this.deploying = true;
    try {
      if (await this.settingsAgreed()) await this.runDeployment();
    } finally {
      this.deploying = false;
    }
  }

  /**
   * Deploy uses the address and password on the page. When they are not the saved ones, the user
   * chooses: save them first, deploy without saving, or cancel (false).
   */
  private async settingsAgreed(): Promise<boolean> {
    const saved = this.context.document()?.tqsServer;
    if (this.url.value === (saved?.url ?? '') && this.password.value === (saved?.password ?? '')) return true;
    const choice = await new Promise<'save' | 'deploy' | 'cancel'>((resolve) => {
      const answer = (dialog: { remove(): void }, value: 'save' | 'deploy' | 'cancel') => {
        dialog.remove();
        resolve(value);
      };
      showMessageDialog(label('deploy-settings-differ'), [
        { text: 'Cancel', callback: (dialog) => answer(dialog, 'cancel') },
        { text: 'Deploy without saving', callback: (dialog) => answer(dialog, 'deploy') },
        { text: 'Save', className: 'primary', callback: (dialog) => answer(dialog, 'save') },
      ]);
    });
    if (choice === 'cancel') return false;
    if (choice === 'deploy') return true;
    if (!(await this.context.ensureSaved())) return false;
    const doc = this.context.document();
    if (!doc) return false;
    doc.tqsServer = { url: this.url.value, password: this.password.value };
    return this.context.save();
  }

  private async runDeployment(): Promise<void> {
    const url = this.url.value;
    const password = this.password.value;
    await deploy({
      ensureSaved: () => this.context.ensureSaved(),
      target: () => ({ url, password, readSavedFile: this.context.savedFileReader() }),
      view: this.statusView(),
      ...this.xhrOption(),
    });
  }

  private async startServiceAgain(): Promise<void> {
    const attempt = this.startAttempt;
    if (this.deploying || !attempt) return;
    this.deploying = true;
    this.startAttempt = undefined;
    show(this.startServiceBtn, false);
    this.deployBtn.disabled = true;
    try {
      await attempt();
    } finally {
      this.deployBtn.disabled = false;
      this.deploying = false;
    }
  }

  private statusView(): DeploymentView {
    return {
      begin: () => {
        this.deployStatus.replaceChildren();
        this.startAttempt = undefined;
        show(this.startServiceBtn, false);
        this.deployBtn.disabled = true;
        this.deployBtn.classList.add('bg-processing');
      },
      end: () => {
        this.deployBtn.disabled = false;
        this.deployBtn.classList.remove('bg-processing');
      },
      offerStart: (start) => {
        this.startAttempt = start;
        show(this.startServiceBtn, true);
      },
      addLine: (key: StepKey): StatusLine => {
        const percent = h('span', { className: 'percent' });
        const result = h('span', { className: 'result' });
        const line = h('div', { className: 'item' }, label(key), h('span', { className: 'dots' }, '...'), percent, result);
        this.deployStatus.append(line);
        line.scrollIntoView({ block: 'nearest' });
        return {
          setPercent: (value) => {
            percent.textContent = value === null ? '' : ` ${value}%`;
          },
          finish: (failure) => {
            result.textContent = failure ? 'ERROR' : 'OK';
            line.classList.add(failure ? 'red' : 'green');
            if (failure) {
              line.append(reasonOf(failure));
              line.scrollIntoView({ block: 'nearest' });
            }
          },
        };
      },
    };
  }
}
