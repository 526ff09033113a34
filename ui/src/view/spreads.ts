// Two-page spreads: pages side by side in pairs, the first page alone when the document has a
// cover, each row centred with the page gap between its pages. The layout is a column of rows;
// every page also gets its row's vertical band, so the column's visibility arithmetic (sorted,
// non-overlapping bands) works on spreads unchanged. No DOM here.

import { cssPixelsPerPoint, pageGap, type Layout, type PageBox, type Size } from "../layout";
import type { PageSize } from "../types";
import type { VerticalBox } from "../visibility";

export interface SpreadLayout extends Layout {
  /** Each page's row: its top and height, shared by both pages of a pair. */
  bands: VerticalBox[];
}

/** The first page of the row that holds `page`. */
export function rowStart(page: number, cover: boolean): number {
  if (cover) {
    return page === 0 ? 0 : page - ((page - 1) % 2);
  }
  return page - (page % 2);
}

/** The number of pages in the row that starts at `start` (1 or 2). */
function rowLength(start: number, count: number, cover: boolean): number {
  return (cover && start === 0) || start + 1 >= count ? 1 : 2;
}

export function layoutSpreads(
  pages: readonly PageSize[],
  scale: number,
  viewerWidth: number,
  cover: boolean,
): SpreadLayout {
  const count = pages.length;
  const widths = new Float64Array(count);
  const heights = new Float64Array(count);
  // First pass: sizes, and the widest row; the rows are centred once it is known.
  let contentWidth = viewerWidth;
  for (let start = 0; start < count; ) {
    const n = rowLength(start, count, cover);
    let across = (n - 1) * pageGap;
    for (let i = start; i < start + n; i++) {
      const page = pages[i]!;
      widths[i] = Math.round(page.width * scale);
      heights[i] = Math.round(page.height * scale);
      across += widths[i]!;
    }
    contentWidth = Math.max(contentWidth, across);
    start += n;
  }
  const boxes: PageBox[] = new Array<PageBox>(count);
  const bands: VerticalBox[] = new Array<VerticalBox>(count);
  let y = pageGap;
  for (let start = 0; start < count; ) {
    const n = rowLength(start, count, cover);
    const second = n === 2 ? start + 1 : start;
    const height = Math.max(heights[start]!, heights[second]!);
    const across = n === 2 ? widths[start]! + pageGap + widths[second]! : widths[start]!;
    const band = { top: y, height };
    // "+ 0" turns the -0 of a row a fraction wider than the content into 0.
    let x = Math.round((contentWidth - across) / 2) + 0;
    for (let i = start; i < start + n; i++) {
      const width = widths[i]!;
      const boxHeight = heights[i]!;
      boxes[i] = { top: y + Math.round((height - boxHeight) / 2), left: x, width, height: boxHeight };
      bands[i] = band;
      x += width + pageGap;
    }
    y += height + pageGap;
    start += n;
  }
  return { pages: boxes, bands, totalHeight: y, contentWidth };
}

interface RowExtent {
  /** Points across the widest pair, and across the widest page alone in a row; 0 if none. */
  pair: number;
  single: number;
  /** The tallest page, in points. */
  height: number;
}

const extents = new WeakMap<readonly PageSize[], Map<boolean, RowExtent>>();

function rowExtent(pages: readonly PageSize[], cover: boolean): RowExtent {
  let byCover = extents.get(pages);
  if (!byCover) {
    byCover = new Map();
    extents.set(pages, byCover);
  }
  let extent = byCover.get(cover);
  if (!extent) {
    extent = { pair: 0, single: 0, height: 0 };
    for (let start = 0; start < pages.length; ) {
      const n = rowLength(start, pages.length, cover);
      const first = pages[start]!;
      const width = n === 2 ? first.width + pages[start + 1]!.width : first.width;
      if (n === 2) {
        extent.pair = Math.max(extent.pair, width);
        extent.height = Math.max(extent.height, pages[start + 1]!.height);
      } else {
        extent.single = Math.max(extent.single, width);
      }
      extent.height = Math.max(extent.height, first.height);
      start += n;
    }
    byCover.set(cover, extent);
  }
  return extent;
}

/**
 * CSS pixels per point for a fit mode in spreads: fit width makes the widest row (a pair with
 * the gap between its pages) fit the view, fit page also the tallest page. A custom zoom is as
 * in the column. Falls back to 100 % where a fit cannot be had, like the column.
 */
export function spreadFitScale(fit: "width" | "page", pages: readonly PageSize[], viewer: Size, cover: boolean): number {
  if (pages.length === 0 || viewer.width <= 0 || viewer.height <= 0) {
    return cssPixelsPerPoint;
  }
  const extent = rowExtent(pages, cover);
  const across = viewer.width - 2 * pageGap;
  let scale = Infinity;
  if (extent.pair > 0) {
    scale = (across - pageGap) / extent.pair;
  }
  if (extent.single > 0) {
    scale = Math.min(scale, across / extent.single);
  }
  if (fit === "page") {
    scale = Math.min(scale, (viewer.height - 2 * pageGap) / extent.height);
  }
  return Number.isFinite(scale) && scale > 0 ? scale : cssPixelsPerPoint;
}

/**
 * The page showing the most area in the view (both pages of a pair can be in view; the one the
 * reader sees more of is current); the earlier page wins a tie.
 */
export function mostVisibleSpreadPage(
  layout: SpreadLayout,
  first: number,
  last: number,
  view: { top: number; left: number; width: number; height: number },
): number {
  let best = first;
  let bestArea = -Infinity;
  for (let i = first; i <= last; i++) {
    const box = layout.pages[i]!;
    const across = Math.min(box.left + box.width, view.left + view.width) - Math.max(box.left, view.left);
    const down = Math.min(box.top + box.height, view.top + view.height) - Math.max(box.top, view.top);
    const area = Math.max(0, across) * Math.max(0, down);
    if (area > bestArea) {
      best = i;
      bestArea = area;
    }
  }
  return best;
}
