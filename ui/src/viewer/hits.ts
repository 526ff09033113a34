import type { FindResults } from "../reader/findResults";
import type { HitRect } from "../types";

/** One search result as a page draws it: its position in the result list and its rectangles. */
export interface PageHit {
  index: number;
  rects: HitRect[];
}

/** A page's results, made only for the pages the column draws. */
export interface HitsByPage {
  get(page: number): readonly PageHit[] | undefined;
}

/** The pages that have results (the thumbnails' marker). */
export interface PageSet {
  has(page: number): boolean;
}

/**
 * The results of each page, taken from the compact list when a page asks; a page's list is made
 * once per list of results, so a page view that is drawn again gets the same list.
 */
export function hitsByPage(results: FindResults): HitsByPage {
  const made = new Map<number, readonly PageHit[] | undefined>();
  return {
    get(page) {
      if (made.has(page)) {
        return made.get(page);
      }
      const { first, end } = results.onPage(page);
      const hits: PageHit[] = [];
      for (let index = first; index < end; index++) {
        hits.push({ index, rects: results.rects(index) });
      }
      const list = hits.length > 0 ? hits : undefined;
      made.set(page, list);
      return list;
    },
  };
}

/** Whether result `index` is among a page's results (kept in result order). */
export function holdsHit(hits: readonly PageHit[] | undefined, index: number): boolean {
  const first = hits?.[0];
  const last = hits?.at(-1);
  return first !== undefined && last !== undefined && first.index <= index && index <= last.index;
}

export function pagesWithHits(results: FindResults): PageSet {
  return { has: (page) => results.hasPage(page) };
}
