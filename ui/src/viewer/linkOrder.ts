// The order in which the keyboard visits a page's links: the order the page's text is read in.
// Files list their links in any order (often the order they were added in), so each link takes
// the place of the text under it; a link over no text (a picture) takes the place of the text
// nearest to it. Before the page's text is known, or on a page without text, links go line by
// line from the top, left to right within a line.

/** A box on the page, in fractions of the page (x, y from the top left). */
export interface PageBoxArea {
  x: number;
  y: number;
  w: number;
  h: number;
}

/** Two boxes stand on one line when they share most of the lower one's height. */
function sameLine(a: PageBoxArea, b: PageBoxArea): boolean {
  const shared = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return shared > 0.5 * Math.min(a.h, b.h);
}

/** Lines from the top, each left to right. */
function byLines<T extends PageBoxArea>(boxes: readonly T[]): T[] {
  const lines: T[][] = [];
  for (const box of [...boxes].sort((a, b) => a.y - b.y || a.x - b.x)) {
    const line = lines.find((l) => sameLine(l[0]!, box));
    if (line) {
      line.push(box);
    } else {
      lines.push([box]);
    }
  }
  return lines.flatMap((line) => line.sort((a, b) => a.x - b.x));
}

function overlap(a: PageBoxArea, b: PageBoxArea): number {
  const w = Math.min(a.x + a.w, b.x + b.w) - Math.max(a.x, b.x);
  const h = Math.min(a.y + a.h, b.y + b.h) - Math.max(a.y, b.y);
  return w > 0 && h > 0 ? w * h : 0;
}

function distance(a: PageBoxArea, b: PageBoxArea): number {
  const dx = Math.max(0, a.x - (b.x + b.w), b.x - (a.x + a.w));
  const dy = Math.max(0, a.y - (b.y + b.h), b.y - (a.y + a.h));
  return Math.hypot(dx, dy);
}

/** Where in the reading of `runs` the link `box` stands: the first run it covers, else the nearest. */
function placeInText(box: PageBoxArea, runs: readonly PageBoxArea[]): number {
  let nearest = 0;
  let nearestDistance = Infinity;
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i]!;
    // Most of the run's height, so that a link on one line does not claim the line above it.
    if (overlap(box, run) > 0 && sameLine(box, run)) {
      return i;
    }
    const d = distance(box, run);
    if (d < nearestDistance) {
      nearest = i;
      nearestDistance = d;
    }
  }
  return nearest;
}

/**
 * `links` in reading order (a new array of the same objects), given the page's text runs in the
 * order they are read (null when not known). Links in the same place of the text keep their
 * order on the page, line by line.
 */
export function readingOrder<T extends PageBoxArea>(links: readonly T[], runs: readonly PageBoxArea[] | null): T[] {
  const lines = byLines(links);
  if (!runs || runs.length === 0) {
    return lines;
  }
  const place = new Map(lines.map((link) => [link, placeInText(link, runs)]));
  // A stable sort: the line order settles links that share a place.
  return lines.sort((a, b) => place.get(a)! - place.get(b)!);
}
