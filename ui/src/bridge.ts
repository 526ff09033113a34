// The page's only way to reach the host: named commands with a reply, and events the host pushes.

import type {
  DocumentId,
  DocumentInfo,
  FormField,
  OutlineNode,
  PageLabels,
  PageLink,
  RunsDocumentInfo,
  SearchHit,
  TextLayout,
} from "./types";
import type { Annotation, AttachmentInfo, DocumentProperties } from "./annotations/records";

type NoArgs = Record<string, never>;

/** Every command the host answers, with its arguments and its result. */
export interface Commands {
  open_document: {
    args: { path: string; page_runs?: boolean; password?: string };
    result: DocumentInfo | RunsDocumentInfo;
  };
  close_document: { args: { id: DocumentId }; result: null };
  document_outline: { args: { id: DocumentId }; result: OutlineNode[] };
  page_text: { args: { id: DocumentId; page: number }; result: string };
  page_text_layout: { args: { id: DocumentId; page: number }; result: TextLayout };
  page_links: { args: { id: DocumentId; page: number }; result: PageLink[] };
  page_labels: { args: { id: DocumentId }; result: PageLabels };
  /** Where the outline node at `path` (its index among its siblings at each level) leads. */
  outline_target: {
    args: { id: DocumentId; path: number[] };
    result: { page: number; at: number | null } | null;
  };
  page_annotations: { args: { id: DocumentId; page: number }; result: Annotation[] };
  document_attachments: { args: { id: DocumentId }; result: AttachmentInfo[] };
  /** Writes attached file `index` to a new file at `path` (absolute). */
  save_attachment: { args: { id: DocumentId; index: number; path: string }; result: null };
  document_properties: { args: { id: DocumentId }; result: DocumentProperties };
  search_pages: {
    args: {
      id: DocumentId;
      query: string;
      first: number;
      count: number;
      match_case?: boolean;
      whole_words?: boolean;
      match_diacritics?: boolean;
      context?: boolean;
    };
    result: SearchHit[];
  };
  take_launch_path: { args: NoArgs; result: string | null };
  /** The pages whose images the page shows or keeps ready, as [id, page] pairs. */
  set_visible_pages: { args: { pages: [DocumentId, number][] }; result: null };
  take_other_launch_files: {
    args: NoArgs;
    /** `page`: the 1-based page the launch path opens at (--page), or null. */
    result: { paths: string[]; problems: { path: string; reason: string }[]; page?: number | null };
  };
  open_file_dialog: { args: NoArgs; result: string[] };
  set_window_title: { args: { title: string }; result: null };
  /** Whether each path names an existing file, in order. */
  files_exist: { args: { paths: string[] }; result: boolean[] };
  open_external: { args: { url: string }; result: null };
  set_fullscreen: { args: { on: boolean }; result: null };
  /** The desktop's save dialog; the chosen path, or null when cancelled. */
  choose_save_path: { args: { suggested: string; title?: string }; result: string | null };
  /**
   * Opens the desktop's print dialog for the document, offering `current_page` (0-based) as its
   * current page; answers once the print has ended.
   */
  print_document: { args: { id: DocumentId; current_page: number }; result: "printed" | "cancelled" };
  /** The program's name and version, as `--version` prints them. */
  app_info: { args: NoArgs; result: { name: string; version: string } };
  /** Closes the window, which ends the program. */
  quit: { args: NoArgs; result: null };
  /** Every widget of the document's form, in the document's order. */
  document_form_fields: { args: { id: DocumentId }; result: FormField[] };
  /** Sets a field's value; answers the field's widgets as they now are. */
  set_form_value: { args: { id: DocumentId; name: string; value: string }; result: FormField[] };
  /** Writes the document with its current values to a new file. */
  save_copy: { args: { id: DocumentId; path: string }; result: null };
  /** While on, closing the window from the desktop sends "close-requested" instead. */
  set_close_guard: { args: { on: boolean }; result: null };
  close_window: { args: NoArgs; result: null };
  /** Starts the page's display afresh (the page is loaded again) to give its memory back. */
  restart_display: { args: NoArgs; result: null };
  /** The page has drawn its first picture; the window, held during a restart, shows it. */
  display_shown: { args: NoArgs; result: null };
}

export type CommandName = keyof Commands;
export type CommandArgs<K extends CommandName> = Commands[K]["args"];
export type CommandResult<K extends CommandName> = Commands[K]["result"];

