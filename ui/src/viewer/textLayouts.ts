// The text layouts of the pages in the column, fetched from the back end after their images. The
// back end serves one request at a time, tiles included, so only a couple of layouts are asked for
// at once, pages on screen first, and none while the reader scrolls: laying out a page's text
// costs the web view a frame's worth of work, which scrolling should not pay, and the images
// need the back end more then. Layouts are kept per document for the pages read last and dropped
// when the document closes.

import { invoke } from "../bridge";
import type { DocumentId, TextLayout } from "../types";

/** Layout requests sent at once. */
const maxInFlight = 2;
/** Layouts kept for each open document. */
const pagesKept = 64;
/** How long the column must have stayed still before layouts are asked for. */
const quietMs = 200;

/**
 * Calls `scrolled` at the next scroll event, once; returns the function that stops waiting for
 * it. The column is watched only while layouts wait, and then at most once in a while, never at
 * every scrolled frame.
 */
export type ScrollWatch = (scrolled: () => void) => () => void;

const watchDocumentScroll: ScrollWatch = (scrolled) => {
  // Scroll events do not bubble; the column's and the sidebar's are caught on their way down.
  const options = { capture: true, passive: true, once: true } as const;
  document.addEventListener("scroll", scrolled, options);
  return () => document.removeEventListener("scroll", scrolled, options);
};

export type FetchLayout = (doc: DocumentId, page: number) => Promise<TextLayout>;

export interface LayoutRequest {
  /** Pages on screen are asked for before the pages kept ready beside them. */
  setUrgent(urgent: boolean): void;
  /** Drops the request: `done` is not called afterwards, and an answer still on its way is not kept. */
  cancel(): void;
}

interface Waiting {
  doc: DocumentId;
  page: number;
  urgent: boolean;
  order: number;
  cancelled: boolean;
  done: (layout: TextLayout | null) => void;
}

function isLayout(value: unknown): value is TextLayout {
  return typeof value === "object" && value !== null && Array.isArray((value as TextLayout).runs);
}

export class TextLayouts {
  /** Per document, its kept layouts by page, least recently used first. */
  private readonly kept = new Map<DocumentId, Map<number, TextLayout>>();
  private readonly waiting: Waiting[] = [];
  private inFlight = 0;
  private nextOrder = 0;
  /** The last watch saw the column stay still for its whole length. */
  private still = false;
  private watching = false;

  constructor(
    private readonly fetchLayout: FetchLayout = (doc, page) =>
      invoke("page_text_layout", { id: doc, page }),
    private readonly capacity = pagesKept,
    private readonly watchScroll: ScrollWatch = watchDocumentScroll,
  ) {}

  /**
   * Asks for the layout of `page`; `done` runs once, with the layout or with null when the back
   * end has none to give, unless the request is cancelled first. A kept layout is given at once.
   */
  request(
    doc: DocumentId,
    page: number,
    urgent: boolean,
    done: (layout: TextLayout | null) => void,
  ): LayoutRequest {
    const entry: Waiting = { doc, page, urgent, order: this.nextOrder++, cancelled: false, done };
    const kept = this.kept.get(doc)?.get(page);
    if (kept) {
      this.keep(doc, page, kept);
      done(kept);
    } else {
      this.waiting.push(entry);
      this.pump();
    }
    return {
      setUrgent: (next) => {
        entry.urgent = next;
      },
      cancel: () => {
        entry.cancelled = true;
        const at = this.waiting.indexOf(entry);
        if (at >= 0) {
          this.waiting.splice(at, 1);
        }
      },
    };
  }

  /** Forgets the layouts of a closed document, and what is still asked for it. */
  dropDocument(doc: DocumentId): void {
    this.kept.delete(doc);
    for (const entry of this.waiting) {
      if (entry.doc === doc) {
        entry.cancelled = true;
      }
    }
    this.waiting.splice(0, this.waiting.length, ...this.waiting.filter((entry) => entry.doc !== doc));
  }

  /** Pages kept for a document, least recently used first (for tests). */
  keptPages(doc: DocumentId): number[] {
    return [...(this.kept.get(doc)?.keys() ?? [])];
  }

  private keep(doc: DocumentId, page: number, layout: TextLayout): void {
    let pages = this.kept.get(doc);
    if (!pages) {
      pages = new Map();
      this.kept.set(doc, pages);
    }
    pages.delete(page);
    pages.set(page, layout);
    if (pages.size > this.capacity) {
      pages.delete(pages.keys().next().value!);
    }
  }

  /**
   * Watches the column for `quietMs` while layouts wait; sending resumes after a watch that saw no
   * scrolling. Once nothing waits, nothing is watched, and the next request waits for a fresh
   * watch, as scrolling may have started meanwhile.
   */
  private watch(): void {
    if (this.watching) {
      return;
    }
    this.watching = true;
    let scrolled = false;
    const stop = this.watchScroll(() => {
      scrolled = true;
      this.still = false;
    });
    setTimeout(() => {
      stop();
      this.watching = false;
      this.still = !scrolled && this.waiting.length > 0;
      this.pump();
    }, quietMs);
  }

  private pump(): void {
    if (this.waiting.length === 0) {
      return;
    }
    this.watch();
    if (!this.still) {
      return;
    }
    while (this.inFlight < maxInFlight && this.waiting.length > 0) {
      let best = 0;
      for (let i = 1; i < this.waiting.length; i++) {
        const a = this.waiting[i]!;
        const b = this.waiting[best]!;
        if (a.urgent !== b.urgent ? a.urgent : a.order < b.order) {
          best = i;
        }
      }
      const entry = this.waiting.splice(best, 1)[0]!;
      this.inFlight++;
      const finish = (layout: TextLayout | null) => {
        this.inFlight--;
        if (!entry.cancelled) {
          if (layout) {
            this.keep(entry.doc, entry.page, layout);
          }
          entry.done(layout);
        }
        this.pump();
      };
      this.fetchLayout(entry.doc, entry.page).then(
        (layout) => finish(isLayout(layout) ? layout : null),
        () => finish(null),
      );
    }
  }
}

let shared: TextLayouts | undefined;

export function textLayouts(): TextLayouts {
  shared ??= new TextLayouts();
  return shared;
}

/** Starts over with `layouts` (tests hand in one with a fake back end). */
export function setTextLayouts(layouts: TextLayouts | undefined): void {
  shared = layouts;
}
