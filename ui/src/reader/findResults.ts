// Search results in a compact form: a page index and the rectangles of each result in flat typed
// arrays (40 bytes for a one-rectangle result), so a document with a hundred thousand
// matches keeps them all, and the text around each (three strings a result, for the list). Results are in document order. The search covers the pages from its
// start page to the end first and then wraps round to the pages before it, so they are kept in
// two runs, each appended to in ascending page order: the pages before the start page (`head`)
// and the rest (`tail`). A result's index is its position in the document: head, then tail.

import type { HitContext, HitRect, SearchHit } from "../types";

const floatsPerRect = 4;

/** The first `count` results of a run; never changes once taken. */
interface RunView {
  readonly count: number;
  readonly pages: Uint32Array;
  /** Where result i's rectangles end, in rectangles; they start where result i - 1's end. */
  readonly rectEnds: Uint32Array;
  readonly rects: Float64Array;
  /** Before, match and after of each result, three entries a result ("" for a result without). */
  readonly contexts: readonly string[];
}

const emptyRun: RunView = {
  count: 0,
  pages: new Uint32Array(0),
  rectEnds: new Uint32Array(0),
  rects: new Float64Array(0),
  contexts: [],
};

function grown<T extends Uint32Array | Float64Array>(array: T, needed: number): T {
  if (needed <= array.length) {
    return array;
  }
  const bigger = new (array.constructor as new (length: number) => T)(Math.max(needed, array.length * 2, 64));
  bigger.set(array);
  return bigger;
}

/**
 * An append-only run of results. Appending writes only past the end of every view taken so far
 * and grows by copying into new arrays, so earlier views stay valid without a copy of their own.
 */
class Run {
  private view: RunView = emptyRun;
  // Appended to in place: a view reads only its own first `count` results' entries.
  private readonly contexts: string[] = [];

  get count(): number {
    return this.view.count;
  }

  append(hits: readonly SearchHit[]): void {
    const { count } = this.view;
    const rectCount = count === 0 ? 0 : this.view.rectEnds[count - 1]!;
    let added = 0;
    for (const hit of hits) added += hit.rects.length;
    const pages = grown(this.view.pages, count + hits.length);
    const rectEnds = grown(this.view.rectEnds, count + hits.length);
    const rects = grown(this.view.rects, (rectCount + added) * floatsPerRect);
    let i = count;
    let r = rectCount;
    for (const hit of hits) {
      pages[i] = hit.page;
      const context = hit.context;
      this.contexts.push(context?.before ?? "", context?.match ?? "", context?.after ?? "");
      for (const rect of hit.rects) {
        const at = r * floatsPerRect;
        rects[at] = rect.x;
        rects[at + 1] = rect.y;
        rects[at + 2] = rect.w;
        rects[at + 3] = rect.h;
        r++;
      }
      rectEnds[i] = r;
      i++;
    }
    this.view = { count: i, pages, rectEnds, rects, contexts: this.contexts };
  }

  snapshot(): RunView {
    return this.view;
  }
}

function rectsOf(run: RunView, i: number): HitRect[] {
  const start = i === 0 ? 0 : run.rectEnds[i - 1]!;
  const end = run.rectEnds[i]!;
  const rects: HitRect[] = [];
  for (let r = start; r < end; r++) {
    const at = r * floatsPerRect;
    rects.push({ x: run.rects[at]!, y: run.rects[at + 1]!, w: run.rects[at + 2]!, h: run.rects[at + 3]! });
  }
  return rects;
}

/** The index of the first result in `run` whose page is at least `page` (count when none). */
function lowerBound(run: RunView, page: number): number {
  let lo = 0;
  let hi = run.count;
  while (lo < hi) {
    const mid = (lo + hi) >>> 1;
    if (run.pages[mid]! < page) lo = mid + 1;
    else hi = mid;
  }
  return lo;
}

/** The results found so far, as published to the views. Immutable. */
export class FindResults {
  static readonly empty = new FindResults(emptyRun, emptyRun);

  constructor(
    private readonly head: RunView,
    private readonly tail: RunView,
  ) {}

  get count(): number {
    return this.head.count + this.tail.count;
  }

  private locate(index: number): [RunView, number] {
    return index < this.head.count ? [this.head, index] : [this.tail, index - this.head.count];
  }

  page(index: number): number {
    const [run, i] = this.locate(index);
    return run.pages[i]!;
  }

  rects(index: number): HitRect[] {
    const [run, i] = this.locate(index);
    return rectsOf(run, i);
  }

  /** The text around result `index`. */
  context(index: number): HitContext {
    const [run, i] = this.locate(index);
    const at = i * 3;
    return { before: run.contexts[at] ?? "", match: run.contexts[at + 1] ?? "", after: run.contexts[at + 2] ?? "" };
  }

  /** The top of result `index`'s first rectangle, as a fraction of its page's height. */
  top(index: number): number {
    const [run, i] = this.locate(index);
    const start = i === 0 ? 0 : run.rectEnds[i - 1]!;
    return run.rects[start * floatsPerRect + 1]!;
  }

  /** The index of the first result at or after `page`, or -1 when there is none. */
  firstAtOrAfter(page: number): number {
    const inHead = lowerBound(this.head, page);
    if (inHead < this.head.count) {
      return inHead;
    }
    const inTail = lowerBound(this.tail, page);
    return inTail < this.tail.count ? this.head.count + inTail : -1;
  }

  /** The indexes of the results on `page`: from `first` up to but not including `end`. */
  onPage(page: number): { first: number; end: number } {
    const first = this.firstAtOrAfter(page);
    if (first < 0) {
      return { first: this.count, end: this.count };
    }
    const next = this.firstAtOrAfter(page + 1);
    return { first, end: next < 0 ? this.count : next };
  }

  hasPage(page: number): boolean {
    const first = this.firstAtOrAfter(page);
    return first >= 0 && this.page(first) === page;
  }

  /** Bytes held by the typed arrays (including room reserved for the next appends). */
  get byteLength(): number {
    const run = (r: RunView) => r.pages.byteLength + r.rectEnds.byteLength + r.rects.byteLength;
    return run(this.head) + run(this.tail);
  }
}

/** Collects one search's results; the pages before `startPage` come after the rest. */
export class FindResultsBuilder {
  private readonly head = new Run();
  private readonly tail = new Run();

  constructor(private readonly startPage: number) {}

  get count(): number {
    return this.head.count + this.tail.count;
  }

  get headCount(): number {
    return this.head.count;
  }

  /** Adds one batch's hits, all on pages on the same side of the start page, in page order. */
  add(hits: readonly SearchHit[]): void {
    if (hits.length > 0) {
      (hits[0]!.page < this.startPage ? this.head : this.tail).append(hits);
    }
  }

  results(): FindResults {
    return new FindResults(this.head.snapshot(), this.tail.snapshot());
  }
}