/** Calls a command; resolves with its result or rejects with the error text (always a string). */
export type Invoke = <K extends CommandName>(
  name: K,
  args: CommandArgs<K>,
) => Promise<CommandResult<K>>;

interface MessageHandler {
  postMessage(message: unknown): Promise<unknown>;
}

declare global {
  interface Window {
    webkit?: { messageHandlers?: { pellam?: MessageHandler } };
    __pellamHostEvent?: (name: string, payload: unknown) => void;
  }
}

export const BRIDGE_MISSING = "the host bridge is not available";

/** Reduces whatever the web view rejects with to the plain message text. */
export function errorText(reason: unknown): string {
  if (typeof reason === "string") {
    return reason;
  }
  if (reason instanceof Error) {
    return reason.message;
  }
  if (typeof reason === "object" && reason !== null && "message" in reason) {
    const message = (reason as { message: unknown }).message;
    if (typeof message === "string") {
      return message;
    }
  }
  return String(reason);
}

let waiting = 0;

/** How many calls wait for their answer (a dialog of the host's among them). */
export function callsWaiting(): number {
  return waiting;
}

export const invoke: Invoke = async (name, args) => {
  const handler = window.webkit?.messageHandlers?.pellam;
  if (!handler) {
    throw BRIDGE_MISSING;
  }
  waiting++;
  try {
    return (await handler.postMessage({ command: name, args })) as CommandResult<typeof name>;
  } catch (reason) {
    throw errorText(reason);
  } finally {
    waiting--;
  }
};

/** Events the host delivers through `window.__pellamHostEvent`, by name. */
export interface HostEvents {
  "file-drag": { phase: "enter" | "leave" };
  "file-drop": { paths: string[] };
  /** A later start of the program handed files over; they wait as launch files. */
  "files-opened": Record<string, never>;
  /** The file of an open document was written or replaced, and has settled. */
  "file-changed": { path: string };
  /** The file of an open document was deleted or renamed away. */
  "file-removed": { path: string };
  /** The window went full screen or left it. */
  "fullscreen-changed": { on: boolean };
  /** The user asked to close the window while values are not saved (see set_close_guard). */
  "close-requested": Record<string, never>;
}

export type HostEventName = keyof HostEvents;
type Listener<K extends HostEventName> = (payload: HostEvents[K]) => void;

const listeners: { [K in HostEventName]: Set<Listener<K>> } = {
  "file-drag": new Set(),
  "file-drop": new Set(),
  "files-opened": new Set(),
  "file-changed": new Set(),
  "file-removed": new Set(),
  "fullscreen-changed": new Set(),
  "close-requested": new Set(),
};

// The payload comes from outside the page; only well-formed ones reach the listeners.
function parsePayload<K extends HostEventName>(name: K, payload: unknown): HostEvents[K] | null {
  if (typeof payload !== "object" || payload === null) {
    return null;
  }
  const record = payload as Record<string, unknown>;
  if (name === "file-drop") {
    const paths = record.paths;
    if (!Array.isArray(paths) || !paths.every((p) => typeof p === "string")) {
      return null;
    }
    return { paths: [...paths] } as HostEvents[K];
  }
  if (name === "files-opened" || name === "close-requested") {
    return {} as HostEvents[K];
  }
  if (name === "file-changed" || name === "file-removed") {
    return typeof record.path === "string" ? ({ path: record.path } as HostEvents[K]) : null;
  }
  if (name === "fullscreen-changed") {
    return typeof record.on === "boolean" ? ({ on: record.on } as HostEvents[K]) : null;
  }
  const phase = record.phase;
  return phase === "enter" || phase === "leave" ? ({ phase } as HostEvents[K]) : null;
}

function dispatchHostEvent(name: string, payload: unknown): void {
  if (!Object.hasOwn(listeners, name)) {
    return;
  }
  const parsed = parsePayload(name as HostEventName, payload);
  if (parsed === null) {
    return;
  }
  for (const listener of [...listeners[name as HostEventName]] as Listener<HostEventName>[]) {
    listener(parsed as never);
  }
}

/** Installs the function through which the host delivers its events. */
export function installHostEventReceiver(): void {
  window.__pellamHostEvent = dispatchHostEvent;
}

/** Listens for one kind of host event; returns the function that stops listening. */
export function onHostEvent<K extends HostEventName>(name: K, listener: Listener<K>): () => void {
  const set = listeners[name] as Set<Listener<K>>;
  set.add(listener);
  return () => {
    set.delete(listener);
  };
}
