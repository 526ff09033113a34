// A column taller than the web view can lay out (it caps an element's height near 2^25 px: a
// 100,000-page document needs four times that) is shown through a window: the scrolling element
// holds at most `maxCanvasHeight` pixels, and the window's origin says where in the column its top
// lies. Small moves (wheel, arrows, Page Down) scroll the column one to one; a large move (the
// scroll bar's thumb dragged, Home, End) and every re-basing put the thumb at the same fraction
// of its track as the view is of the column, so the thumb shows where the reader is. Columns that
// fit are shown as they are (origin 0). No DOM here.

/** Well below the engine's cap, so borders and rounding never reach it. */
export const maxCanvasHeight = 16_000_000;

export interface ScrollPlace {
  /** Column offset of the scrolling element's top. */
  origin: number;
  /** Column offset of the view's top. */
  offset: number;
  /** The element's scroll position: offset - origin. */
  scrollTop: number;
}

/** Height of the scrolling element for a column of `total` pixels. */
export function canvasHeight(total: number): number {
  return Math.min(total, maxCanvasHeight);
}

/** The place that shows column offset `offset` with the thumb at its proportional position. */
export function placeAt(offset: number, total: number, view: number): ScrollPlace {
  const canvas = canvasHeight(total);
  if (canvas >= total) {
    return { origin: 0, offset, scrollTop: offset };
  }
  const range = Math.max(1, total - view);
  const clamped = Math.max(0, Math.min(offset, range));
  const scrollTop = Math.round((clamped * Math.max(0, canvas - view)) / range);
  const origin = Math.round(clamped - scrollTop);
  return { origin, offset: origin + scrollTop, scrollTop };
}

/** A move of more than this many view heights in one frame is a jump, not a scroll. */
const jumpViews = 2;
/** Closer than this many view heights to an end of the window, the window is moved. */
const edgeViews = 2;

/**
 * Where the view is after the element scrolled to `scrollTop`, coming from `previous`. The
 * result's `scrollTop` differs from the argument when the window had to move.
 */
export function followScroll(
  previous: ScrollPlace,
  scrollTop: number,
  total: number,
  view: number,
): ScrollPlace {
  const canvas = canvasHeight(total);
  if (canvas >= total) {
    return { origin: 0, offset: scrollTop, scrollTop };
  }
  const range = Math.max(1, total - view);
  // The end of the element is the end of the column, whatever rounding left the window at.
  if (scrollTop >= canvas - view) {
    return placeAt(range, total, view);
  }
  if (Math.abs(scrollTop - previous.scrollTop) > jumpViews * view) {
    const offset = (scrollTop * range) / Math.max(1, canvas - view);
    return placeAt(offset, total, view);
  }
  const offset = previous.origin + scrollTop;
  const margin = edgeViews * view;
  const nearTop = scrollTop < margin && previous.origin > 0;
  const nearBottom = scrollTop > canvas - view - margin && previous.origin + canvas < total;
  if (nearTop || nearBottom) {
    return placeAt(offset, total, view);
  }
  return { origin: previous.origin, offset, scrollTop };
}

/** True when the thumb is off its proportional position and the window should be re-based. */
export function driftsFromThumb(place: ScrollPlace, total: number, view: number): boolean {
  if (canvasHeight(total) >= total) {
    return false;
  }
  return Math.abs(placeAt(place.offset, total, view).scrollTop - place.scrollTop) >= 1;
}
