// Turning a document's view by quarter turns: the page sizes the column lays out, rectangles of
// the upright page moved onto the turned one, and the transform that turns a page's overlays
// (text, search highlights, links) with its image. No DOM here.

import type { HitRect, PageSize } from "../types";

/** Degrees clockwise. */
export type Rotation = 0 | 90 | 180 | 270;

export const rotations: readonly Rotation[] = [0, 90, 180, 270];

export function isRotation(value: unknown): value is Rotation {
  return rotations.includes(value as Rotation);
}

/** The rotation after a quarter turn to the right (1) or to the left (-1). */
export function turned(rotation: Rotation, direction: 1 | -1): Rotation {
  return rotations[(rotations.indexOf(rotation) + direction + 4) % 4]!;
}

/** Whether the turn swaps a page's width and height. */
export function isSideways(rotation: Rotation): boolean {
  return rotation === 90 || rotation === 270;
}

// One list per page list and rotation, so that what is worked out once per list (the widest
// page) stays worked out while the reader scrolls.
const sideways = new WeakMap<readonly PageSize[], readonly PageSize[]>();

/** The page sizes as the turned view shows them; the same list when nothing is swapped. */
export function rotatedPages(pages: readonly PageSize[], rotation: Rotation): readonly PageSize[] {
  if (!isSideways(rotation)) {
    return pages;
  }
  let turnedPages = sideways.get(pages);
  if (!turnedPages) {
    turnedPages = pages.map((page) => ({ width: page.height, height: page.width }));
    sideways.set(pages, turnedPages);
  }
  return turnedPages;
}

/** A rectangle in fractions of the upright page, in fractions of the turned page. */
export function rotateRect(rect: HitRect, rotation: Rotation): HitRect {
  const { x, y, w, h } = rect;
  switch (rotation) {
    case 90:
      return { x: 1 - y - h, y: x, w: h, h: w };
    case 180:
      return { x: 1 - x - w, y: 1 - y - h, w, h };
    case 270:
      return { x: y, y: 1 - x - w, w: h, h: w };
    default:
      return rect;
  }
}

/**
 * Where the overlays of a page sit: a layer the size of the upright page, turned about its
 * top-left corner and moved back into the turned box of `width` × `height` CSS pixels. Whatever
 * is placed in it in fractions of the upright page lands where the turned image shows it.
 */
export function overlayPlacement(
  rotation: Rotation,
  width: number,
  height: number,
): { width: number; height: number; transform: string } {
  const upright = isSideways(rotation) ? { width: height, height: width } : { width, height };
  const [dx, dy] = { 0: [0, 0], 90: [width, 0], 180: [width, height], 270: [0, height] }[rotation];
  const shift = `translate(${dx}px,${dy}px)`;
  return { ...upright, transform: rotation === 0 ? "none" : `${shift} rotate(${rotation}deg)` };
}
