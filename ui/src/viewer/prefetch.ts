import { useEffect } from "preact/hooks";
import type { FindResults } from "../reader/findResults";
import type { ScrollRequest } from "../reader/state";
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

/** Loads the images of `urls` ahead while they are wanted. */
export function usePrefetch(urls: readonly string[]): void {
  const key = urls.join(" ");
  useEffect(() => {
    const loads = urls.map((url) => prefetchTile(url));
    return () => loads.forEach((load) => load.cancel());
  }, [key]);
}
