import { describe, expect, it, vi } from "vitest";
import { VisiblePagesReporter, wantedPages, type WantedPage } from "./visiblePages";

function reporter() {
  const sent: WantedPage[][] = [];
  let pending: (() => void) | null = null;
  const r = new VisiblePagesReporter(
    (pages) => sent.push(pages),
    (callback) => {
      pending = callback;
      return 1;
    },
  );
  const frame = () => {
    const run = pending;
    pending = null;
    run?.();
  };
  return { r, sent, frame };
}

describe("visible pages", () => {
  it("asks the window itself for the frame by default", () => {
    const frame = vi.spyOn(window, "requestAnimationFrame").mockImplementation(() => 1);
    try {
      new VisiblePagesReporter(() => {}).report({}, [[1, 0]]);
      expect(frame).toHaveBeenCalledTimes(1);
      expect(frame.mock.contexts[0]).toBe(window);
    } finally {
      frame.mockRestore();
    }
  });

  it("sends the latest pages of every view once a frame, and only when they changed", () => {
    const { r, sent, frame } = reporter();
    const column = {};
    const other = {};
    r.report(column, [[1, 4], [1, 5]]);
    r.report(column, [[1, 9], [1, 10]]);
    r.report(other, [[2, 0], [1, 9]]);
    expect(sent).toEqual([]);
    frame();
    expect(sent).toEqual([[[1, 9], [1, 10], [2, 0]]]);
    r.report(column, [[1, 10], [1, 9]]);
    frame();
    expect(sent).toHaveLength(1);
    // A view that goes away wants nothing any more.
    r.report(other, []);
    r.report(column, []);
    frame();
    expect(sent.at(-1)).toEqual([]);
  });

  it("wants a column's views and the pages loaded ahead", () => {
    expect(wantedPages(3, 6, new Set([40, 4, 1]))).toEqual([1, 3, 4, 5, 6, 40]);
    expect(wantedPages(0, -1, [])).toEqual([]);
  });
});
