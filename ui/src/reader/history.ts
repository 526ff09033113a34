// Back and Forward: each tab's history of reading positions. A jump (a link, an outline entry, a
// thumbnail, a typed page number, a find result on another page) records where the reader was;
// Back returns there and Forward goes forward again, like a web browser's. Kept only while the
// tab is open.

import type { ScrollRequest } from "./state";

/** A reading position: a page and where the view stood in it (a scroll request's `at`). */
export type Position = ScrollRequest;

/** A tab keeps at most this many positions, Back and Forward together; the oldest go first. */
export const historyLimit = 100;

export interface History {
  /** The positions Back returns to, the most recent last. */
  readonly back: readonly Position[];
  /** The positions Forward goes to, the next one last. */
  readonly forward: readonly Position[];
}

export const emptyHistory: History = { back: [], forward: [] };

/** A jump from `here`: Back will return to it, and what Forward offered is dropped. */
export function recordJump(history: History, here: Position): History {
  const back = [...history.back, here];
  return { back: back.slice(Math.max(0, back.length - historyLimit)), forward: [] };
}

export interface Step {
  history: History;
  /** Where the step goes. */
  to: Position;
}

/** Back from `here`, which Forward then returns to; null when there is nowhere to go back to. */
export function stepBack(history: History, here: Position): Step | null {
  const to = history.back.at(-1);
  if (to === undefined) {
    return null;
  }
  return { history: { back: history.back.slice(0, -1), forward: [...history.forward, here] }, to };
}

/** Forward from `here`, which Back then returns to; null when there is nowhere to go forward to. */
export function stepForward(history: History, here: Position): Step | null {
  const to = history.forward.at(-1);
  if (to === undefined) {
    return null;
  }
  return { history: { back: [...history.back, here], forward: history.forward.slice(0, -1) }, to };
}
