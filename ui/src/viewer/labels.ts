// What the column says in place of pages.

import { fileName } from "../paths";

/** Shown while a document is being opened, until its first page is drawn. */
export function openingLabel(path: string): string {
  return `Opening ${fileName(path)}…`;
}

/** Shown for a document that opened but has no page to show. */
export function noPagesLabel(path: string): string {
  return `${fileName(path)} has no pages that can be shown.`;
}
