// Where the keyboard goes when a control it was in is done with: back to the page column, so
// that the arrows, Page Down, Space, n and p act on the pages again.

import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";

export function focusViewer(doc: Document = document): void {
  doc.querySelector<HTMLElement>(".viewer")?.focus({ preventScroll: true });
}

const pageBoxClass = "page-input";

/** Whether `element` is the toolbar's page box. */
export function isPageBox(element: EventTarget | null): boolean {
  return element instanceof HTMLElement && element.classList.contains(pageBoxClass);
}

/** Puts the keyboard in the toolbar's page box with its text selected, ready for a number. */
export function focusPageBox(doc: Document = document): void {
  const box = doc.querySelector<HTMLInputElement>(`.${pageBoxClass}`);
  box?.focus();
  box?.select();
}

/**
 * When the element goes away while the focus is inside it (a closed find bar or dialog), the
 * focus returns to the page column instead of falling back to the document body.
 */
export function useFocusReturnsToViewer(element: RefObject<HTMLElement | null>): void {
  useLayoutEffect(() => {
    const own = element.current;
    return () => {
      const doc = own?.ownerDocument;
      const active = doc?.activeElement ?? null;
      if (doc && own && (own.contains(active) || active === null || active === doc.body)) {
        focusViewer(doc);
      }
    };
  }, []);
}
