// The search driver: asks the back end for matches in batches of pages after a short pause,
// publishes what it has found so far, and shows the first match at or after the start page.

import { errorText } from "../bridge";
import type { Services } from "../services";
import type { DocumentInfo, SearchHit } from "../types";
import { activeEntry, type ReaderState } from "./state";

export const searchBatchPages = 16;
export const searchResultCap = 2000;
export const searchPauseMs = 180;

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

  restart(): void {
    this.cancel();
    this.host.update({ results: [], currentHit: -1, capped: false });
    const state = this.host.state;
    const entry = activeEntry(state);
    if (!state.findOpen || !entry || state.query.trim() === "") {
      this.host.update({ searching: false });
      return;
    }
    this.host.update({ searching: true });
    const token = this.generation;
    const { doc, page: startPage } = entry;
    const query = state.query;
    this.timer = setTimeout(() => {
      this.timer = undefined;
      void this.run(token, doc, query, startPage);
    }, searchPauseMs);
  }

  cancel(): void {
    this.generation++;
    if (this.timer !== undefined) {
      clearTimeout(this.timer);
      this.timer = undefined;
    }
  }

  private async run(token: number, doc: DocumentInfo, query: string, startPage: number) {
    const found: SearchHit[] = [];
    let shown = false;
    try {
      for (let first = 0; first < doc.page_count; first += searchBatchPages) {
        const hits = await this.services.invoke("search_pages", {
          id: doc.id,
          query,
          first,
          count: searchBatchPages,
        });
        if (token !== this.generation) {
          return;
        }
        if (hits.length === 0) {
          continue;
        }
        for (const hit of hits) {
          if (found.length >= searchResultCap) {
            break;
          }
          found.push(hit);
        }
        const capped = found.length >= searchResultCap;
        this.host.update({ results: found.slice() });
        // A result the user has already stepped to counts as shown.
        shown ||= this.host.state.currentHit >= 0;
        if (!shown) {
          const index = found.findIndex((hit) => hit.page >= startPage);
          if (index >= 0) {
            this.host.showResult(index);
            shown = true;
          }
        }
        if (capped) {
          this.host.update({ capped: true });
          break;
        }
      }
      // A result the user stepped to during the last batches counts as shown as well.
      if (!shown && this.host.state.currentHit < 0 && found.length > 0) {
        // Every match lies before the start page: the search wrapped around.
        this.host.showResult(0);
      }
      this.host.update({ searching: false });
    } catch (reason) {
      if (token === this.generation) {
        this.host.update({ error: errorText(reason), searching: false });
      }
    }
  }
}
