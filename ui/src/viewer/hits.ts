import type { HitRect, SearchHit } from "../types";

/** One search result as a page draws it: its position in the result list and its rectangles. */
export interface PageHit {
  index: number;
  rects: HitRect[];
}

export type HitsByPage = ReadonlyMap<number, readonly PageHit[]>;

/** Groups the results by page, keeping their order. */
export function hitsByPage(results: readonly SearchHit[]): HitsByPage {
  const byPage = new Map<number, PageHit[]>();
  results.forEach((hit, index) => {
    const list = byPage.get(hit.page);
    const entry = { index, rects: hit.rects };
    if (list) {
      list.push(entry);
    } else {
      byPage.set(hit.page, [entry]);
    }
  });
  return byPage;
}
