// Addresses of rendered page images. The tile scheme is reached as a plain scheme everywhere
// except on Windows, whose web view only serves custom schemes under an http host name.

import type { DocumentId } from "./types";

export function tileBase(userAgent: string): string {
  return userAgent.includes("Windows") ? "http://pdftile.localhost" : "pdftile://localhost";
}

let base: string | undefined;

function currentBase(): string {
  base ??= tileBase(navigator.userAgent);
  return base;
}

/**
 * The cacheable image address of a page at a width in device pixels; `night` asks for the page
 * in night colours with its pictures kept as they are, `rotation` turns it clockwise by that many
 * degrees (0, 90, 180 or 270; the width is the turned image's).
 */
export function tileUrl(
  id: DocumentId,
  page: number,
  width: number,
  night = false,
  rotation = 0,
  revision = 0,
): string {
  const turn = rotation === 0 ? "" : `&r=${rotation}`;
  return `${documentTiles(id)}${page}?w=${width}${revisionParameter(revision)}${night ? nightParameter : ""}${turn}`;
}

/** The start shared by the addresses of every image of document `id`. */
export function documentTiles(id: DocumentId): string {
  return `${currentBase()}/${id}/`;
}

/** The page's form revision ("v="): a page whose look changed in memory gets new addresses. */
function revisionParameter(revision: number): string {
  return revision === 0 ? "" : `&v=${revision}`;
}

const nightParameter = "&night=1";

/** The form revision an image address built here asks for (0 without one). */
export function revisionOf(url: string): number {
  const found = /[?&]v=(\d+)/.exec(url);
  return found ? Number(found[1]) : 0;
}

/** Whether an image address built here asks for the night colours. */
export function isNightTile(url: string): boolean {
  return url.endsWith(nightParameter);
}

/**
 * The cacheable address of one square region of a page drawn `width` device pixels wide: the
 * `size`-pixel square in column `x` and row `y`, cut at the page's edges.
 */
export function regionTileUrl(
  id: DocumentId,
  page: number,
  width: number,
  region: { x: number; y: number; size: number },
  night = false,
  revision = 0,
): string {
  return `${tileUrl(id, page, width, false, 0, revision)}&x=${region.x}&y=${region.y}&ts=${region.size}${night ? nightParameter : ""}`;
}
