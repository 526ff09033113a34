// The back end renders page images one at a time in the order asked. Images asked for while the
// reader sweeps past pages would make the page finally landed on wait behind all of them, so the
// page tells the back end which pages it still wants: a render for any other page is then
// skipped when its turn comes. Told at most once a frame, and only when the set has changed.

import { useLayoutEffect, useRef } from "preact/hooks";
import { invoke } from "../bridge";
import type { DocumentId } from "../types";

export type WantedPage = [DocumentId, number];

/** Sends the wanted pages of every view that reports them, together, at most once a frame. */
export class VisiblePagesReporter {
  private readonly views = new Map<object, readonly WantedPage[]>();
  private frame: number | null = null;
  private sent = "";

  constructor(
    private readonly send: (pages: WantedPage[]) => void,
    // Called on the window: the web view refuses a frame request made on any other object.
    private readonly schedule: (callback: () => void) => number = (callback) => window.requestAnimationFrame(callback),
  ) {}

  /** Sets the pages `view` wants (replacing its earlier ones); an empty list for none. */
  report(view: object, pages: readonly WantedPage[]): void {
    if (pages.length === 0) {
      this.views.delete(view);
    } else {
      this.views.set(view, pages);
    }
    this.frame ??= this.schedule(() => this.flush());
  }

  private flush(): void {
    this.frame = null;
    const pages: WantedPage[] = [];
    const seen = new Set<string>();
    for (const list of this.views.values()) {
      for (const page of list) {
        const key = `${page[0]}:${page[1]}`;
        if (!seen.has(key)) {
          seen.add(key);
          pages.push(page);
        }
      }
    }
    pages.sort((a, b) => a[0] - b[0] || a[1] - b[1]);
    const text = JSON.stringify(pages);
    if (text !== this.sent) {
      this.sent = text;
      this.send(pages);
    }
  }
}

let shared: VisiblePagesReporter | undefined;

function reporter(): VisiblePagesReporter {
  // An older host without the command answers with an error: nothing to do about it.
  shared ??= new VisiblePagesReporter((pages) => void invoke("set_visible_pages", { pages }).catch(() => {}));
  return shared;
}

/** The pages of a column: its views from `first` to `last`, and those loaded `ahead`. */
export function wantedPages(first: number, last: number, ahead: Iterable<number>): number[] {
  const pages = new Set(ahead);
  for (let page = first; page <= last; page++) {
    pages.add(page);
  }
  return [...pages].sort((a, b) => a - b);
}

/**
 * Reports the pages of document `doc` that a view shows or keeps ready, on every change; none
 * once the view goes away.
 */
export function useVisiblePages(doc: DocumentId, pages: readonly number[]): void {
  const view = useRef({});
  const key = pages.join(",");
  useLayoutEffect(() => {
    reporter().report(
      view.current,
      pages.map((page): WantedPage => [doc, page]),
    );
  }, [doc, key]);
  useLayoutEffect(() => () => reporter().report(view.current, []), []);
}
