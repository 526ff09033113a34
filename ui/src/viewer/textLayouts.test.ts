import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { TextLayout } from "../types";
import { TextLayouts, type ScrollWatch } from "./textLayouts";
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
  return { runs: [{ text, x: 0.1, y: 0.1, w: 0.5, h: 0.02, angle: 0, before: "\n", hyphen: false }] };
}

/** A column the test scrolls; those watching it hear of the next scroll, once. */
function fakeColumn() {
  const watchers = new Set<() => void>();
  const watch: ScrollWatch = (scrolled) => {
    watchers.add(scrolled);
    return () => watchers.delete(scrolled);
  };
  const scroll = () => {
    const told = [...watchers];
    watchers.clear();
    told.forEach((scrolled) => scrolled());
  };
  return { watch, scroll, watched: () => watchers.size };
}

/** Lets the column stay still long enough for the layouts to be asked for. */
const stayStill = () => vi.advanceTimersByTime(200);

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

describe("TextLayouts", () => {
  it("asks for two layouts at a time, pages on screen first", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch, 64, fakeColumn().watch);
    const got: string[] = [];
    const done = (layout: TextLayout | null) => got.push(layout?.runs[0]?.text ?? "none");
    layouts.request(1, 0, false, done);
    layouts.request(1, 1, false, done);
    layouts.request(1, 2, false, done);
    const raised = layouts.request(1, 3, false, done);
    layouts.request(1, 4, true, done);
    stayStill();
    expect(backEnd.asked()).toEqual([4, 0]);
    raised.setUrgent(true);
    await backEnd.answer(0);
    expect(backEnd.asked()).toEqual([4, 3]);
    await backEnd.answer(4, "page 4 is out of range: no such page");
    expect(backEnd.asked()).toEqual([3, 1]);
    expect(got).toEqual(["page 0", "none"]);
  });

  it("asks for nothing while the column scrolls, and watches it only while layouts wait", async () => {
    const backEnd = fakeBackEnd();
    const column = fakeColumn();
    const layouts = new TextLayouts(backEnd.fetch, 64, column.watch);
    layouts.request(1, 0, true, () => {});
    vi.advanceTimersByTime(150);
    column.scroll();
    layouts.request(1, 1, true, () => {});
    vi.advanceTimersByTime(50);
    expect(backEnd.asked()).toEqual([]);
    // Heard once per watch, not at every scrolled frame.
    expect(column.watched()).toBe(1);
    stayStill();
    expect(backEnd.asked()).toEqual([0, 1]);
    await backEnd.answer(0);
    await backEnd.answer(1);
    stayStill();
    expect(column.watched()).toBe(0);

    // Later, a new request waits for a still column again.
    layouts.request(1, 2, true, () => {});
    expect(backEnd.asked()).toEqual([]);
    stayStill();
    expect(backEnd.asked()).toEqual([2]);
  });

  it("keeps the layouts of the pages read last, per document, and gives them at once", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch, /*capacity=*/ 2, fakeColumn().watch);
    const read = async (doc: number, page: number) => {
      layouts.request(doc, page, true, () => {});
      stayStill();
      await backEnd.answer(page);
    };
    await read(1, 5);
    await read(1, 6);
    await read(1, 7);
    await read(2, 5);
    expect(layouts.keptPages(1)).toEqual([6, 7]);
    expect(layouts.keptPages(2)).toEqual([5]);

    let given: TextLayout | null = null;
    layouts.request(1, 6, true, (layout) => (given = layout));
    expect(given).toEqual(layoutOf("page 6"));
    stayStill();
    expect(backEnd.asked()).toEqual([]);
    expect(layouts.keptPages(1)).toEqual([7, 6]);

    layouts.dropDocument(1);
    expect(layouts.keptPages(1)).toEqual([]);
    expect(layouts.keptPages(2)).toEqual([5]);
  });

  it("drops what comes for a page that left the column, and what a closed document waits for", async () => {
    const backEnd = fakeBackEnd();
    const layouts = new TextLayouts(backEnd.fetch, 64, fakeColumn().watch);
    const got: number[] = [];
    const left = layouts.request(1, 0, true, () => got.push(0));
    layouts.request(1, 1, true, () => got.push(1));
    layouts.request(1, 2, true, () => got.push(2)).cancel();
    layouts.request(3, 0, true, () => got.push(30));
    stayStill();
    left.cancel();
    layouts.dropDocument(3);
    await backEnd.answer(0);
    await backEnd.answer(1);
    stayStill();
    expect(got).toEqual([1]);
    expect(layouts.keptPages(1)).toEqual([1]);
    expect(backEnd.asked()).toEqual([]);
  });
});
