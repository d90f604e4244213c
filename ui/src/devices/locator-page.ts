// The locator page: discovers locators by broadcasting the information command every 5 s while it
// is in front, keeps one row per MAC and the address book from their replies, shows firmware
// progress reports, and opens the locator menu on the selected rows.

import { placePage } from '../shell/frame/pages';
import { AT_DEVICE_INFO, decodeText, DEVICE_INFO_PREFIX, isOkReply, textBytes, UPDATE_REPORT_PREFIX } from './at-text';
import type { Datagram, DeviceLink } from './device-link';
import { fillLocatorMenu, type LocatorContext } from './locator-actions';
import { parseLocatorInfo } from './locator-info';
import { type LocatorRow, LocatorTable, STATUS } from './locator-table';
import { type PlanAccess, showBindDialog } from './bind-dialog';
import { type BindingCounts, macKey, PlanIndex } from './plan-binding';
import { LastOperation } from './last-operation';
import { UpgradeRuns } from './upgrade-runs';

export const POLL_INTERVAL_MS = 5000;
/**
 * Discovery while another page is in front, so that the plan's marks stay true: slower, yet
 * often enough that one lost reply does not take a locator offline.
 */
export const BACKGROUND_POLL_INTERVAL_MS = 7000;
/** A locator that answered within this long (and since the last refresh) is online; one heard before that is offline. */
export const ONLINE_MS = 15_000;

export interface LocatorPageOptions {
  link: DeviceLink;
  isMac: boolean;
  /** True while the device type is "locators". */
  isActive: () => boolean;
  /** Tells the frame that a device page is in front. */
  onFront: () => void;
  /** The open project, whose locators the rows are bound to. */
  plan?: PlanAccess;
  /** The binding counts while the page is in front; undefined when it goes behind. */
  onBindingCounts?: (counts: BindingCounts | undefined) => void;
  /**
   * The MACs (as `macKey` gives them) of the locators online, and of those heard since the last
   * refresh but silent for `ONLINE_MS`, whenever either set changes.
   */
  onOnline?: (online: ReadonlySet<string>, offline: ReadonlySet<string>) => void;
}

export class LocatorPage implements LocatorContext {
  readonly table: LocatorTable;
  readonly link: DeviceLink;
  /** MACs of locators that confirmed a restart or a MAC change; their next reply shows "Restarted". */
  readonly awaitingRestart = new Set<string>();
  readonly upgrades = new UpgradeRuns();
  readonly last = new LastOperation<LocatorRow>();
  private poll: ReturnType<typeof setInterval> | undefined;
  private readonly unlisten: () => void;
  private plan: PlanIndex;
  private readonly unwatchPlan: () => void;
  private front = false;
  /** Set once the page has been in front: from then on it polls behind other pages too. */
  private polled = false;
  /** The plan changed while the page was behind: its column is redone when it comes to front. */
  private planStale = false;
  /** When each locator last answered, by `macKey`, since the last refresh. */
  private readonly answered = new Map<string, number>();
  private online: ReadonlySet<string> = new Set();
  private offline: ReadonlySet<string> = new Set();
  private onlineCheck: ReturnType<typeof setInterval> | undefined;

  constructor(private readonly options: LocatorPageOptions) {
    this.link = options.link;
    this.table = new LocatorTable(options.isMac);
    this.unlisten = this.link.transport.listen(this.onDatagram);
    this.plan = new PlanIndex(options.plan?.document());
    this.table.planOf = (mac) => this.plan.binding(mac);
    this.unwatchPlan = options.plan?.onChange(() => this.planChanged()) ?? (() => undefined);
    this.table.onRowMenu((menu, selection) => fillLocatorMenu(menu, this, selection));
  }

  /** Stops polling and listening, and takes the table out of the page. */
  dispose(): void {
    this.stopPolling();
    this.unlisten();
    this.unwatchPlan();
    this.upgrades.dispose();
    clearInterval(this.onlineCheck);
    this.table.element.remove();
  }

