// Each tab keeps its own fit mode and zoom. The state's `fit` and `zoom` are the active tab's: the
// tab being left keeps them in its entry, and the tab coming in brings back its own.

import { initialState, type ReaderState } from "./state";

export type TabZoom = Pick<ReaderState, "fit" | "zoom">;

const defaultZoom: TabZoom = { fit: initialState.fit, zoom: initialState.zoom };

/**
 * `next` (the state after `patch`) with the fit and zoom of its active tab. The tab coming in
 * shows the fit and zoom the patch sets, else those it was left in, else the defaults; a tab that
 * takes the place of the one left (opened again, unlocked) goes on in the view shown.
 */
export function withTabZoom(before: ReaderState, patch: Partial<ReaderState>, next: ReaderState): ReaderState {
  if (next.activeId === before.activeId) {
    return next;
  }
  const leaving = before.activeId;
  const stays = next.documents.some((entry) => entry.doc.id === leaving);
  const documents = stays
    ? next.documents.map((entry) =>
        entry.doc.id === leaving ? { ...entry, zoomed: { fit: before.fit, zoom: before.zoom } } : entry,
      )
    : next.documents;
  const incoming = documents.find((entry) => entry.doc.id === next.activeId);
  const shown: TabZoom =
    "fit" in patch || "zoom" in patch
      ? { fit: next.fit, zoom: next.zoom }
      : (incoming?.zoomed ?? (leaving !== null && !stays ? { fit: before.fit, zoom: before.zoom } : defaultZoom));
  return { ...next, documents, ...shown };
}
