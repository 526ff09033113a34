// Where an annotation's popup goes on its page, and how its dates read. No DOM here.

import { userLocale } from "./units";

export interface Box {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface Size {
  width: number;
  height: number;
}

/** Space between an annotation and its popup, in CSS pixels. */
const gap = 6;

/**
 * The popup's top-left corner for an annotation at `anchor` on a page of `page` size (all in CSS
 * pixels of the page box): beside the annotation on its right, else on its left, else below it,
 * and always within the page's edges (at its top-left corner when the popup is larger).
 */
export function placePopup(anchor: Box, popup: Size, page: Size): { left: number; top: number } {
  const clamp = (value: number, size: number, room: number) => Math.max(0, Math.min(value, room - size));
  const right = anchor.x + anchor.w + gap;
  const left = anchor.x - gap - popup.width;
  if (right + popup.width <= page.width) {
    return { left: right, top: clamp(anchor.y, popup.height, page.height) };
  }
  if (left >= 0) {
    return { left, top: clamp(anchor.y, popup.height, page.height) };
  }
  const below = anchor.y + anchor.h + gap;
  const top = below + popup.height <= page.height ? below : anchor.y - gap - popup.height;
  return { left: clamp(anchor.x, popup.width, page.width), top: clamp(top, popup.height, page.height) };
}

/** A date of the file (ISO 8601) in the user's locale; the text as it is when it is no date. */
export function formatDate(iso: string, locale?: string | undefined): string {
  const date = new Date(iso);
  if (Number.isNaN(date.getTime())) {
    return iso;
  }
  return date.toLocaleString(userLocale(locale ?? navigator.language), { dateStyle: "medium", timeStyle: "short" });
}
