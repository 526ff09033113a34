import { describe, expect, it, vi } from "vitest";
import type { TextLayout } from "../types";
import { TextLayouts } from "./textLayouts";

/** A back end whose answers the test gives, one page at a time. */
function fakeBackEnd() {
  const pending: { doc: number; page: number; answer: (layout: TextLayout | string) => void }[] = [];
  const fetch = (doc: number, page: number) =>
    new Promise<TextLayout>((resolve, reject) => {
      pending.push({
        doc,
        page,
        answer: (layout) => (typeof layout === "string" ? reject(layout) : resolve(layout)),
      });
    });
  const asked = () => pending.map(({ page }) => page);
  /** Answers the request for `page` and lets the promises settle. */
  const answer = async (page: number, layout: TextLayout | string = layoutOf(`page ${page}`)) => {
    const at = pending.findIndex((p) => p.page === page);
    pending.splice(at, 1)[0]!.answer(layout);
    await Promise.resolve();
    await Promise.resolve();
  };
  return { fetch, asked, answer };
}

function layoutOf(text: string): TextLayout {
  return { runs: [{ text, x: 0.1, y: 0.1, w: 0.5, h: 0.02, angle: 0 }] };
}

describe("TextLayouts", () => {
  it("asks for two layouts at a time, pages on screen first", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch);
    const got: string[] = [];
    const done = (layout: TextLayout | null) => got.push(layout?.runs[0]?.text ?? "none");
    layouts.request(1, 0, false, done);
    layouts.request(1, 1, false, done);
    layouts.request(1, 2, false, done);
    const raised = layouts.request(1, 3, false, done);
    layouts.request(1, 4, true, done);
    expect(backEnd.asked()).toEqual([0, 1]);
    raised.setUrgent(true);
    await backEnd.answer(1);
    expect(backEnd.asked()).toEqual([0, 3]);
    await backEnd.answer(0, "page 0 is out of range: PageIndexOutOfBounds");
    expect(backEnd.asked()).toEqual([3, 4]);
    expect(got).toEqual(["page 1", "none"]);
  });

  it("keeps the layouts of the pages read last, per document, and gives them at once", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch, /*capacity=*/ 2);
    for (const page of [5, 6, 7]) {
      layouts.request(1, page, true, () => {});
      await backEnd.answer(page);
    }
    layouts.request(2, 5, true, () => {});
    await backEnd.answer(5);
    expect(layouts.keptPages(1)).toEqual([6, 7]);
    expect(layouts.keptPages(2)).toEqual([5]);

    let given: TextLayout | null = null;
    layouts.request(1, 6, true, (layout) => (given = layout));
    expect(given).toEqual(layoutOf("page 6"));
    expect(backEnd.asked()).toEqual([]);
    expect(layouts.keptPages(1)).toEqual([7, 6]);

    layouts.dropDocument(1);
    expect(layouts.keptPages(1)).toEqual([]);
    expect(layouts.keptPages(2)).toEqual([5]);
  });

  it("asks for nothing while the reader scrolls, and goes on once scrolling has stopped", async () => {
    vi.useFakeTimers();
    try {
      const backEnd = fakeBackEnd();
      const layouts = new TextLayouts(backEnd.fetch, 64, () => Date.now());
      layouts.scrolled();
      layouts.request(1, 0, true, () => {});
      vi.advanceTimersByTime(150);
      layouts.scrolled();
      layouts.request(1, 1, true, () => {});
      vi.advanceTimersByTime(150);
      expect(backEnd.asked()).toEqual([]);
      vi.advanceTimersByTime(100);
      expect(backEnd.asked()).toEqual([0, 1]);
    } finally {
      vi.useRealTimers();
    }
  });

  it("drops what comes for a page that left the column, and what a closed document waits for", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch);
    const got: number[] = [];
    const left = layouts.request(1, 0, true, () => got.push(0));
    layouts.request(1, 1, true, () => got.push(1));
    layouts.request(1, 2, true, () => got.push(2)).cancel();
    layouts.request(3, 0, true, () => got.push(30));
    left.cancel();
    layouts.dropDocument(3);
    await backEnd.answer(0);
    await backEnd.answer(1);
    expect(got).toEqual([1]);
    expect(layouts.keptPages(1)).toEqual([1]);
    expect(backEnd.asked()).toEqual([]);
  });
});
