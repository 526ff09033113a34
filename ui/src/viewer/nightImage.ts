// Night mode swaps page images rather than filtering them: the back end draws night images in
// which the pictures keep their colours. Switching must still show at once, so an image drawn for
// the other mode is shown through a filter that imitates the mode in force until its
// replacement has arrived, and then simply replaced: the page is never blank in between.

import { isNightTile } from "../tiles";

/** Filters a day image to look like a night one. */
export const dayImageAtNight = "page-img-dark";
/** Filters a night image to look like a day one, for the moment after switching back. */
export const nightImageByDay = "page-img-light";

/**
 * The style classes of a shown page or thumbnail image: `base`, plus the filter that bridges an
 * image from `shownUrl` drawn for the other mode than the one in force.
 */
export function imageClass(base: string, shownUrl: string | null, dark: boolean): string {
  const night = shownUrl !== null && isNightTile(shownUrl);
  if (night === dark) {
    return base;
  }
  return `${base} ${dark ? dayImageAtNight : nightImageByDay}`;
}
