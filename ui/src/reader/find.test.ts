import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { findStatus } from "../shell/FindBar";
import { fakeHost, pages } from "../testing/fakeHost";
import type { SearchHit } from "../types";
import { searchBatches, searchResultCap } from "./find";
import { FindResults, FindResultsBuilder } from "./findResults";
import { Reader } from "./reader";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

const hit = (page: number, y = 0.5): SearchHit => ({ page, rects: [{ x: 0.125, y, w: 0.25, h: 0.0625 }] });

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
  return findStatus(s.query, s.results.count, s.currentHit, s.searching, s.capped);
}

function list(results: FindResults): SearchHit[] {
  return Array.from({ length: results.count }, (_, i) => ({ page: results.page(i), rects: results.rects(i) }));
}

const searchedPages = (host: { commands(name: "search_pages"): unknown[] }) =>
  host.commands("search_pages").map((args) => {
    const { first, count } = args as { first: number; count: number };
    return [first, count];
  });

async function search(reader: Reader, query: string) {
  reader.openFind();
  reader.setQuery(query);
  await vi.advanceTimersByTimeAsync(200);
}

describe("searchBatches", () => {
  it.each([
    [0, 40, [[0, 1], [1, 2], [3, 4], [7, 8], [15, 16], [31, 9]]],
    [10, 40, [[10, 1], [11, 2], [13, 4], [17, 8], [25, 15], [0, 10]]],
    [39, 40, [[39, 1], [0, 16], [16, 16], [32, 7]]],
    [50, 40, [[0, 16], [16, 16], [32, 8]]],
    [0, 70, [[0, 1], [1, 2], [3, 4], [7, 8], [15, 16], [31, 16], [47, 16], [63, 7]]],
    [0, 0, []],
  ])("from page %d of %d", (start, count, batches) => {
    expect(searchBatches(start, count).map(({ first, count }) => [first, count])).toEqual(batches);
  });
});

