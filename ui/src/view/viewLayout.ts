// How a document is laid out in its view: turned by its rotation, in one column or in spreads.
// Everything the column and the zoom steps need goes through here, so that both see the same
// scale. No DOM here.

import { fitScale, layoutPages, pageGap, type FitMode, type Layout, type Size } from "../layout";
import type { PageSize } from "../types";
import { mostVisiblePage, visibleRange, type Range } from "../visibility";
import { rotatedPages, type Rotation } from "./rotation";
import { layoutSpreads, mostVisibleSpreadPage, spreadFitScale, type SpreadLayout } from "./spreads";

export interface ViewMode {
  rotation: Rotation;
  spreads: boolean;
  /** In spreads, the first page stands alone. */
  cover: boolean;
}

export const plainView: ViewMode = { rotation: 0, spreads: false, cover: true };

/** CSS pixels per point of the turned pages in `mode`. */
export function viewScale(
  fit: FitMode,
  zoom: number,
  pages: readonly PageSize[],
  viewer: Size,
  mode: ViewMode,
): number {
  const shown = rotatedPages(pages, mode.rotation);
  if (fit === "custom" || !mode.spreads) {
    return fitScale(fit, zoom, shown, viewer);
  }
  return spreadFitScale(fit, shown, viewer, mode.cover);
}

/** The boxes of the turned pages; `bands` are the rows' bands (each page's own box in a column). */
export function viewLayout(
  pages: readonly PageSize[],
  scale: number,
  viewerWidth: number,
  mode: ViewMode,
): SpreadLayout {
  const shown = rotatedPages(pages, mode.rotation);
  if (mode.spreads) {
    return layoutSpreads(shown, scale, viewerWidth, mode.cover);
  }
  const column: Layout = layoutPages(shown, scale, viewerWidth);
  return { ...column, bands: column.pages };
}

export interface ViewPort {
  top: number;
  left: number;
  width: number;
  height: number;
}

/**
 * The pages in view, and the current one: the most visible page (of a pair, by area), or
 * `chosen` (the page the reader last went to) while its row is the current one, so that going to
 * the second page of a pair makes it current though the view stays where it is.
 */
export function pagesInView(
  layout: SpreadLayout,
  spreads: boolean,
  view: ViewPort,
  chosen: number | null = null,
): Range & { current: number } {
  const range = visibleRange(layout.bands, view.top, view.height);
  let current = spreads
    ? mostVisibleSpreadPage(layout, range.first, range.last, view)
    : mostVisiblePage(layout.pages, view.top, view.height);
  if (spreads && chosen !== null && layout.bands[chosen] !== undefined && layout.bands[chosen] === layout.bands[current]) {
    current = chosen;
  }
  return { ...range, current };
}

/**
 * The scroll offset that keeps the same fraction of `page` at the top of the view when its box
 * changes other than by a zoom (a turn, spreads on or off); null when the page has no box.
 */
export function keptAcrossLayouts(before: Layout, after: Layout, page: number, offset: number): number | null {
  const was = before.pages[page];
  const now = after.pages[page];
  if (!was || !now || was.height <= 0) {
    return null;
  }
  return now.top + ((offset - was.top) * now.height) / was.height;
}

/** A point of the column as a page and fractions of that page's box (outside [0, 1] in a gap). */
export interface PagePoint {
  page: number;
  fx: number;
  fy: number;
}

/**
 * The point at content coordinates (`x`, `y`): taken in the page box it lies in, or the nearest
 * one below it; in a pair, the page whose half of the row it is in.
 */
export function pointOnPage(layout: SpreadLayout, x: number, y: number): PagePoint | null {
  const { first } = visibleRange(layout.bands, y, 1);
  let page = Math.min(first, layout.pages.length - 1);
  const next = layout.pages[page + 1];
  if (next && layout.bands[page + 1] === layout.bands[page] && x >= next.left - pageGap / 2) {
    page++;
  }
  const box = layout.pages[page];
  if (!box || box.width <= 0 || box.height <= 0) {
    return null;
  }
  return { page, fx: (x - box.left) / box.width, fy: (y - box.top) / box.height };
}

/** The page point at the centre of a view of `size` scrolled to (`left`, `top`), and where it is in the view. */
export function pointAtCentre(
  layout: SpreadLayout,
  left: number,
  top: number,
  size: Size,
): { point: PagePoint; atX: number; atY: number } | null {
  const atX = size.width / 2;
  const atY = size.height / 2;
  const point = pointOnPage(layout, left + atX, top + atY);
  return point ? { point, atX, atY } : null;
}

/**
 * The scroll offsets that show `point` at (`atX`, `atY`) of the view in `layout`: a zoom keeps
 * the point under the pointer. Taken from the point as first found, so that the steps of a
 * pinch add no rounding to one another.
 */
export function offsetsShowing(point: PagePoint, layout: Layout, atX: number, atY: number): { top: number; left: number } | null {
  const box = layout.pages[point.page];
  if (!box) {
    return null;
  }
  return { top: box.top + point.fy * box.height - atY, left: box.left + point.fx * box.width - atX };
}
