// Laying out a very long document must stay well under a frame: the target is 5 ms for 10,000
// pages. Run with `npm run bench`; the mean time per call is the figure to compare.

import { bench, describe } from "vitest";
import { layoutPages } from "./layout";
import { mostVisiblePage, visibleRange } from "./visibility";
import { layoutSpreads } from "./view/spreads";
import { pagesInView } from "./view/viewLayout";

const pages = Array.from({ length: 10_000 }, (_, i) =>
  i % 7 === 0 ? { width: 792, height: 612 } : { width: 612, height: 792 },
);
const layout = layoutPages(pages, 1.5, 1200);
const spreads = layoutSpreads(pages, 0.8, 1400, true);

describe("10,000 pages", () => {
  bench("layoutPages", () => {
    layoutPages(pages, 1.5817, 1000);
  });

  bench("visibleRange + mostVisiblePage", () => {
    visibleRange(layout.pages, 6_000_000, 900);
    mostVisiblePage(layout.pages, 6_000_000, 900);
  });

  bench("layoutSpreads (cover)", () => {
    layoutSpreads(pages, 0.8317, 1400, true);
  });

  bench("pagesInView in spreads", () => {
    pagesInView(spreads, true, { top: 3_000_000, left: 0, width: 1400, height: 900 });
  });
});
