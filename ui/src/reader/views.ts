// The ways of viewing the active document: its turn, spreads, full screen and the presentation.
// Operations on the reader's state; the views that show them are the column, the toolbar's view
// controls and the presentation.

import { errorText } from "../bridge";
import type { FindResults } from "./findResults";
import { plainFailure } from "./messages";
import type { Reader } from "./reader";
import { activeEntry, type ReaderState } from "./state";
import { rotateRect, turned, type Rotation } from "../view/rotation";
import type { ViewMode } from "../view/viewLayout";

/** The active document's turn. */
export function rotationOf(state: ReaderState): Rotation {
  return activeEntry(state)?.rotation ?? 0;
}

/** Turns the active document's view a quarter to the right (1) or left (-1). */
export function rotateView(reader: Reader, direction: 1 | -1): void {
  const entry = activeEntry(reader.state);
  if (!entry) {
    return;
  }
  const rotation = turned(entry.rotation ?? 0, direction);
  const { rotation: _old, ...rest } = entry;
  const next = rotation === 0 ? rest : { ...rest, rotation };
  reader.update({ documents: reader.state.documents.map((e) => (e === entry ? next : e)) });
}

export function toggleSpreads(reader: Reader): void {
  reader.update({ spreads: !reader.state.spreads });
}

export function toggleCover(reader: Reader): void {
  reader.update({ cover: !reader.state.cover });
}

let modes: { key: string; mode: ViewMode } | null = null;

/** The view mode of the active document; the same object while nothing in it changes. */
export function viewModeOf(state: ReaderState): ViewMode {
  const mode: ViewMode = { rotation: rotationOf(state), spreads: state.spreads, cover: state.cover };
  const key = `${mode.rotation} ${mode.spreads} ${mode.cover}`;
  if (modes?.key !== key) {
    modes = { key, mode };
  }
  return modes.mode;
}

/** Where a search result's top lies in its page as turned, as a fraction of the page's height. */
export function turnedTop(results: FindResults, index: number, rotation: Rotation): number {
  if (rotation === 0) {
    return results.top(index);
  }
  return Math.min(...results.rects(index).map((rect) => rotateRect(rect, rotation).y));
}

// ---- full screen ----

/** Asks the host for full screen on or off; the state follows what the host then reports. */
export async function setFullscreen(reader: Reader, on: boolean): Promise<void> {
  try {
    await reader.services.invoke("set_fullscreen", { on });
  } catch (reason) {
    reader.update({ error: plainFailure(errorText(reason)) });
  }
}

/** The host's word on the window: the toolbar hides and shows with it, and the sidebar starts hidden. */
export function fullscreenChanged(reader: Reader, on: boolean): void {
  if (reader.state.fullscreen !== on) {
    reader.update({ fullscreen: on, fullscreenSidebar: false });
  }
}

/** Whether the sidebar shows: in full screen only when asked for there, else as the preference says. */
export function sidebarShown(state: ReaderState): boolean {
  return state.fullscreen ? state.fullscreenSidebar : state.sidebarOpen;
}

// ---- presentation ----

// Whether the window was full screen before a reader's presentation; it goes back to that.
const fullscreenBefore = new WeakMap<Reader, boolean>();

/** Shows the current page alone, full screen, on black. */
export function startPresentation(reader: Reader): void {
  const entry = activeEntry(reader.state);
  if (!entry || entry.doc.page_count === 0 || reader.state.presenting !== null) {
    return;
  }
  fullscreenBefore.set(reader, reader.state.fullscreen);
  reader.update({ presenting: entry.page, findOpen: false });
  if (!reader.state.fullscreen) {
    void setFullscreen(reader, true);
  }
}

export type PresentationStep = "next" | "previous" | "first" | "last";

export function stepPresentation(reader: Reader, step: PresentationStep): void {
  const { presenting } = reader.state;
  const entry = activeEntry(reader.state);
  if (presenting === null || !entry) {
    return;
  }
  const last = entry.doc.page_count - 1;
  const page = { next: presenting + 1, previous: presenting - 1, first: 0, last }[step];
  const clamped = Math.max(0, Math.min(last, page));
  if (clamped !== presenting) {
    reader.update({ presenting: clamped });
  }
}

/** Ends the presentation; the column shows the page it ended on. */
export function endPresentation(reader: Reader): void {
  const { presenting } = reader.state;
  if (presenting === null) {
    return;
  }
  reader.update({ presenting: null, scrollTo: { page: presenting } });
  if (!fullscreenBefore.get(reader)) {
    void setFullscreen(reader, false);
  }
}
