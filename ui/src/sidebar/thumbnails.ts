// Geometry of the thumbnail list, in CSS pixels. No DOM here.

import type { PageSize } from "../types";

export const thumbWidth = 150;
/** Twice the width: a taller page is cut off at the bottom of its frame. */
export const thumbHeightCap = 300;
/** Below each frame: a 4 px gap and an 18 px line with the page number. */
export const thumbLabelBand = 22;
export const thumbGap = 14;
export const thumbOverscan = 4;
/** Stands in for the list's height until it has been measured. */
export const assumedViewHeight = 800;
/** Space left above the current thumbnail when it is scrolled into view. */
export const thumbScrollMargin = 2 * thumbGap;

export interface ThumbBox {
  top: number;
  /** Frame plus label band. */
  height: number;
  frameHeight: number;
}

export interface ThumbGeometry {
  boxes: ThumbBox[];
  totalHeight: number;
}

export function frameHeight(page: PageSize): number {
  if (!(page.width > 0)) {
    return thumbWidth;
  }
  return Math.max(0, Math.min(thumbHeightCap, Math.round((thumbWidth * page.height) / page.width)));
}

export function thumbnailBoxes(pages: readonly PageSize[]): ThumbGeometry {
  const boxes: ThumbBox[] = [];
  let top = thumbGap;
  for (const page of pages) {
    const frame = frameHeight(page);
    const height = frame + thumbLabelBand;
    boxes.push({ top, height, frameHeight: frame });
    top += height + thumbGap;
  }
  return { boxes, totalHeight: top };
}

/**
 * The scroll offset that brings a thumbnail into view, or null when it is fully visible already
 * or the list has not been measured.
 */
export function thumbScrollTarget(box: ThumbBox, offset: number, viewHeight: number): number | null {
  if (viewHeight <= 0) {
    return null;
  }
  if (box.top >= offset && box.top + box.height <= offset + viewHeight) {
    return null;
  }
  return Math.max(0, box.top - thumbScrollMargin);
}