describe("search driver", () => {
  it("searches again at once with a changed option, and remembers the options", async () => {
    const { host, reader } = await setup({ 2: 1 });
    await search(reader, "needle");
    const before = host.commands("search_pages").length;
    reader.setFindOptions({ ...reader.state.findOptions, wholeWords: true });
    expect(reader.state.results.count).toBe(0);
    await vi.advanceTimersByTimeAsync(0);
    const again = host.commands("search_pages").slice(before);
    expect(again.length).toBeGreaterThan(0);
    expect(again[0]).toMatchObject({ whole_words: true, match_case: false, match_diacritics: false });
    expect(reader.state.results.count).toBe(1);
    expect(JSON.parse(host.storage.getItem("pellam.prefs.v1")!).findOptions).toEqual({
      matchCase: false,
      wholeWords: true,
      matchDiacritics: false,
    });
    expect(new Reader(host.services).state.findOptions.wholeWords).toBe(true);
  });


  it("searches from the current page to the end, then the pages before it", async () => {
    const { host, reader } = await setup();
    reader.setCurrentPage(10);
    await search(reader, "needle");
    expect(searchedPages(host)).toEqual([[10, 1], [11, 2], [13, 4], [17, 8], [25, 15], [0, 10]]);
    expect(host.commands("search_pages")[0]).toEqual({
      id: 1,
      query: "needle",
      first: 10,
      count: 1,
      match_case: false,
      whole_words: false,
      match_diacritics: false,
      context: true,
    });
    expect(reader.state.searching).toBe(false);
    expect(status(reader)).toBe("No results");
  });

  it("shows the first result at or after the start page; earlier results move its position", async () => {
    const { host, reader } = await setup({ 3: 1, 12: 1 });
    reader.setCurrentPage(10);
    const answer = host.search;
    let release: () => void = () => {};
    host.search = (args) =>
      args.first === 0 ? new Promise((resolve) => (release = () => void answer(args).then(resolve))) : answer(args);
    await search(reader, "x");
    expect(reader.state.scrollTo).toEqual({ page: 12, at: 0.5 });
    expect(status(reader)).toBe("1 of 1");
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(list(reader.state.results).map((h) => h.page)).toEqual([3, 12]);
    expect(reader.state.currentHit).toBe(1);
    expect(status(reader)).toBe("2 of 2");
    expect(reader.state.scrollTo).toEqual({ page: 12, at: 0.5 });
  });

  it("wraps to the first result when every match lies before the start page", async () => {
    const { reader } = await setup({ 2: 1, 5: 1 });
    reader.setCurrentPage(30);
    await search(reader, "x");
    expect(reader.state.currentHit).toBe(0);
    expect(reader.state.scrollTo).toEqual({ page: 2, at: 0.5 });
    expect(status(reader)).toBe("1 of 2");
  });

  it("keeps the result the user stepped to while earlier pages are still searched", async () => {
    const { host, reader } = await setup({ 3: 1, 12: 1, 30: 1 });
    reader.setCurrentPage(10);
    const answer = host.search;
    let release: () => void = () => {};
    host.search = (args) =>
      args.first === 0 ? new Promise((resolve) => (release = () => void answer(args).then(resolve))) : answer(args);
    await search(reader, "x");
    expect(reader.state.currentHit).toBe(0);
    reader.stepResult(1);
    const stepped = reader.state.scrollTo;
    expect(stepped).toEqual({ page: 30, at: 0.5 });
    release();
    await vi.advanceTimersByTimeAsync(0);
    expect(reader.state).toMatchObject({ currentHit: 2, searching: false });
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

  it("counts every result past 2000, and reaches the last", async () => {
    const { host, reader } = await setup({ 0: 1500, 20: 1500, 39: 2 });
    await search(reader, "e");
    expect(reader.state.capped).toBe(false);
    expect(status(reader)).toBe("1 of 3002");
    expect(host.commands("search_pages")).toHaveLength(searchBatches(0, 40).length);
    reader.stepResult(-1);
    expect(reader.state.scrollTo).toEqual({ page: 39, at: 0.5 });
    expect(status(reader)).toBe("3002 of 3002");
  });

  it("stops searching at the cap and marks the count", async () => {
    const { host, reader } = await setup({ 0: searchResultCap - 1, 1: 2, 20: 1 });
    await search(reader, "e");
    expect(reader.state.results.count).toBe(searchResultCap);
    expect(reader.state.capped).toBe(true);
    expect(searchedPages(host)).toEqual([[0, 1], [1, 2]]);
    expect(status(reader)).toBe(`1 of ${searchResultCap}+`);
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
    expect(reader.state.results.count).toBe(0);
    answers[1]!([hit(4)]);
    await vi.advanceTimersByTimeAsync(0);
    expect(list(reader.state.results)).toEqual([hit(4)]);
  });

  it("ends the run on a failure, keeping the results found so far", async () => {
    const { host, reader } = await setup({ 2: 1 });
    reader.setCurrentPage(30);
    const answer = host.search;
    host.search = (args) => (args.first === 16 ? Promise.reject("document 1 is not open") : answer(args));
    await search(reader, "x");
    expect(reader.state.error).toEqual({ text: "The search could not be finished.", detail: "document 1 is not open", about: "/a.pdf" });
    expect(list(reader.state.results)).toEqual([hit(2)]);
    expect(reader.state.searching).toBe(false);
    expect(searchedPages(host)).toEqual([[30, 1], [31, 2], [33, 4], [37, 3], [0, 16], [16, 14]]);
  });

  it("drops the results when the bar closes and searches again when it reopens", async () => {
    const { host, reader } = await setup({ 7: 1 });
    await search(reader, "x");
    expect(reader.state.results.count).toBe(1);
    reader.closeFind();
    expect(reader.state).toMatchObject({ results: FindResults.empty, currentHit: -1, query: "x" });
    reader.openFind();
    await vi.advanceTimersByTimeAsync(200);
    expect(reader.state.results.count).toBe(1);
    expect(host.commands("search_pages")).toHaveLength(2 * searchBatches(0, 40).length);
  });
});

describe("FindResults", () => {
  it("keeps results in document order with their rectangles, and finds them by page", () => {
    const built = new FindResultsBuilder(5);
    const twoRects: SearchHit = { page: 9, rects: [hit(9).rects[0]!, { x: 0.5, y: 0.75, w: 0.125, h: 0.25 }] };
    built.add([hit(5), twoRects, hit(9, 0.25)]);
    const before = built.results();
    built.add([hit(0), hit(2), hit(2)]);
    const after = built.results();
    expect(list(before)).toEqual([hit(5), twoRects, hit(9, 0.25)]);
    expect(list(after).map((h) => h.page)).toEqual([0, 2, 2, 5, 9, 9]);
    expect(after.rects(4)).toEqual(twoRects.rects);
    expect(after.top(5)).toBe(0.25);
    expect([2, 3, 9, 10].map((page) => after.onPage(page))).toEqual([
      { first: 1, end: 3 },
      { first: 3, end: 3 },
      { first: 4, end: 6 },
      { first: 6, end: 6 },
    ]);
    expect([0, 1, 5, 8, 9].map((page) => after.hasPage(page))).toEqual([true, false, true, false, true]);
    expect(after.firstAtOrAfter(3)).toBe(3);
    expect(after.firstAtOrAfter(10)).toBe(-1);
  });

  it("holds 100,000 one-rectangle results in well under 100 bytes each", () => {
    const built = new FindResultsBuilder(0);
    for (let first = 0; first < 100_000; first += 1000) {
      built.add(Array.from({ length: 1000 }, (_, i) => hit(Math.floor((first + i) / 40))));
    }
    const results = built.results();
    expect(results.count).toBe(100_000);
    expect(results.byteLength / results.count).toBeLessThan(100);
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
