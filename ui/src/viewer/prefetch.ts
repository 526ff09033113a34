import { useEffect, useMemo } from "preact/hooks";
import type { FindResults } from "../reader/findResults";
import { activeEntry, type ReaderState, type ScrollRequest } from "../reader/state";
import { usePageBoxTarget } from "../shell/pageBoxAhead";
import { prefetchTile } from "./tileLoader";

/**
 * Where the find keys lead to next: the results after and before the shown one (not wrapping
 * backwards to the last result, which moves while a search is still running), or, before one is
 * shown, the first result at or after the current page.
 */
export function nextResultTargets(
  results: FindResults,
  currentHit: number,
  currentPage: number,
): ScrollRequest[] {
  const n = results.count;
  if (n === 0) {
    return [];
  }
  const target = (index: number): ScrollRequest => ({ page: results.page(index), at: results.top(index) });
  if (currentHit < 0) {
    const first = results.firstAtOrAfter(currentPage);
    return [target(first < 0 ? 0 : first)];
  }
  const next = (currentHit + 1) % n;
  const previous = currentHit > 0 ? currentHit - 1 : next;
  return previous === next ? [target(next)] : [target(next), target(previous)];
}

/**
 * The places the reader is likely to go to next, whose pages are loaded ahead: the page being
 * typed into the page box, then where the find keys lead.
 */
export function useAheadTargets(state: ReaderState): readonly ScrollRequest[] {
  const entry = activeEntry(state);
  const currentPage = entry?.page ?? 0;
  const typed = usePageBoxTarget(state.pageInput, entry?.labels, entry?.doc.page_count ?? 0);
  const results = useMemo(
    () => nextResultTargets(state.results, state.currentHit, currentPage),
    // The current page matters only until a result is shown.
    [state.results, state.currentHit, state.currentHit < 0 ? currentPage : -1],
  );
  return useMemo(() => (typed === null ? results : [{ page: typed }, ...results]), [typed, results]);
}

/** Loads the images of `urls` ahead while they are wanted. */
export function usePrefetch(urls: readonly string[]): void {
  const key = urls.join(" ");
  useEffect(() => {
    const loads = urls.map((url) => prefetchTile(url));
    return () => loads.forEach((load) => load.cancel());
  }, [key]);
}
