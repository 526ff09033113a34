// Page labels: the names a document gives its pages ("iv" for a preface page, "A-3"). The page
// box shows the current page's label and takes either a label or a page number.

import { parsePageNumber } from "./pageNumber";
import type { PageLabels } from "./types";

/**
 * Whether the page box shows labels: the document has some, and they say more than the page
 * numbers do (some page's label is not its own number).
 */
export function showsLabels(labels: PageLabels | undefined): labels is (string | null)[] {
  return !!labels && labels.some((label, i) => label !== null && label !== "" && label !== String(i + 1));
}

/** What the page box shows for 0-based `page`: its label when the box shows labels and it has one, else its number. */
export function pageBoxText(page: number, labels: PageLabels | undefined): string {
  const label = showsLabels(labels) ? labels[page] : null;
  return label ? label : String(page + 1);
}

/**
 * How 0-based `page` is named to the user wherever a page is named: its label, with its number in
 * brackets when the two differ ("iv (4)"), else its number.
 */
export function pageName(page: number, labels: PageLabels | null | undefined): string {
  const label = labels?.[page];
  const number = String(page + 1);
  return !label || label === number ? number : `${label} (${number})`;
}

/**
 * The 0-based page that text typed into the page box names: a page label first (as typed, then
 * ignoring letter case), else a page number from 1 to `count`; null when it names no page.
 */
export function pageOfInput(text: string, labels: PageLabels | undefined, count: number): number | null {
  const typed = text.trim();
  if (typed !== "" && labels) {
    const exact = labels.findIndex((label, i) => i < count && label === typed);
    if (exact >= 0) {
      return exact;
    }
    const lower = typed.toLowerCase();
    const loose = labels.findIndex((label, i) => i < count && label !== null && label.toLowerCase() === lower);
    if (loose >= 0) {
      return loose;
    }
  }
  const number = parsePageNumber(text);
  return number !== null && number >= 1 && number <= count ? number - 1 : null;
}
