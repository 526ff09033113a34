// Page layout arithmetic: the scale a fit mode gives, the column of page boxes, zoom steps, and
// keeping the reading position when the scale changes. No DOM here.

import type { PageSize } from "./types";

/** Space in CSS pixels above the first page, between pages, below the last, and beside a fit. */
export const pageGap = 16;

/**
 * CSS pixels per point at a zoom of 100 %: a page shows at its physical size on a 96-dpi screen
 * (a point is 1/72 inch).
 */
export const cssPixelsPerPoint = 96 / 72;

export type FitMode = "width" | "page" | "custom";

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

// The widest page's width and the tallest page's height, once per page list: the fit is worked
// out on every redraw of the column.
const extents = new WeakMap<readonly PageSize[], Size>();

export function largestPage(pages: readonly PageSize[]): Size {
  let extent = extents.get(pages);
  if (!extent) {
    extent = { width: 0, height: 0 };
    for (const page of pages) {
      extent.width = Math.max(extent.width, page.width);
      extent.height = Math.max(extent.height, page.height);
    }
    extents.set(pages, extent);
  }
  return extent;
}

// A degenerate document (pages of zero width or height) or a viewer narrower than two gaps would
// give an unbounded or non-positive scale; such a fit falls back to 100 %.
function usableScale(scale: number): number {
  return Number.isFinite(scale) && scale > 0 ? scale : cssPixelsPerPoint;
}

/**
 * CSS pixels per point. The fit modes fit the widest page (and for "page" also the tallest), so
 * no page of a document with mixed sizes is wider than the view and the scale stays the same
 * while the reader moves through the pages.
 */
export function fitScale(fit: FitMode, zoom: number, pages: readonly PageSize[], viewer: Size): number {
  if (fit === "custom") {
    return zoom * cssPixelsPerPoint;
  }
  if (pages.length === 0 || viewer.width <= 0 || viewer.height <= 0) {
    return cssPixelsPerPoint;
  }
  const largest = largestPage(pages);
  const widthFit = (viewer.width - 2 * pageGap) / largest.width;
  if (fit === "width") {
    return usableScale(widthFit);
  }
  const heightFit = (viewer.height - 2 * pageGap) / largest.height;
  return usableScale(Math.min(widthFit, heightFit));
}

/** The zoom a scale shows, as a fraction: 1 is 100 %. */
export function zoomOfScale(scale: number): number {
  return scale / cssPixelsPerPoint;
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
 * The zoom after one step from the zoom the view shows (a fit mode's effective zoom included):
 * in goes to the first step above it, out to the last step below it. Null past either end: the
 * zoom stays as it is.
 */
export function steppedZoom(shown: number, direction: 1 | -1): number | null {
  if (direction > 0) {
    return zoomSteps.find((step) => step > shown + 0.001) ?? null;
  }
  const below = zoomSteps.filter((step) => step < shown - 0.001);
  return below.length > 0 ? below[below.length - 1]! : null;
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
