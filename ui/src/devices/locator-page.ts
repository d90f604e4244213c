// The locator page: discovers locators by broadcasting the information command every 5 s while it
// is in front, keeps one row per MAC and the address book from their replies, shows firmware
// progress reports, and opens the locator menu on the selected rows.

import { AT_DEVICE_INFO, decodeText, DEVICE_INFO_PREFIX, isOkReply, textBytes, UPDATE_REPORT_PREFIX } from './at-text';
import type { Datagram, DeviceLink } from './device-link';
import { fillLocatorMenu, type LocatorContext } from './locator-actions';
import { parseLocatorInfo } from './locator-info';
import { LocatorTable, STATUS } from './locator-table';

export const POLL_INTERVAL_MS = 5000;

export interface LocatorPageOptions {
  link: DeviceLink;
  isMac: boolean;
  /** True while the device type is "locators". */
  isActive: () => boolean;
  /** Tells the frame that a device page is in front. */
  onFront: () => void;
}

export class LocatorPage implements LocatorContext {
  readonly table: LocatorTable;
  readonly link: DeviceLink;
  /** MACs of locators that confirmed a restart or a MAC change; their next reply shows "Restarted". */
  readonly awaitingRestart = new Set<string>();
  private poll: ReturnType<typeof setInterval> | undefined;
  private readonly unlisten: () => void;

  constructor(private readonly options: LocatorPageOptions) {
    this.link = options.link;
    this.table = new LocatorTable(options.isMac);
    document.body.append(this.table.element);
    this.unlisten = this.link.transport.listen(this.onDatagram);
    this.table.element.onContextMenu = (event) => {
      const selection = this.table.selection();
      if (selection.length === 0) return;
      const menu = document.createElement('kw-context-menu');
      menu.style.zIndex = '10000';
      fillLocatorMenu(menu, this, selection);
      menu.show(event.x, event.y);
      document.body.append(menu);
    };
  }

  /** Stops polling and listening, and takes the table out of the page. */
  dispose(): void {
    this.stopPolling();
    this.unlisten();
    this.table.element.remove();
  }

  /** Brings the page to front and starts polling, or sends it back and stops. */
  select(front: boolean): void {
    this.table.element.classList.toggle('z-0', !front);
    if (front) {
      this.options.onFront();
      this.startPolling();
    } else {
      this.stopPolling();
    }
  }

  /** Empties the table and the address book and discovers again. */
  refresh(): void {
    if (!this.options.isActive()) return;
    this.table.clear();
    this.link.book.clear();
    this.awaitingRestart.clear();
    this.startPolling();
  }

  startPolling(): void {
    this.stopPolling();
    const broadcast = (): void => {
      this.link.transport.broadcast(textBytes(AT_DEVICE_INFO)).catch((e: unknown) => console.error(e));
    };
    broadcast();
    this.poll = setInterval(broadcast, POLL_INTERVAL_MS);
  }

  stopPolling(): void {
    clearInterval(this.poll);
    this.poll = undefined;
  }

  private readonly onDatagram = ({ addr, data }: Datagram): void => {
    if (!this.options.isActive() || !isOkReply(data)) return;
    const text = decodeText(data);
    console.log(text);
    if (text.startsWith(DEVICE_INFO_PREFIX)) {
      const info = parseLocatorInfo(text);
      if (!info) return;
      this.link.book.record(info.mac, addr);
      const restarted = this.awaitingRestart.delete(info.mac);
      this.table.upsert(info, restarted ? STATUS.restarted : undefined);
    } else if (text.startsWith(UPDATE_REPORT_PREFIX)) {
      const mac = this.link.book.macByAddress.get(addr);
      if (mac !== undefined) this.table.setStatus(mac, { text: text.slice(UPDATE_REPORT_PREFIX.length) });
    }
  };
}
