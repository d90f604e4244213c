// Every command and plug-in operation the page calls, with its arguments and its answer, so that
// `invoke` with a wrong name, a wrong argument name or type, or a wrong use of the answer does not
// compile. A new call needs its line here first. Types only.

import type { JsonValue } from './json';

/** One local IPv4 address, as numbers: 192.168.1.23 is 3232235799, prefix 24 is 4294967040. */
export interface LocalAddr {
  ip: number;
  subnet_mask: number;
}

/** Work a run left behind in its recovery file, as `list_recovery` tells of it. */
export interface LeftWork {
  id: string;
  /** When it was written, milliseconds since the epoch. */
  saved_at: number;
  /** The project's file; null for a project never saved. */
  file_path: string | null;
}

export interface LeftWorkList {
  /** Newest first. */
  files: LeftWork[];
  /** Names of damaged or foreign recovery files renamed aside by this call. */
  set_aside: string[];
}

/** What `add_file` registered: its byte count and SHA-256 (lower-case hex). */
export interface AddedFile {
  size: number;
  sha256: string;
}

export interface HttpInfo {
  port: number;
  local_addrs: LocalAddr[];
}

export interface Point3d {
  x: number;
  y: number;
  z: number;
}

/** Radians. */
export interface Rotate {
  yaw: number;
  pitch: number;
  roll: number;
}

export interface DirEntry {
  name: string;
  isFile: boolean;
  isDirectory: boolean;
  isSymlink: boolean;
}

export interface WebviewInfo {
  label: string;
  windowLabel: string;
}

export interface FileFilter {
  name: string;
  extensions: string[];
}

export interface OpenDialogOptions {
  multiple?: boolean;
  directory?: boolean;
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface SaveDialogOptions {
  filters?: FileFilter[];
  defaultPath?: string;
  title?: string;
}

export interface MessageOptions {
  title?: string;
  kind?: 'info' | 'warning' | 'error';
}

export interface AskOptions {
  title?: string;
  okLabel?: string;
  cancelLabel?: string;
}

export type WellKnownDirectory =
  | 'home'
  | 'desktop'
  | 'document'
  | 'download'
  | 'audio'
  | 'picture'
  | 'public'
  | 'template'
  | 'video'
  | 'config'
  | 'data'
  | 'localData'
  | 'cache'
  | 'runtime'
  | 'temp'
  | 'appConfig'
  | 'appData'
  | 'appLocalData'
  | 'appCache'
  | 'appLog';

/** Target of `emitTo`: the one window and web view are both labelled "main". */
export type EmitTarget = string | { kind?: string; label: string };

type NoArgs = Record<string, never>;
type Call<Args, Answer> = { args: Args; answer: Answer };
type StorePath = { path: string };

export interface HostCommands {
  // The program's own commands.
  open_vt: Call<{ path: string }, string>;
  save_vt: Call<{ path: string; data: string; nonce?: string; parts?: string[] }, null>;
  read_project_file: Call<{ path: string }, ArrayBuffer>;
  send_udp: Call<{ addr: string; data: number[] }, null>;
  broadcast_udp: Call<{ data: number[] }, null>;
  add_file: Call<{ filename: string; path: string }, AddedFile>;
  get_http_info: Call<NoArgs, HttpInfo>;
  get_udp_info: Call<NoArgs, { port: number }>;
  start_project_path: Call<NoArgs, string | null>;
  generate_coverage_points: Call<{ locatorPoint: Point3d; rotate: Rotate; availableAngle: number }, Point3d[]>;
  write_recovery: Call<{ data: string; filePath: string | null; nonce?: string; parts?: string[] }, null>;
  list_recovery: Call<NoArgs, LeftWorkList>;
  read_recovery: Call<{ id: string }, string>;
  discard_recovery: Call<{ id?: string }, null>;
  put_recovery_part: Call<{ id: string; json: string }, null>;

  'plugin:app|name': Call<NoArgs, string>;
  'plugin:app|version': Call<NoArgs, string>;
  'plugin:app|identifier': Call<NoArgs, string>;
  'plugin:app|bundle_type': Call<NoArgs, string | null>;
  'plugin:app|shell_version': Call<NoArgs, string>;

  'plugin:clipboard|write_text': Call<{ text: string }, null>;

  'plugin:dialog|open': Call<OpenDialogOptions, string | string[] | null>;
  'plugin:dialog|save': Call<SaveDialogOptions, string | null>;
  'plugin:dialog|message': Call<{ message: string } & MessageOptions, null>;
  'plugin:dialog|ask': Call<{ message: string } & AskOptions, boolean>;
  'plugin:dialog|confirm': Call<{ message: string } & AskOptions, boolean>;

  'plugin:event|listen': Call<{ event: string }, number>;
  'plugin:event|unlisten': Call<{ event: string; id: number }, null>;
  'plugin:event|emit': Call<{ event: string; payload: unknown }, null>;
  'plugin:event|emit_to': Call<{ target: EmitTarget; event: string; payload: unknown }, null>;