  /** Brings the page to front and starts polling, or sends it back and stops. */
  select(front: boolean): void {
    this.front = front;
    if (front && this.planStale) this.planChanged();
    placePage(this.table.element, front);
    if (front) {
      this.options.onFront();
      this.polled = true;
      this.startPolling();
    } else if (this.polled) {
      this.startPolling(BACKGROUND_POLL_INTERVAL_MS);
    }
    this.publishCounts();
  }

  /** Opens the bind dialog for a row. */
  bind(row: LocatorRow): void {
    if (this.options.plan) showBindDialog(this.options.plan, row);
  }

  private planChanged(): void {
    // Every edit of the plan lands here; a page behind the editor only notes it.
    this.planStale = !this.front;
    if (this.planStale) return;
    this.plan = new PlanIndex(this.options.plan?.document());
    this.table.refreshPlan();
    this.publishCounts();
  }

  private publishCounts(): void {
    this.options.onBindingCounts?.(this.front ? this.plan.counts(this.table.rows.map((r) => r.mac)) : undefined);
  }

  private markAnswered(mac: string): void {
    this.answered.set(macKey(mac), Date.now());
    this.onlineCheck ??= setInterval(() => this.checkOnline(), 1000);
    this.checkOnline();
  }

  private checkOnline(): void {
    const now = Date.now();
    const online = new Set<string>();
    const offline = new Map<string, number>();
    for (const [key, at] of this.answered) {
      if (now - at <= ONLINE_MS) online.add(key);
      else offline.set(key, at);
    }
    if (this.answered.size === 0) {
      clearInterval(this.onlineCheck);
      this.onlineCheck = undefined;
    }
    const same = (a: ReadonlySet<string>, b: ReadonlySet<string>): boolean => a.size === b.size && [...a].every((key) => b.has(key));
    const offlineKeys = new Set(offline.keys());
    if (same(online, this.online) && same(offlineKeys, this.offline)) return;
    this.online = online;
    this.offline = offlineKeys;
    this.table.setOffline(offline);
    this.options.onOnline?.(online, offlineKeys);
  }

  /** Sends the last operation again to its rows that failed or timed out; answers how many. */
  retryFailed(): number {
    return this.last.retry((mac) => this.table.row(mac), (row) => row.status !== undefined && row.status.tone === 'danger');
  }

  /** Empties the table and the address book and discovers again. */
  refresh(): void {
    if (!this.options.isActive()) return;
    this.polled = true;
    this.table.clear();
    this.link.book.clear();
    this.awaitingRestart.clear();
    this.answered.clear();
    this.checkOnline();
    this.publishCounts();
    this.startPolling();
  }

  startPolling(intervalMs = POLL_INTERVAL_MS): void {
    this.stopPolling();
    const broadcast = (): void => {
      this.link.transport.broadcast(textBytes(AT_DEVICE_INFO)).catch((e: unknown) => console.error(e));
    };
    broadcast();
    this.poll = setInterval(broadcast, intervalMs);
  }

  stopPolling(): void {
    clearInterval(this.poll);
    this.poll = undefined;
  }

  // Replies and reports are read whatever device type is shown, so that commands and upgrades
  // running behind the beacon page still end in their rows; only new rows wait for this page.
  private readonly onDatagram = ({ addr, data }: Datagram): void => {
    if (!isOkReply(data)) return;
    const text = decodeText(data);
    if (text.startsWith(DEVICE_INFO_PREFIX)) {
      const info = parseLocatorInfo(text);
      if (!info) return;
      const known = this.table.row(info.mac) !== undefined;
      if (!known && !this.options.isActive()) return;
      this.link.book.record(info.mac, addr);
      const restarted = this.awaitingRestart.delete(info.mac);
      this.table.upsert(info, restarted ? STATUS.restarted : undefined);
      this.markAnswered(info.mac);
      if (!known) this.publishCounts();
    } else if (text.startsWith(UPDATE_REPORT_PREFIX)) {
      const mac = this.link.book.macByAddress.get(addr);
      if (mac === undefined) return;
      const progress = text.slice(UPDATE_REPORT_PREFIX.length);
      const outcome = this.upgrades.report(mac, progress);
      this.table.setStatus(mac, outcome ? { text: progress, tone: outcome === 'upgraded' ? 'success' : 'danger' } : { text: progress });
    }
  };
}
