import { useEffect } from "preact/hooks";
import type { FindResults } from "../reader/findResults";
import { prefetchTile } from "./tileLoader";

/**
 * The pages the find keys lead to next: the results after and before the shown one (not
 * wrapping backwards to the last result, which moves while a search is still running), or,
 * before one is shown, the first result at or after the current page.
 */
export function nextResultPages(results: FindResults, currentHit: number, currentPage: number): number[] {
  const n = results.count;
  if (n === 0) {
    return [];
  }
  if (currentHit < 0) {
    const first = results.firstAtOrAfter(currentPage);
    return [results.page(first < 0 ? 0 : first)];
  }
  const next = results.page((currentHit + 1) % n);
  const previous = currentHit > 0 ? results.page(currentHit - 1) : next;
  return previous === next ? [next] : [next, previous];
}

/** Loads the images of `urls` ahead while they are wanted. */
export function usePrefetch(urls: readonly string[]): void {
  const key = urls.join(" ");
  useEffect(() => {
    const loads = urls.map((url) => prefetchTile(url));
    return () => loads.forEach((load) => load.cancel());
  }, [key]);
}
