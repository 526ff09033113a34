import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findStatus } from "../shell/FindBar";
import { fakeHost, pages } from "../testing/fakeHost";
import type { SearchHit } from "../types";
import { Reader } from "./reader";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const hit = (page: number, y = 0.5): SearchHit => ({ page, rects: [{ x: 0.1, y, w: 0.2, h: 0.02 }] });

/** A 40-page document whose search answers come from `hitsOn` (page → number of hits). */
async function setup(hitsOn: Record<number, number> = {}, pageCount = 40) {
  const host = fakeHost({ "/a.pdf": { pages: pages(pageCount) } });
  host.search = async ({ first, count }) => {
    const found: SearchHit[] = [];
    for (let page = first; page < Math.min(first + count, pageCount); page++) {
      for (let i = 0; i < (hitsOn[page] ?? 0); i++) found.push(hit(page));
    }
    return found;
  };
  const reader = new Reader(host.services);
  await reader.openPath("/a.pdf");
  return { host, reader };
}

function status(reader: Reader) {
  const s = reader.state;
  return findStatus(s.query, s.results.length, s.currentHit, s.searching, s.capped);
}

async function search(reader: Reader, query: string) {
  reader.openFind();
  reader.setQuery(query);
  await vi.advanceTimersByTimeAsync(200);
}

describe("search driver", () => {
  it("searches a 40-page document in three batches of 16", async () => {
    const { host, reader } = await setup();
    await search(reader, "needle");
    expect(host.commands("search_pages")).toEqual([
      { id: 1, query: "needle", first: 0, count: 16 },
      { id: 1, query: "needle", first: 16, count: 16 },
      { id: 1, query: "needle", first: 32, count: 16 },
    ]);
    expect(reader.state.searching).toBe(false);
    expect(status(reader)).toBe("No results");
  });

  it("shows the first result at or after the start page", async () => {
    const { reader } = await setup({ 3: 1, 12: 1 });
    reader.setCurrentPage(10);
    await search(reader, "x");
    expect(reader.state.currentHit).toBe(1);
    expect(reader.state.scrollTo).toEqual({ page: 12, at: 0.5 });
    expect(status(reader)).toBe("2 of 2");
  });

  it("wraps to the first result when every match lies before the start page", async () => {
    const { reader } = await setup({ 2: 1, 5: 1 });
    reader.setCurrentPage(30);
    await search(reader, "x");
    expect(reader.state.currentHit).toBe(0);
    expect(status(reader)).toBe("1 of 2");
  });

  it.each([
    ["Next", 1 as const, 0],
    ["Previous", -1 as const, 1],
  ])("keeps the result the user stepped to (%s) while the last batches run", async (_, delta, shownHit) => {
    const { host, reader } = await setup({ 2: 1, 5: 1 });
    reader.setCurrentPage(30);
    const answer = host.search;
    let release: () => void = () => {};
    host.search = (args) =>
      args.first === 32 ? new Promise((resolve) => (release = () => resolve([]))) : answer(args);
    await search(reader, "x");
    expect(reader.state).toMatchObject({ currentHit: -1, searching: true });
    reader.stepResult(delta);
    const stepped = reader.state.scrollTo;
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(reader.state).toMatchObject({ currentHit: shownHit, searching: false });
    // No second scroll: the view stays where the step took it.
    expect(reader.state.scrollTo).toBe(stepped);
  });

  it("steps through the results with wrap-around", async () => {
    const { reader } = await setup({ 1: 2, 20: 1 });
    await search(reader, "x");
    expect(reader.state.currentHit).toBe(0);
    reader.stepResult(-1);
    expect(reader.state.currentHit).toBe(2);
    reader.stepResult(1);
    reader.stepResult(1);
    expect(reader.state.currentHit).toBe(1);
    expect(reader.state.scrollTo).toEqual({ page: 1, at: 0.5 });
  });

  it("stops at 2000 results and marks the count", async () => {
    const { host, reader } = await setup({ 0: 5000 });
    await search(reader, "e");
    expect(reader.state.results).toHaveLength(2000);
    expect(reader.state.capped).toBe(true);
    expect(host.commands("search_pages")).toHaveLength(1);
    expect(status(reader)).toBe("1 of 2000+");
  });

  it("starts no search for white space", async () => {
    const { host, reader } = await setup({ 0: 1 });
    await search(reader, "   ");
    expect(host.commands("search_pages")).toEqual([]);
    expect(status(reader)).toBe("No results");
  });

  it("searches once after typing pauses, and never shows an older query's results", async () => {
    const { host, reader } = await setup();
    const answers: Array<(hits: SearchHit[]) => void> = [];
    host.search = () => new Promise((resolve) => answers.push(resolve));
    reader.openFind();
    reader.setQuery("a");
    await vi.advanceTimersByTimeAsync(100);
    reader.setQuery("ab");
    await vi.advanceTimersByTimeAsync(180);
    expect(host.commands("search_pages").map((a) => (a as { query: string }).query)).toEqual(["ab"]);

    reader.setQuery("abc");
    expect(status(reader)).toBe("Searching…");
    answers[0]!([hit(0)]);
    await vi.advanceTimersByTimeAsync(180);
    expect(reader.state.results).toEqual([]);
    answers[1]!([hit(4)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(reader.state.results).toEqual([hit(4)]);
  });

  it("ends the run on a failure, keeping the results found so far", async () => {
    const { host, reader } = await setup({ 2: 1 });
    reader.setCurrentPage(30);
    const answer = host.search;
    host.search = (args) => (args.first === 16 ? Promise.reject("document 1 is not open") : answer(args));
    await search(reader, "x");
    expect(reader.state.error).toBe("document 1 is not open");
    expect(reader.state.results).toEqual([hit(2)]);
    expect(reader.state.currentHit).toBe(-1);
    expect(reader.state.searching).toBe(false);
    expect(host.commands("search_pages")).toHaveLength(2);
  });

  it("drops the results when the bar closes and searches again when it reopens", async () => {
    const { host, reader } = await setup({ 7: 1 });
    await search(reader, "x");
    expect(reader.state.results).toHaveLength(1);
    reader.closeFind();
    expect(reader.state).toMatchObject({ results: [], currentHit: -1, query: "x" });
    reader.openFind();
    await vi.advanceTimersByTimeAsync(200);
    expect(reader.state.results).toHaveLength(1);
    expect(host.commands("search_pages")).toHaveLength(6);
  });
});

describe("findStatus", () => {
  it.each([
    ["", 0, -1, false, false, ""],
    ["x", 0, -1, true, false, "Searching…"],
    ["x", 0, -1, false, false, "No results"],
    ["x", 3, 1, true, false, "2 of 3"],
    ["x", 2000, 0, false, true, "1 of 2000+"],
    ["x", 2, -1, true, false, "0 of 2"],
  ])("%j with %d results at %d", (query, count, current, searching, capped, text) => {
    expect(findStatus(query, count, current, searching, capped)).toBe(text);
  });
});
