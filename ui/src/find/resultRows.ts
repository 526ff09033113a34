// Geometry and text of the rows of the results list. No DOM here.

import type { HitContext } from "../types";

/** Every row has the same height, so the rows in view follow from the scroll offset alone. */
export const resultRowHeight = 46;
export const resultOverscan = 6;
/** Most characters shown before the match, so that the match stays in view in a narrow list. */
export const shownBeforeChars = 24;

/** The rows to draw for a list scrolled to `offset` and `height` tall: from `first` to `last`. */
export function rowsInView(offset: number, height: number, count: number): { first: number; last: number } {
  const first = Math.max(0, Math.floor(offset / resultRowHeight) - resultOverscan);
  const last = Math.min(count - 1, Math.ceil((offset + height) / resultRowHeight) + resultOverscan);
  return { first, last };
}

/** The scroll offset that brings row `index` into the middle of the view, or null when it is in view. */
export function rowScrollTarget(index: number, offset: number, height: number): number | null {
  const top = index * resultRowHeight;
  if (height <= 0 || (top >= offset && top + resultRowHeight <= offset + height)) {
    return null;
  }
  return Math.max(0, top - (height - resultRowHeight) / 2);
}

/**
 * The text before the match as a row shows it: its last `shownBeforeChars` characters at most,
 * from the start of a word when one begins there, after an ellipsis when cut.
 */
export function shownBefore(before: string): string {
  const chars = [...before];
  if (chars.length <= shownBeforeChars) {
    return before;
  }
  const tail = chars.slice(chars.length - shownBeforeChars).join("");
  const space = tail.indexOf(" ");
  return `…${space >= 0 && space < tail.length - 1 ? tail.slice(space + 1) : tail}`;
}

/** The row's text in three parts: before, the match (marked), after. */
export function rowText(context: HitContext): [string, string, string] {
  return [shownBefore(context.before), context.match, context.after];
}
