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
 * The cacheable image address of a page at a width in device pixels, turned clockwise by
 * `rotation` degrees (0, 90, 180 or 270; the width is the turned image's).
 */
export function tileUrl(id: DocumentId, page: number, width: number, rotation = 0): string {
  const turn = rotation === 0 ? "" : `&r=${rotation}`;
  return `${currentBase()}/${id}/${page}?w=${width}${turn}`;
}

/** The same image, kept out of the back end's image caches (used for printing). */
export function uncachedTileUrl(id: DocumentId, page: number, width: number): string {
  return `${tileUrl(id, page, width)}&cache=0`;
}
