// Moving between form fields with the keyboard, in the document's order across pages.

import type { DocumentId, FormField } from "../types";
import { formStore } from "./formStore";

/** Names a widget's control: its document, page and place among the page's widgets. */
export function fieldKey(doc: DocumentId, page: number, at: number): string {
  return `${doc}:${page}:${at}`;
}

/** Whether the keyboard stops at a widget: one the user can change. */
function isStop(field: FormField): boolean {
  return !field.read_only && field.kind !== "button" && field.kind !== "signature";
}

/**
 * The widget after (`step` 1) or before (-1) the one at `at` on `page`, among `fields` in the
 * document's order, as its page and its place among the page's widgets; wraps around; null when
 * there is no other.
 */
export function nextField(
  fields: readonly FormField[],
  page: number,
  at: number,
  step: 1 | -1,
): { page: number; at: number } | null {
  const places: { page: number; at: number; stop: boolean }[] = [];
  let onPage = 0;
  let current = -1;
  for (let i = 0; i < fields.length; i++) {
    const field = fields[i]!;
    onPage = i > 0 && fields[i - 1]!.page === field.page ? onPage + 1 : 0;
    if (field.page === page && onPage === at) current = places.length;
    places.push({ page: field.page, at: onPage, stop: isStop(field) });
  }
  if (current < 0) return null;
  for (let n = 1; n < places.length; n++) {
    const place = places[(current + step * n + places.length * n) % places.length]!;
    if (place.stop) return { page: place.page, at: place.at };
  }
  return null;
}

/** Puts the focus on a widget's control, bringing its page into view first when it is not drawn. */
export function focusField(doc: DocumentId, page: number, at: number): void {
  const control = document.querySelector<HTMLElement>(`[data-field="${fieldKey(doc, page, at)}"]`);
  if (control) {
    control.focus({ preventScroll: true });
    control.scrollIntoView({ block: "nearest", inline: "nearest" });
    return;
  }
  formStore().requestFocus(doc, page, at);
}
