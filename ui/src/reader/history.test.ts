import { describe, expect, it } from "vitest";
import { emptyHistory, historyLimit, recordJump, stepBack, stepForward, type History } from "./history";
import { jumpPatch, stepPatch } from "./navigation";
import { initialState, type ReaderState } from "./state";

const at = (page: number) => ({ page, at: 0.25 });

describe("history", () => {
  it("goes back and forward through the jumps like a browser", () => {
    // Jumps 0 → 5 → 9: Back from 9 goes to 5, then 0; Forward retraces them.
    let history = recordJump(recordJump(emptyHistory, at(0)), at(5));
    const back1 = stepBack(history, at(9))!;
    expect(back1.to).toEqual(at(5));
    const back2 = stepBack(back1.history, back1.to)!;
    expect(back2.to).toEqual(at(0));
    expect(stepBack(back2.history, back2.to)).toBeNull();
    const forward1 = stepForward(back2.history, back2.to)!;
    expect(forward1.to).toEqual(at(5));
    const forward2 = stepForward(forward1.history, forward1.to)!;
    expect(forward2.to).toEqual(at(9));
    expect(stepForward(forward2.history, forward2.to)).toBeNull();

    // A new jump after going back drops what Forward offered.
    history = recordJump(back1.history, at(5));
    expect(history.forward).toEqual([]);
    expect(history.back).toEqual([at(0), at(5)]);
  });

  it("keeps the latest positions only, Back and Forward together", () => {
    let history: History = emptyHistory;
    for (let page = 0; page < historyLimit + 20; page++) {
      history = recordJump(history, { page });
    }
    expect(history.back).toHaveLength(historyLimit);
    expect(history.back[0]).toEqual({ page: 20 });
    const step = stepBack(history, { page: 999 })!;
    expect(step.history.back.length + step.history.forward.length).toBe(historyLimit);
  });
});

describe("jumps in the reader's state", () => {
  const doc = (id: number) => ({ id, path: `/d${id}.pdf`, title: null, page_count: 50, pages: [] });
  const state = (page: number): ReaderState => ({
    ...initialState,
    documents: [
      { doc: doc(1), outline: [], page },
      { doc: doc(2), outline: [], page: 7 },
    ],
    activeId: 1,
  });
  const probe = () => 0.4;

  it("records where the reader was, per tab, and steps back to it", () => {
    const jumped = { ...state(3), ...jumpPatch(state(3), { page: 20, at: 0.1 }, probe) };
    expect(jumped.scrollTo).toEqual({ page: 20, at: 0.1 });
    expect(jumped.documents[0]!.history?.back).toEqual([{ page: 3, at: 0.4 }]);
    expect(jumped.documents[1]!.history).toBeUndefined();

    // Once there, Back returns to page 3 at the same place, and Forward goes to page 20 again.
    const there = { ...jumped, scrollTo: null, documents: jumped.documents.map((e, i) => (i === 0 ? { ...e, page: 20 } : e)) };
    const back = { ...there, ...stepPatch(there, "back", () => 0.3) };
    expect(back.scrollTo).toEqual({ page: 3, at: 0.4 });
    expect(back.documents[0]!.history?.forward).toEqual([{ page: 20, at: 0.3 }]);
    expect(stepPatch({ ...state(3), activeId: 2 }, "back", probe)).toBeNull();
  });

  it("takes a scroll still waiting to be carried out as where the reader is", () => {
    const waiting = { ...state(3), scrollTo: { page: 11 } };
    const jumped = { ...waiting, ...jumpPatch(waiting, { page: 30 }, probe) };
    expect(jumped.documents[0]!.history?.back).toEqual([{ page: 11 }]);
  });
});
