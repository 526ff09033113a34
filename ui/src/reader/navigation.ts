// Jumps, Back and Forward, and following links. A jump scrolls like any scroll request and
// records where the reader was in the active tab's history (see history.ts); scrolling, paging
// with keys and zooming are not jumps.

import { errorText, type Invoke } from "../bridge";
import { pageName } from "../pageLabels";
import type { LinkTarget, PageLabels } from "../types";
import { emptyHistory, recordJump, stepBack, stepForward, type History, type Position } from "./history";
import { aboutDocument, plainFailure, type BannerMessage } from "./messages";
import type { PlaceProbe } from "./reload";
import { activeEntry, type ReaderState, type ScrollRequest } from "./state";

/** What navigation lends from the reader. */
export interface NavigationHost {
  readonly state: ReaderState;
  update(patch: Partial<ReaderState>): void;
}

/** Where the reader is in the active document; while a scroll waits to be carried out, where it goes. */
export function readingPosition(state: ReaderState, probe: PlaceProbe): Position | null {
  const entry = activeEntry(state);
  if (!entry) {
    return null;
  }
  if (state.scrollTo) {
    return state.scrollTo;
  }
  const at = probe(entry.page);
  return at === undefined ? { page: entry.page } : { page: entry.page, at };
}

/** The active tab's history, empty for a tab that has made no jump. */
export function historyOf(state: ReaderState): History {
  return activeEntry(state)?.history ?? emptyHistory;
}

function withHistory(state: ReaderState, history: History, to: ScrollRequest): Partial<ReaderState> {
  const entry = activeEntry(state)!;
  return {
    documents: state.documents.map((e) => (e === entry ? { ...e, history } : e)),
    // A fresh object, so that going to the same place twice scrolls twice.
    scrollTo: { ...to },
  };
}

/** Scrolls to `to`, keeping the place left in the history. */
export function jumpPatch(state: ReaderState, to: ScrollRequest, probe: PlaceProbe): Partial<ReaderState> {
  const here = readingPosition(state, probe);
  if (!here) {
    return { scrollTo: to };
  }
  return withHistory(state, recordJump(historyOf(state), here), to);
}

/** Goes one place back or forward in the active tab's history; null when there is none. */
export function stepPatch(
  state: ReaderState,
  direction: "back" | "forward",
  probe: PlaceProbe,
): Partial<ReaderState> | null {
  const here = readingPosition(state, probe);
  if (!here) {
    return null;
  }
  const step = (direction === "back" ? stepBack : stepForward)(historyOf(state), here);
  return step && withHistory(state, step.history, step.to);
}

/** Where a link's destination is brought in the view: near its top (see ScrollRequest.viewAt). */
export const destinationViewAt = 0.05;

/** The scroll to an internal destination: its place near the top of the view, else the page's top. */
export function destinationScroll(page: number, at: number | null | undefined): ScrollRequest {
  return typeof at === "number" ? { page, at, viewAt: destinationViewAt } : { page };
}

/** The schemes a link may open with the system's handler; nothing else leaves the reader. */
const openedSchemes = /^(https?|mailto):/i;

/** The address a link opens, or null for one that must not be opened. */
export function openableAddress(uri: string): string | null {
  const address = uri.trim();
  // A web address written without its scheme, as some files have them.
  const full = /^www\.[^\s/:]/i.test(address) ? `http://${address}` : address;
  if (!openedSchemes.test(full)) {
    return null;
  }
  try {
    new URL(full);
  } catch {
    return null;
  }
  return full;
}

const refusedPrefix = "This link was not opened: ";

export function linkRefused(address: string): BannerMessage {
  return { text: `${refusedPrefix}${address}`, detail: null };
}

/** The banner once a link has been followed: a refusal of an earlier link no longer applies. */
function withoutRefusal(host: NavigationHost): void {
  if (host.state.error?.text.startsWith(refusedPrefix)) {
    host.update({ error: null });
  }
}

/** What a link says of itself when pointed at. */
export function linkTooltip(target: LinkTarget, labels?: PageLabels): string {
  switch (target.kind) {
    case "page":
      return `Go to page ${pageName(target.page, labels)}`;
    case "uri":
      return target.uri;
    case "other":
      return "This link leads outside the document and is not followed";
  }
}

/**
 * Follows a link of the active document: a page of it is a jump; an address opens with the
 * system's handler when it is a web or mail address, and is refused with the banner otherwise.
 */
export function followLink(
  host: NavigationHost,
  invoke: Invoke,
  target: LinkTarget,
  jump: (to: ScrollRequest) => void,
): void {
  if (target.kind === "page") {
    withoutRefusal(host);
    jump(destinationScroll(target.page, target.at));
  } else if (target.kind === "uri") {
    const address = openableAddress(target.uri);
    const about = activeEntry(host.state)?.doc.path;
    if (address === null) {
      host.update({ error: aboutDocument(linkRefused(target.uri), about) });
      return;
    }
    withoutRefusal(host);
    invoke("open_external", { url: address }).catch((reason: unknown) => {
      host.update({ error: aboutDocument(plainFailure(errorText(reason)), about) });
    });
  }
}

/** The mouse's back and forward buttons (buttons 3 and 4) go back and forward. */
export function followHistoryButtons(go: (direction: "back" | "forward") => void): () => void {
  const onMouseUp = (event: MouseEvent) => {
    if (event.button === 3 || event.button === 4) {
      event.preventDefault();
      go(event.button === 3 ? "back" : "forward");
    }
  };
  window.addEventListener("mouseup", onMouseUp);
  return () => window.removeEventListener("mouseup", onMouseUp);
}
