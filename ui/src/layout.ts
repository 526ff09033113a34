// Page layout arithmetic: the scale a fit mode gives, the column of page boxes, zoom steps, and
// keeping the reading position when the scale changes. No DOM here.

import type { PageSize } from "./types";

/** Space in CSS pixels above the first page, between pages, below the last, and beside a fit. */
export const pageGap = 16;

export type FitMode = "width" | "page" | "actual" | "custom";

export const zoomSteps: readonly number[] = [0.25, 0.33, 0.5, 0.67, 0.75, 1, 1.25, 1.5, 2, 3, 4, 6];

/** A page's place in the scrollable content, in whole CSS pixels. */
export interface PageBox {
  top: number;
  left: number;
  width: number;
  height: number;
}

export interface Layout {
  pages: PageBox[];
  totalHeight: number;
  contentWidth: number;
}

export interface Size {
  width: number;
  height: number;
}

// A degenerate page (zero width or height) or a viewer narrower than two gaps would give an
// unbounded or non-positive scale; such a fit falls back to 100 %.
function usableScale(scale: number): number {
  return Number.isFinite(scale) && scale > 0 ? scale : 1;
}

/**
 * CSS pixels per point for a fit mode. The reference page is the current page, so documents
 * with mixed page sizes rescale as the reader moves through them.
 */
export function fitScale(
  fit: FitMode,
  zoom: number,
  pages: readonly PageSize[],
  viewer: Size,
  currentPage: number,
): number {
  if (fit === "custom") {
    return zoom;
  }
  if (fit === "actual") {
    return 1;
  }
  if (pages.length === 0 || viewer.width <= 0 || viewer.height <= 0) {
    return 1;
  }
  const reference = pages[Math.max(0, Math.min(currentPage, pages.length - 1))]!;
  const widthFit = (viewer.width - 2 * pageGap) / reference.width;
  if (fit === "width") {
    return usableScale(widthFit);
  }
  const heightFit = (viewer.height - 2 * pageGap) / reference.height;
  return usableScale(Math.min(widthFit, heightFit));
}

/** Lays the pages out in one centred column; cost is one pass over the pages. */
export function layoutPages(pages: readonly PageSize[], scale: number, viewerWidth: number): Layout {
  let contentWidth = viewerWidth;
  for (const page of pages) {
    contentWidth = Math.max(contentWidth, page.width * scale);
  }
  const boxes: PageBox[] = new Array<PageBox>(pages.length);
  let y = pageGap;
  for (let i = 0; i < pages.length; i++) {
    const page = pages[i]!;
    const width = Math.round(page.width * scale);
    const height = Math.round(page.height * scale);
    // "+ 0" turns the -0 of a page a fraction wider than the content into 0.
    boxes[i] = { top: y, left: Math.round((contentWidth - width) / 2) + 0, width, height };
    y += height + pageGap;
  }
  return { pages: boxes, totalHeight: y, contentWidth };
}

/**
 * The zoom after one step in or out. A fit mode steps from 100 %, whatever scale it shows;
 * stepping past either end keeps the end value.
 */
export function steppedZoom(fit: FitMode, zoom: number, direction: 1 | -1): number {
  const base = fit === "custom" ? zoom : 1;
  const found = zoomSteps.findIndex((step) => step > base + 0.001);
  const above = found < 0 ? zoomSteps.length : found;
  if (direction > 0) {
    return zoomSteps[Math.min(above, zoomSteps.length - 1)]!;
  }
  return zoomSteps[Math.max(0, above - 2)]!;
}

/**
 * The scroll offset that keeps the same point of the current page at the top of the view after a
 * scale change, or null when the page has no box.
 */
export function keptScrollOffset(
  oldScale: number,
  newScale: number,
  oldLayout: Layout,
  newLayout: Layout,
  page: number,
  oldOffset: number,
): number | null {
  const before = oldLayout.pages[page];
  const after = newLayout.pages[page];
  if (!before || !after) {
    return null;
  }
  return after.top + ((oldOffset - before.top) * newScale) / oldScale;
}
