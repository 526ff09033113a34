// At a high zoom a page is drawn as a preview of the whole page under a grid of square regions at
// full resolution, of which only those in view (and a margin of one square) exist. A whole image
// of a page at 600 % is tens of megabytes of pixels and takes the engine a second; a region
// costs the same small amount at any zoom. No DOM here.

/** Above this width in device pixels a page is drawn in regions. */
export const regionThreshold = 2048;
/** A region's side in device pixels. */
export const regionSize = 512;
/** The widest page the back end cuts regions from. */
export const maxRegionPageWidth = 65536;

/** Whether a page asked for at `pageWidth` device pixels is drawn in regions. */
export function usesRegions(pageWidth: number): boolean {
  return pageWidth > regionThreshold;
}

/** The width of the whole-page image: the page's own up to the threshold, the preview's above. */
export function wholeImageWidth(pageWidth: number): number {
  return Math.min(pageWidth, regionThreshold);
}

/** A rectangle in CSS pixels. */
export interface Rect {
  left: number;
  top: number;
  width: number;
  height: number;
}

export interface RegionGridInput {
  /** The page's width in device pixels, as its regions are asked for (at most maxRegionPageWidth). */
  pageWidth: number;
  /** The page box in CSS pixels. */
  boxWidth: number;
  boxHeight: number;
  /** CSS pixels per device pixel of the page image. */
  cssPerPixel: number;
  /** The part of the view over the page, in CSS pixels from the box's top-left corner. */
  view: Rect;
}

export interface RegionCell {
  x: number;
  y: number;
  /** Whether the region lies in view, rather than in the margin around it. */
  inView: boolean;
  /** Where the region is drawn in the box, CSS pixels; its size is that of its pixels. */
  left: number;
  top: number;
}

/** The page's height in device pixels at `pageWidth`, rounded as the back end rounds it. */
export function pageHeightPixels(pageWidth: number, boxWidth: number, boxHeight: number): number {
  return boxWidth > 0 ? Math.round((pageWidth * boxHeight) / boxWidth) : 0;
}

/** The columns or rows [first, last] that the span [start, end) in device pixels touches. */
function cellSpan(start: number, end: number, count: number): [number, number] {
  const first = Math.max(0, Math.floor(start / regionSize));
  const last = Math.min(count - 1, Math.ceil(end / regionSize) - 1);
  return [first, last];
}

/**
 * The regions to show for the part of the page in view: those the view touches, and one more
 * on every side; none when the view misses the page and its margin. In rows from the top, each
 * row from the left.
 */
export function regionCells(input: RegionGridInput): RegionCell[] {
  const { pageWidth, boxWidth, boxHeight, cssPerPixel, view } = input;
  const columns = Math.ceil(pageWidth / regionSize);
  const rows = Math.ceil(pageHeightPixels(pageWidth, boxWidth, boxHeight) / regionSize);
  if (!(cssPerPixel > 0) || columns <= 0 || rows <= 0 || view.width <= 0 || view.height <= 0) {
    return [];
  }
  const [firstX, lastX] = cellSpan(view.left / cssPerPixel, (view.left + view.width) / cssPerPixel, columns);
  const [firstY, lastY] = cellSpan(view.top / cssPerPixel, (view.top + view.height) / cssPerPixel, rows);
  const cells: RegionCell[] = [];
  for (let y = Math.max(0, firstY - 1); y <= Math.min(rows - 1, lastY + 1); y++) {
    for (let x = Math.max(0, firstX - 1); x <= Math.min(columns - 1, lastX + 1); x++) {
      const inView = x >= firstX && x <= lastX && y >= firstY && y <= lastY;
      cells.push({ x, y, inView, left: x * regionSize * cssPerPixel, top: y * regionSize * cssPerPixel });
    }
  }
  return cells;
}
