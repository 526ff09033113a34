// The search driver: asks the back end for matches in batches of pages after a short pause,
// from the current page to the end and then from the first page round to it, publishes what it
// has found so far, and shows the first match at or after the start page.

import { errorText } from "../bridge";
import { searchOptionArgs, type FindOptions } from "../find/options";
import type { Services } from "../services";
import type { DocumentInfo } from "../types";
import { FindResults, FindResultsBuilder } from "./findResults";
import { aboutDocument, searchFailure } from "./messages";
import { activeEntry, type ReaderState } from "./state";

export const searchBatchPages = 16;
/** Most results kept (at most some 32 MB); the rest of the document is not searched. */
export const searchResultCap = 500_000;
export const searchPauseMs = 180;

/**
 * The page ranges a search asks for, in order: from the start page on, then the pages before it.
 * The first ranges from the start page grow from a single page to a whole batch, so that a match
 * on the page shown or just after it is shown without waiting for the text of fifteen more.
 */
export function searchBatches(startPage: number, pageCount: number): { first: number; count: number }[] {
  const start = Math.max(0, Math.min(startPage, pageCount));
  const batches: { first: number; count: number }[] = [];
  let first = start;
  for (let size = 1; first < pageCount; size = Math.min(size * 2, searchBatchPages)) {
    const count = Math.min(size, pageCount - first);
    batches.push({ first, count });
    first += count;
  }
  for (first = 0; first < start; first += searchBatchPages) {
    batches.push({ first, count: Math.min(searchBatchPages, start - first) });
  }
  return batches;
}

/** What the driver needs from the reader. */
export interface FindHost {
  readonly state: ReaderState;
  update(patch: Partial<ReaderState>): void;
  showResult(index: number): void;
}

export class FindDriver {
  // Raised on every restart; a run whose token is stale changes nothing.
  private generation = 0;
  private timer: ReturnType<typeof setTimeout> | undefined;

  constructor(
    private readonly host: FindHost,
    private readonly services: Services,
  ) {}

  /** Starts a new search after `pauseMs` (the typing pause by default). */
  restart(pauseMs = searchPauseMs): void {
    this.cancel();
    this.host.update({ results: FindResults.empty, currentHit: -1, capped: false });
    const state = this.host.state;
    const entry = activeEntry(state);
    if (!state.findOpen || !entry || state.query.trim() === "") {
      this.host.update({ searching: false });
      return;
    }
    this.host.update({ searching: true });
    const token = this.generation;
    const { doc, page: startPage } = entry;
    const { query, findOptions } = state;
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.run(token, doc, query, findOptions, startPage);
    }, pauseMs);
  }

  cancel(): void {
    this.generation++;
    if (this.timer !== undefined) {
      clearTimeout(this.timer);
      this.timer = undefined;
    }
  }

  private async run(token: number, doc: DocumentInfo, query: string, options: FindOptions, startPage: number) {
    const found = new FindResultsBuilder(startPage);
    // Every hit comes with its context, for the list of results.
    const args = { id: doc.id, query, ...searchOptionArgs(options), context: true };
    try {
      for (const { first, count } of searchBatches(startPage, doc.page_count)) {
        const hits = await this.services.invoke("search_pages", { ...args, first, count });
        if (token !== this.generation) {
          return;
        }
        if (hits.length === 0) {
          continue;
        }
        const kept = hits.slice(0, searchResultCap - found.count);
        const headBefore = found.headCount;
        found.add(kept);
        const results = found.results();
        // Results before the start page come first in the document: the shown one moves along.
        const { currentHit } = this.host.state;
        const added = found.headCount - headBefore;
        this.host.update({
          results,
          currentHit: currentHit >= headBefore && added > 0 ? currentHit + added : currentHit,
        });
        // A result the user has already stepped to counts as shown. The first batches cover the
        // start page onwards, so the first result shown is the first at or after it, or, when
        // there is none, the first of the document.
        if (this.host.state.currentHit < 0) {
          const atOrAfter = results.firstAtOrAfter(startPage);
          this.host.showResult(atOrAfter >= 0 ? atOrAfter : 0);
        }
        if (found.count >= searchResultCap) {
          this.host.update({ capped: true });
          break;
        }
      }
      this.host.update({ searching: false });
    } catch (reason) {
      if (token === this.generation) {
        this.host.update({ error: aboutDocument(searchFailure(errorText(reason)), doc.path), searching: false });
      }
    }
  }
}
