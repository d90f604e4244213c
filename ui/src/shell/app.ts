// The application object: made once at start-up and handed to every part that needs the
// application's state. It owns the bus, the command table, the frame's state (cursor mode, device
// type, scan channel, title-bar mode, heatmap switch, drawer, edit area), the open project, its
// history and the lifecycle, and every listener the frame puts on `document` or `window`, which
// `dispose` removes again. Two `App`s live side by side without sharing anything.

import type { CurrentHistory, CurrentProject, Lifecycle } from '../project/current';
import { documentWriterServices } from '../host/recovery';
import { RecentProjects } from '../project/recent-projects';
import { RecoveryWriter } from '../project/recovery-parts';
import { CommandTable, type Command } from './command-table';
import { EventBus, type BusEvents, type CursorMode, type TitlebarMode, type Unsubscribe } from './event-bus';
import { EditArea } from './frame/edit-area';
import { SidebarDrawer } from './frame/sidebar-drawer';
import { HEATMAP_VIEWS, SCAN_CHANNELS, isAwayFromEditor, type DeviceType, type EditState, type HeatmapView } from './state';

export interface AppOptions {
  /** The operating-system name the shell reported ("macos", "linux", ...). */
  platform: string;
  /** The commands of the frame; `COMMANDS` of `commands.ts` in the program. */
  commands: readonly Command<App>[];
  /** Where the frame is built (the page's body by default). */
  root?: HTMLElement;
}

export class App {
  readonly bus = new EventBus<BusEvents>();
  readonly commands: CommandTable<App>;
  /** `currentPlatform`: "macos" selects the macOS keys and shortcut labels. */
  readonly currentPlatform: string;
  readonly root: HTMLElement;

  /** `EditState`: written by the tool buttons and the property editors, read by the history. */
  readonly editState: EditState = { cursorMode: 'move', editType: 'floor', editId: '' };
  readonly editArea = new EditArea();
  readonly drawer = new SidebarDrawer();
  /** The recent-projects list; a write rebuilds the title bar's submenu. */
  readonly recentProjects = new RecentProjects(() => this.bus.emit('TITLEBAR_REFRESH_RECENT_PROJECTS'));
  /** Writes the open project to recovery and project files; each long string reaches the host once. */
  readonly documentWriter = new RecoveryWriter(documentWriterServices);

  /** The open `Project`, its `History` and the lifecycle, handed over by their owners. */
  project: CurrentProject | undefined;
  history: CurrentHistory | undefined;
  lifecycle: Lifecycle | undefined;
  /** Keeps unsaved work for recovery; `flush` writes it now (the window is asked to close). */
  recovery: { flush(): Promise<void> } | undefined;

  private deviceTypeValue: DeviceType = 'locators';
  private scanChannel = 0;
  private titlebarModeValue: TitlebarMode = 'none';
  private heatmap = true;
  private heatmapViewValue: HeatmapView = 'coverage';
  private readonly heatmapListeners = new Set<(enabled: boolean) => void>();
  private readonly cleanups: Unsubscribe[] = [];
  private disposed = false;

  constructor(options: AppOptions) {
    this.currentPlatform = options.platform;
    this.commands = new CommandTable(options.commands);
    this.root = options.root ?? document.body;
  }

  /** Writes the cursor mode and tells the tool buttons and the stage (`CURSOR_MODE_CHANGE`). */
  setCursorMode(mode: CursorMode): void {
    this.editState.cursorMode = mode;
    this.bus.emit('CURSOR_MODE_CHANGE', mode);
  }

  get deviceType(): DeviceType {
    return this.deviceTypeValue;
  }

  setDeviceType(type: DeviceType): void {
    this.deviceTypeValue = type;
  }

  /** Index into `SCAN_CHANNELS`; 0 scans all channels. */
  get scanChannelIndex(): number {
    return this.scanChannel;
  }

  setScanChannelIndex(index: number): void {
    if (!Number.isInteger(index) || index < 0 || index >= SCAN_CHANNELS.length) {
      throw new RangeError(`no scan channel at index ${index}`);
    }
    this.scanChannel = index;
  }

  /** The mode of the last `TITLEBAR_EDIT` ("none" before the first). */
  get titlebarMode(): TitlebarMode {
    return this.titlebarModeValue;
  }

  setTitlebarMode(mode: TitlebarMode): void {
    this.titlebarModeValue = mode;
  }

  /** True while a device page or the deployment page is in front. */
  isAwayFromEditor(): boolean {
    return isAwayFromEditor(this.titlebarModeValue);
  }

  get heatmapEnabled(): boolean {
    return this.heatmap;
  }

  /** Switches the heatmap; its owner redraws through `onHeatmapSwitch`. */
  setHeatmapEnabled(enabled: boolean): void {
    this.heatmap = enabled;
    for (const listener of [...this.heatmapListeners]) listener(enabled);
  }

  /** What the heatmap shows (coverage at start); lives for the run, across projects. */
  get heatmapView(): HeatmapView {
    return this.heatmapViewValue;
  }

  /** Chooses what the heatmap shows; its owner redraws through `onHeatmapSwitch`. */
  setHeatmapView(view: HeatmapView): void {
    if (!HEATMAP_VIEWS.includes(view)) throw new RangeError(`no heatmap view ${view}`);
    this.heatmapViewValue = view;
    for (const listener of [...this.heatmapListeners]) listener(this.heatmap);
  }

  onHeatmapSwitch(listener: (enabled: boolean) => void): Unsubscribe {
    const entry = (enabled: boolean): void => listener(enabled);
    this.heatmapListeners.add(entry);
    return () => this.heatmapListeners.delete(entry);
  }

  /** Adds a listener to `document` or `window` that `dispose` removes again. */
  listen<K extends keyof DocumentEventMap>(
    target: Document,
    type: K,
    listener: (event: DocumentEventMap[K]) => void,
  ): void;
  listen<K extends keyof WindowEventMap>(target: Window, type: K, listener: (event: WindowEventMap[K]) => void): void;
  listen(target: Document | Window, type: string, listener: (event: Event) => void): void {
    target.addEventListener(type, listener);
    this.own(() => target.removeEventListener(type, listener));
  }

  /** Keeps something to undo when the application goes away (a host listener, an element). */
  own(cleanup: Unsubscribe): void {
    if (this.disposed) cleanup();
    else this.cleanups.push(cleanup);
  }

  /**
   * Takes the application down: removes every listener it added to `document`, `window` and the
   * host, and the frame it built. Its bus keeps no listener either.
   */
  dispose(): void {
    if (this.disposed) return;
    this.disposed = true;
    for (const cleanup of this.cleanups.splice(0).reverse()) {
      try {
        cleanup();
      } catch (e) {
        console.error('taking the application down failed in part', e);
      }
    }
    this.heatmapListeners.clear();
    this.bus.clear();
  }
}
