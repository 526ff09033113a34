// Answers about single pages of the column (text layouts, links), fetched from the back end after
// the pages' images. The back end serves one request at a time, tiles included, so only a couple
// are asked for at once, pages on screen first, and none while the reader scrolls: drawing what
// comes back costs the web view a frame's worth of work, which scrolling should not pay, and the
// images need the back end more then. Answers are kept per document for the pages read last and
// dropped when the document closes.

import { useEffect, useRef, useState } from "preact/hooks";
import type { DocumentId } from "../types";

/** Requests sent at once. */
const maxInFlight = 2;
/** Answers kept for each open document. */
export const pagesKept = 64;
/** How long the column must have stayed still before answers are asked for. */
const quietMs = 200;

/**
 * Calls `scrolled` at the next scroll event, once; returns the function that stops waiting for
 * it. The column is watched only while requests wait, and then at most once in a while, never at
 * every scrolled frame.
 */
export type ScrollWatch = (scrolled: () => void) => () => void;

const watchDocumentScroll: ScrollWatch = (scrolled) => {
  // Scroll events do not bubble; the column's and the sidebar's are caught on their way down.
  const options = { capture: true, passive: true, once: true } as const;
  document.addEventListener("scroll", scrolled, options);
  return () => document.removeEventListener("scroll", scrolled, options);
};

export type FetchAnswer = (doc: DocumentId, page: number) => Promise<unknown>;

export interface PageRequest {
  /** Pages on screen are asked for before the pages kept ready beside them. */
  setUrgent(urgent: boolean): void;
  /** Drops the request: `done` is not called afterwards, and an answer still on its way is not kept. */
  cancel(): void;
}

interface Waiting<T> {
  doc: DocumentId;
  page: number;
  urgent: boolean;
  order: number;
  cancelled: boolean;
  done: (answer: T | null) => void;
}

export class PageAnswers<T> {
  /** Per document, its kept answers by page, least recently used first. */
  private readonly kept = new Map<DocumentId, Map<number, T>>();
  private readonly waiting: Waiting<T>[] = [];
  private inFlight = 0;
  private nextOrder = 0;
  /** The last watch saw the column stay still for its whole length. */
  private still = false;
  private watching = false;

  constructor(
    private readonly fetchAnswer: FetchAnswer,
    /** Whether the back end's answer is sound; one that is not counts as none. */
    private readonly isAnswer: (value: unknown) => value is T,
    private readonly capacity = pagesKept,
    private readonly watchScroll: ScrollWatch = watchDocumentScroll,
  ) {}

  /**
   * Asks for the answer about `page`; `done` runs once, with the answer or with null when the
   * back end has none to give, unless the request is cancelled first. A kept answer is given at once.
   */
  request(doc: DocumentId, page: number, urgent: boolean, done: (answer: T | null) => void): PageRequest {
    const entry: Waiting<T> = { doc, page, urgent, order: this.nextOrder++, cancelled: false, done };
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

  /** Forgets the answers of a closed document, and what is still asked for it. */
  dropDocument(doc: DocumentId): void {
    this.kept.delete(doc);
    for (const entry of this.waiting) {
      if (entry.doc === doc) {
        entry.cancelled = true;
      }
    }
    this.waiting.splice(0, this.waiting.length, ...this.waiting.filter((entry) => entry.doc !== doc));
  }

  /** The kept answer about `page`, if any, without asking for it or counting it as used. */
  peek(doc: DocumentId, page: number): T | undefined {
    return this.kept.get(doc)?.get(page);
  }

  /** Pages kept for a document, least recently used first (for tests). */
  keptPages(doc: DocumentId): number[] {
    return [...(this.kept.get(doc)?.keys() ?? [])];
  }

  private keep(doc: DocumentId, page: number, answer: T): void {
    let pages = this.kept.get(doc);
    if (!pages) {
      pages = new Map();
      this.kept.set(doc, pages);
    }
    pages.delete(page);
    pages.set(page, answer);
    if (pages.size > this.capacity) {
      pages.delete(pages.keys().next().value!);
    }
  }

  /**
   * Watches the column for `quietMs` while requests wait; sending resumes after a watch that saw no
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
      const finish = (answer: T | null) => {
        this.inFlight--;
        if (!entry.cancelled) {
          if (answer !== null) {
            this.keep(entry.doc, entry.page, answer);
          }
          entry.done(answer);
        }
        this.pump();
      };
      this.fetchAnswer(entry.doc, entry.page).then(
        (answer) => finish(this.isAnswer(answer) ? answer : null),
        () => finish(null),
      );
    }
  }
}

/**
 * A page view's answer from `answers`: asked for while the view shows (doc, index), its urgency
 * following `urgent`, dropped with the view; null until it comes (or when it cannot be had).
 */
export function usePageAnswer<T>(
  answers: () => PageAnswers<T>,
  doc: DocumentId,
  index: number,
  urgent: boolean,
): T | null {
  const [answer, setAnswer] = useState<T | null>(null);
  const request = useRef<PageRequest | null>(null);
  const wanted = useRef(urgent);
  wanted.current = urgent;

  useEffect(() => {
    const pending = answers().request(doc, index, wanted.current, setAnswer);
    request.current = pending;
    return () => {
      pending.cancel();
      request.current = null;
    };
  }, [doc, index]);

  useEffect(() => {
    request.current?.setUrgent(urgent);
  }, [urgent]);

  return answer;
}
