// Which boxes of a column are on screen, which one shows most, and the image width to ask for.
// Shared by the page column and the thumbnail list.

export interface VerticalBox {
  top: number;
  height: number;
}

export interface Range {
  first: number;
  /** first - 1 when the range is empty. */
  last: number;
}

/** The boxes that overlap the band [offset, offset + height); binary search, then a walk. */
export function visibleRange(boxes: readonly VerticalBox[], offset: number, height: number): Range {
  if (boxes.length === 0) {
    return { first: 0, last: -1 };
  }
  let lo = 0;
  let hi = boxes.length - 1;
  while (lo < hi) {
    const mid = (lo + hi) >> 1;
    const box = boxes[mid]!;
    if (box.top + box.height <= offset) {
      lo = mid + 1;
    } else {
      hi = mid;
    }
  }
  let last = lo;
  while (last + 1 < boxes.length && boxes[last + 1]!.top < offset + height) {
    last++;
  }
  return { first: lo, last };
}

/** The box showing the most height in the band; the upper one wins a tie. */
export function mostVisiblePage(boxes: readonly VerticalBox[], offset: number, height: number): number {
  const { first, last } = visibleRange(boxes, offset, height);
  let best = 0;
  let bestHeight = -Infinity;
  for (let i = first; i <= last; i++) {
    const box = boxes[i]!;
    const shown = Math.min(box.top + box.height, offset + height) - Math.max(box.top, offset);
    if (shown > bestHeight) {
      best = i;
      bestHeight = shown;
    }
  }
  return best;
}

const tileStep = 128;

/**
 * Image width in device pixels for a box of `cssWidth`: rounded up to a multiple of 128 so that
 * nearby sizes share one image, and never below 128.
 */
export function tileWidth(cssWidth: number, ratio: number): number {
  // The small allowance keeps float noise (e.g. 1100.0000000000002) from adding a whole step.
  const steps = Math.ceil((cssWidth * ratio) / tileStep - 1e-9);
  return Math.max(tileStep, tileStep * steps);
}

/**
 * Image width in device pixels for a page of the column: the box's own width in device pixels,
 * so that the image is drawn pixel for pixel. The web view paints an image at another size by
 * resampling it at every frame, which made each scrolled frame about half again as costly.
 */
export function pageImageWidth(cssWidth: number, ratio: number): number {
  return Math.max(1, Math.round(cssWidth * ratio));
}
