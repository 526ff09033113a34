// Where on a page's text a point of the page lies, for selecting with the pointer: the nearest
// place between two characters, found from the runs' geometry alone, so that a point in a margin,
// between lines, below the text or under a link finds its place as well as a point on a glyph.

import type { TextRun } from "../types";

/** A place in a page's text: before character `offset` (UTF-16 units) of run `run`'s shown text. */
export interface TextPosition {
  run: number;
  offset: number;
}

/** The width of `text` in the runs' font at a size of 1. */
export type MeasureText = (text: string) => number;

/** The text a run shows: a line-end hyphen is drawn beside it, not part of it. */
export function shownText(run: TextRun): string {
  return run.hyphen ? run.text.slice(0, -1) : run.text;
}

const rightToLeft = /[\u0590-\u08FF\uFB1D-\uFDFF\uFE70-\uFEFF]/;
const leftToRight = /[A-Za-z\u00C0-\u024F\u0370-\u03FF\u0400-\u04FF]/;

/** Whether a run reads from right to left: its first letter is of a right-to-left script. */
export function readsRightToLeft(text: string): boolean {
  const rtl = text.search(rightToLeft);
  if (rtl < 0) {
    return false;
  }
  const ltr = text.search(leftToRight);
  return ltr < 0 || rtl < ltr;
}

/** The point in a run's own frame: `along` from where it begins, `across` down from its top. */
function inRunFrame(run: TextRun, aspect: number, x: number, y: number): { along: number; across: number } {
  const a = (run.angle * Math.PI) / 180;
  const dx = x - run.x * aspect;
  const dy = y - run.y;
  return { along: dx * Math.cos(a) + dy * Math.sin(a), across: -dx * Math.sin(a) + dy * Math.cos(a) };
}

/** The offsets between characters (UTF-16 units), from 0 to the text's length. */
function boundaries(text: string): number[] {
  const offsets = [0];
  let offset = 0;
  for (const character of text) {
    offset += character.length;
    offsets.push(offset);
  }
  return offsets;
}

/**
 * The offset in `run` nearest to `along` (page heights from where the run begins), or with
 * `under`, the offset of the character there.
 */
function offsetAlong(run: TextRun, aspect: number, along: number, measure: MeasureText, under: boolean): number {
  const shown = shownText(run);
  const length = run.w * aspect;
  const full = measure(run.text);
  if (!(length > 0) || !(full > 0)) {
    return along > length / 2 ? shown.length : 0;
  }
  let t = Math.min(1, Math.max(0, along / length));
  if (readsRightToLeft(run.text)) {
    t = 1 - t;
  }
  const target = t * full;
  const offsets = boundaries(shown);
  // The first boundary at or past the target, then whichever of it and the one before is nearer.
  let low = 0;
  let high = offsets.length - 1;
  while (low < high) {
    const middle = (low + high) >> 1;
    if (measure(shown.slice(0, offsets[middle])) < target) {
      low = middle + 1;
    } else {
      high = middle;
    }
  }
  if (low > 0) {
    const before = measure(shown.slice(0, offsets[low - 1]));
    const after = measure(shown.slice(0, offsets[low]));
    if (under ? after > target : target - before < after - target) {
      low -= 1;
    }
  }
  return offsets[low]!;
}

/**
 * The place in the text nearest to the point (`x`, `y`) of the upright page, as fractions of its
 * width and height; `aspect` is the page's width ÷ height. Above all upright text it is the start
 * of the page's text, below it the end; otherwise the place in the nearest run across its line
 * (then along it), clamped to that run: left of a line its start, past its end its end. Null for
 * a page without runs. With `under`, the place before the character nearest the point instead.
 */
export function nearestTextPosition(
  runs: readonly TextRun[],
  aspect: number,
  x: number,
  y: number,
  measure: MeasureText,
  under = false,
): TextPosition | null {
  if (runs.length === 0) {
    return null;
  }
  let top = Infinity;
  let bottom = -Infinity;
  for (const run of runs) {
    if (run.angle === 0) {
      top = Math.min(top, run.y);
      bottom = Math.max(bottom, run.y + run.h);
    }
  }
  if (top <= bottom && y < top) {
    return { run: 0, offset: 0 };
  }
  const lastIndex = runs.length - 1;
  if (top <= bottom && y > bottom) {
    return { run: lastIndex, offset: shownText(runs[lastIndex]!).length };
  }
  const px = x * aspect;
  let best = -1;
  let bestAcross = Infinity;
  let bestAlong = Infinity;
  let bestAt = 0;
  runs.forEach((run, i) => {
    const { along, across } = inRunFrame(run, aspect, px, y);
    const offAcross = Math.max(0, -across, across - run.h);
    const offAlong = Math.max(0, -along, along - run.w * aspect);
    const nearer = offAcross < bestAcross - 1e-9 || (offAcross <= bestAcross + 1e-9 && offAlong < bestAlong);
    if (nearer) {
      best = i;
      bestAcross = offAcross;
      bestAlong = offAlong;
      bestAt = along;
    }
  });
  return { run: best, offset: offsetAlong(runs[best]!, aspect, bestAt, measure, under) };
}

/** The runs of the line that run `index` is on, as [first, last]: runs that go on along it. */
export function lineAround(runs: readonly TextRun[], index: number): [number, number] {
  let first = index;
  while (first > 0 && runs[first]!.before === " ") {
    first -= 1;
  }
  let last = index;
  while (last + 1 < runs.length && runs[last + 1]!.before === " ") {
    last += 1;
  }
  return [first, last];
}

const words = new Intl.Segmenter(undefined, { granularity: "word" });

/** The word (or the space, or the mark) that the character at `offset` of `text` belongs to. */
export function wordAround(text: string, offset: number): [number, number] {
  for (const { index, segment } of words.segment(text)) {
    if (offset < index + segment.length) {
      return [index, index + segment.length];
    }
  }
  return [offset, offset];
}