  'plugin:fs|exists': Call<{ path: string }, boolean>;
  'plugin:fs|mkdir': Call<{ path: string; recursive: boolean }, null>;
  'plugin:fs|read_dir': Call<{ path: string }, DirEntry[]>;
  /** The bytes as base64 text. */
  'plugin:fs|read_file': Call<{ path: string }, string>;
  'plugin:fs|read_text_file': Call<{ path: string }, string>;
  'plugin:fs|read_text_file_lines': Call<{ path: string }, { id: number }>;
  'plugin:fs|read_text_file_lines_next': Call<{ id: number }, { line: string | null; done: boolean }>;

  'plugin:opener|open_url': Call<{ url: string }, null>;
  'plugin:opener|reveal_item_in_dir': Call<{ path: string }, null>;

  'plugin:os|platform': Call<NoArgs, string>;
  'plugin:os|type': Call<NoArgs, string>;
  'plugin:os|arch': Call<NoArgs, string>;
  'plugin:os|family': Call<NoArgs, string>;
  'plugin:os|locale': Call<NoArgs, string | null>;
  'plugin:os|version': Call<NoArgs, string>;
  'plugin:os|exe_extension': Call<NoArgs, string>;

  'plugin:path|resolve_directory': Call<{ directory: WellKnownDirectory; path?: string }, string>;
  'plugin:path|join': Call<{ paths: string[] }, string>;
  'plugin:path|resolve': Call<{ paths: string[] }, string>;
  'plugin:path|normalize': Call<{ path: string }, string>;
  'plugin:path|dirname': Call<{ path: string }, string>;
  'plugin:path|extname': Call<{ path: string }, string>;
  'plugin:path|basename': Call<{ path: string; ext?: string }, string>;
  'plugin:path|is_absolute': Call<{ path: string }, boolean>;

  'plugin:store|load': Call<StorePath & { defaults?: Record<string, JsonValue>; autoSave?: boolean }, null>;
  'plugin:store|get': Call<StorePath & { key: string }, { value: JsonValue; exists: boolean } | null>;
  'plugin:store|set': Call<StorePath & { key: string; value: JsonValue }, null>;
  'plugin:store|has': Call<StorePath & { key: string }, boolean>;
  'plugin:store|delete': Call<StorePath & { key: string }, boolean>;
  'plugin:store|clear': Call<StorePath, null>;
  'plugin:store|reset': Call<StorePath, null>;
  'plugin:store|reload': Call<StorePath, null>;
  'plugin:store|save': Call<StorePath, null>;
  'plugin:store|keys': Call<StorePath, string[]>;
  'plugin:store|values': Call<StorePath, JsonValue[]>;
  'plugin:store|entries': Call<StorePath, Array<[string, JsonValue]>>;
  'plugin:store|length': Call<StorePath, number>;

  'plugin:webview|get_all_webviews': Call<NoArgs, WebviewInfo[]>;
  'plugin:webview|webview_position': Call<NoArgs, { x: number; y: number }>;
  'plugin:webview|webview_size': Call<NoArgs, { width: number; height: number }>;
  'plugin:webview|internal_toggle_devtools': Call<NoArgs, null>;

  'plugin:window|close': Call<NoArgs, null>;
  'plugin:window|minimize': Call<NoArgs, null>;
  'plugin:window|maximize': Call<NoArgs, null>;
  'plugin:window|unmaximize': Call<NoArgs, null>;
  'plugin:window|toggle_maximize': Call<NoArgs, null>;
  'plugin:window|is_maximized': Call<NoArgs, boolean>;
  'plugin:window|show_project': Call<{ path: string | null }, null>;
  'plugin:window|start_dragging': Call<NoArgs, null>;
  'plugin:window|intercept_close': Call<{ enabled: boolean }, null>;
  'plugin:window|acknowledge_close': Call<{ id: number }, null>;

  /** Asks where to save in the host's own dialog; true once written, false when cancelled. */
  'plugin:export|save_csv': Call<{ text: string; defaultName: string }, boolean>;

  /** The report's save dialog: the job that writes there and the path, or null when cancelled. */
  'plugin:report|choose_pdf': Call<{ defaultPath: string }, { job: string; path: string } | null>;
  /** A band of rows of one floor's picture (straight RGBA) from row `top`, for the job. */
  'plugin:report|add_picture': Call<{ job: string; name: string; width: number; height: number; top?: number; rgba: Uint8Array }, null>;
  /** Lays out the report (its JSON text) and writes it; answers the path. */
  'plugin:report|write_pdf': Call<{ job: string; report: string }, string>;
  'plugin:report|cancel': Call<{ job: string }, null>;
  /** Asks where to save a picture in the host's dialog and writes it as PNG; the path, or null. */
  'plugin:report|save_png': Call<{ defaultPath: string; width: number; height: number; rgba: Uint8Array }, string | null>;
}

export type HostCommandName = keyof HostCommands;
export type ArgsOf<N extends HostCommandName> = HostCommands[N]['args'];
export type AnswerOf<N extends HostCommandName> = HostCommands[N]['answer'];

/** The argument list of `invoke(name, ...)`: the object may be left out when nothing in it is required. */
export type InvokeArgs<N extends HostCommandName> = NoArgs extends ArgsOf<N> ? [args?: ArgsOf<N>] : [args: ArgsOf<N>];
