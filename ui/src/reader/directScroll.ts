// A step to a page (the page keys) moves the column at once, from the key's own handler, when the
// column showing the document can carry the request itself: the frame that shows the new place
// then holds only the column's own update, not first a redraw of the whole window for a request
// that is cleared again in the same frame. No DOM here: the column registers how it scrolls.

import type { DocumentId } from "../types";
import type { ScrollRequest } from "./state";

/** Scrolls to `request` now; false when the column cannot yet (not measured, no such page). */
export type DirectScroller = (request: ScrollRequest) => boolean;

let shown: { doc: DocumentId; scroll: DirectScroller } | null = null;

/** Registers the column showing `doc`; the returned function takes it back. */
export function showColumn(doc: DocumentId, scroll: DirectScroller): () => void {
  const mine = { doc, scroll };
  shown = mine;
  return () => {
    if (shown === mine) {
      shown = null;
    }
  };
}

/** Scrolls the column showing `doc` to `request`; false when there is none or it cannot. */
export function scrollDirectly(doc: DocumentId, request: ScrollRequest): boolean {
  return shown !== null && shown.doc === doc && shown.scroll(request);
}
