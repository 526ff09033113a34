/**
 * Reads a page range such as "1-3, 7" against a document of `pageCount` pages. Yields 0-based
 * indexes in order of first appearance without repeats, or null when any piece is invalid.
 */
export function parsePageRange(text: string, pageCount: number): number[] | null {
  const pieces = text
    .split(",")
    .map((piece) => piece.trim())
    .filter((piece) => piece !== "");
  if (pieces.length === 0) {
    return null;
  }
  const seen = new Set<number>();
  const pages: number[] = [];
  for (const piece of pieces) {
    const match = /^([0-9]+)(?:\s*-\s*([0-9]+))?$/.exec(piece);
    if (!match) {
      return null;
    }
    const a = Number(match[1]);
    const b = match[2] === undefined ? a : Number(match[2]);
    if (a < 1 || b < a || b > pageCount) {
      return null;
    }
    for (let page = a - 1; page <= b - 1; page++) {
      if (!seen.has(page)) {
        seen.add(page);
        pages.push(page);
      }
    }
  }
  return pages;
}
