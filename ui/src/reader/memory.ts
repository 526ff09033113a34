// What the reader remembers of each document it has shown, by path: where the reader was in it,
// how it was zoomed, and when it was last read. Opening the document again brings it back there;
// the most recently read ones are offered on the empty state.

import type { FitMode } from "../layout";
import { samePath } from "../paths";
import type { KeyValueStore } from "../services";
import { isRotation, type Rotation } from "../view/rotation";
import { activeEntry, type ReaderState } from "./state";

export const memoryKey = "pellam.documents.v1";
/** The oldest entries are dropped beyond this many. */
export const memoryLimit = 500;
/** How long a change waits before it is stored, so scrolling stores a few times a second at most. */
export const memoryDelayMs = 400;

export interface Remembered {
  path: string;
  /** 0-based page the reader showed most of. */
  page: number;
  /** Where the view stood in `page`, as a scroll request's `at`; absent for the page's top. */
  at?: number;
  fit: FitMode;
  zoom: number;
  /** The view's turn, clockwise; absent: upright. */
  rotation?: Rotation;
  /** When it was last read, in milliseconds since 1970. */
  read: number;
}

/** The place and the view settings of the document being read. */
export type Reading = Omit<Remembered, "read">;

const fitModes: readonly string[] = ["width", "page", "custom"] satisfies FitMode[];

function isNumber(value: unknown): value is number {
  return typeof value === "number" && Number.isFinite(value);
}

/** One stored entry, or null when it has no path; every other member that is not sound is dropped. */
function readEntry(value: unknown): Remembered | null {
  if (typeof value !== "object" || value === null) {
    return null;
  }
  const { path, page, at, fit, zoom, rotation, read } = value as Record<string, unknown>;
  if (typeof path !== "string" || path === "") {
    return null;
  }
  const sound = typeof fit === "string" && fitModes.includes(fit) && isNumber(zoom) && zoom > 0 && zoom <= 100;
  return {
    path,
    page: Number.isInteger(page) && (page as number) >= 0 ? (page as number) : 0,
    ...(isNumber(at) && Math.abs(at) <= 1000 ? { at } : {}),
    fit: sound ? (fit as FitMode) : "width",
    zoom: sound ? (zoom as number) : 1,
    ...(isRotation(rotation) && rotation !== 0 ? { rotation } : {}),
    read: isNumber(read) ? read : 0,
  };
}

/** The stored entries, most recently read first; anything unreadable counts as nothing. */
export function loadMemory(storage: KeyValueStore | null): Remembered[] {
  try {
    const text = storage?.getItem(memoryKey);
    const value: unknown = text ? JSON.parse(text) : null;
    if (!Array.isArray(value)) {
      return [];
    }
    const entries = value.map(readEntry).filter((entry): entry is Remembered => entry !== null);
    return entries.sort((a, b) => b.read - a.read).slice(0, memoryLimit);
  } catch {
    return [];
  }
}

export function saveMemory(storage: KeyValueStore | null, entries: readonly Remembered[]): void {
  try {
    storage?.setItem(memoryKey, JSON.stringify(entries));
  } catch {
    // A full or missing storage: the reader works on and forgets.
  }
}

/** The entries with `reading` as the most recent one, replacing the path's old entry. */
export function withReading(entries: readonly Remembered[], reading: Reading, read: number): Remembered[] {
  const rest = entries.filter((entry) => !samePath(entry.path, reading.path));
  return [{ ...reading, read }, ...rest].slice(0, memoryLimit);
}

/**
 * The reader's memory of documents. A change is taken a moment after it is announced (`touch`),
 * from what `capture` says the reader is reading then, and stored at once.
 */
export class DocumentMemory {
  private entries: Remembered[];
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly storage: KeyValueStore | null,
    private readonly capture: () => Reading | null,
    private readonly now: () => number = Date.now,
  ) {
    this.entries = loadMemory(storage);
  }

  recall(path: string): Remembered | undefined {
    return this.entries.find((entry) => samePath(entry.path, path));
  }

  /** The `count` most recently read documents, the latest first. */
  recent(count: number): Remembered[] {
    return this.entries.slice(0, count);
  }

  /** The place or the view changed: it is taken and stored shortly. */
  touch(): void {
    this.timer ??= setTimeout(() => {
      this.timer = undefined;
      this.takeNow();
    }, memoryDelayMs);
  }

  /** Takes and stores what is being read now. */
  takeNow(): void {
    const reading = this.capture();
    if (reading === null) {
      return;
    }
    this.entries = withReading(this.entries, reading, this.now());
    saveMemory(this.storage, this.entries);
  }

  forget(path: string): void {
    this.entries = this.entries.filter((entry) => !samePath(entry.path, path));
    saveMemory(this.storage, this.entries);
  }

  dispose(): void {
    clearTimeout(this.timer);
    this.timer = undefined;
  }
}

/**
 * What the reader is reading: the active document's place and view. While a scroll waits to be
 * carried out, the place is where it goes.
 */
export function readingOf(state: ReaderState, placeIn: (page: number) => number | undefined): Reading | null {
  const entry = activeEntry(state);
  if (!entry) {
    return null;
  }
  const { page, at } = state.scrollTo ?? { page: entry.page, at: placeIn(entry.page) };
  return {
    path: entry.doc.path,
    page,
    ...(at === undefined ? {} : { at }),
    fit: state.fit,
    zoom: state.zoom,
    ...keptRotation(entry),
  };
}

/** The turn of a tab or a remembered document, to carry over to another entry; nothing when upright. */
export function keptRotation(from: { rotation?: Rotation } | undefined): { rotation?: Rotation } {
  return from?.rotation ? { rotation: from.rotation } : {};
}

/** Whether a change moved the reader: another document, page, fit or zoom, or a scroll carried out. */
export function readingMoved(before: ReaderState, after: ReaderState): boolean {
  return (
    before.activeId !== after.activeId ||
    activeEntry(before)?.page !== activeEntry(after)?.page ||
    before.fit !== after.fit ||
    before.zoom !== after.zoom ||
    activeEntry(before)?.rotation !== activeEntry(after)?.rotation ||
    (before.scrollTo !== null && after.scrollTo === null)
  );
}

/** The place within a page changes with every scroll; the memory hears of it. */
export function followScrolling(memory: DocumentMemory): () => void {
  const onScroll = () => memory.touch();
  document.addEventListener("scroll", onScroll, { capture: true, passive: true });
  return () => document.removeEventListener("scroll", onScroll, { capture: true });
}

/** The fit and zoom a remembered document was last read in. */
export function rememberedZoom(remembered: Remembered | undefined): Partial<ReaderState> {
  return remembered ? { fit: remembered.fit, zoom: remembered.zoom } : {};
}

/** The view a remembered document comes back in, at `page`; its place within the page only if it is that page. */
export function rememberedView(remembered: Remembered | undefined, page: number): Partial<ReaderState> {
  if (!remembered) {
    return {};
  }
  const at = remembered.page === page ? remembered.at : undefined;
  return { ...rememberedZoom(remembered), scrollTo: at === undefined ? { page } : { page, at } };
}
