import { cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { FindResultsBuilder } from "../reader/findResults";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import type { SearchHit } from "../types";
import { defaultFindOptions, findOptionsOf, searchOptionArgs } from "./options";
import { resultRowHeight, rowScrollTarget, rowsInView, shownBefore } from "./resultRows";
import { ResultsList } from "./ResultsList";

let dom: DomFakes;
beforeEach(() => {
  dom = installDomFakes();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const hit = (page: number, match: string): SearchHit => ({
  page,
  rects: [{ x: 0.1, y: 0.2, w: 0.1, h: 0.02 }],
  context: { before: "the ", match, after: " sat" },
});

function resultsOf(count: number, perPage = 10) {
  const builder = new FindResultsBuilder(0);
  const hits: SearchHit[] = [];
  for (let i = 0; i < count; i++) hits.push(hit(Math.floor(i / perPage), `cat${i}`));
  builder.add(hits);
  return builder.results();
}

describe("result rows", () => {
  it.each([
    [0, 460, 1000, 0, 16],
    [46 * 100, 460, 1000, 94, 116],
    [46 * 995, 460, 1000, 989, 999],
    [0, 460, 3, 0, 2],
    [0, 460, 0, 0, -1],
  ])("offset %d, height %d, %d rows: rows %d to %d", (offset, height, count, first, last) => {
    expect(rowsInView(offset, height, count)).toEqual({ first, last });
  });

  it("scrolls a row into the middle of the view only when it is out of view", () => {
    expect(rowScrollTarget(2, 0, 460)).toBeNull();
    expect(rowScrollTarget(100, 0, 460)).toBe(100 * resultRowHeight - (460 - resultRowHeight) / 2);
    expect(rowScrollTarget(0, 500, 460)).toBe(0);
    expect(rowScrollTarget(100, 0, 0)).toBeNull();
  });

  it.each([
    ["the ", "the "],
    ["", ""],
    ["a long stretch of words before the match ", "…words before the match "],
    ["x".repeat(40), `…${"x".repeat(24)}`],
  ])("shows %j before the match as %j", (before, shown) => {
    expect(shownBefore(before)).toBe(shown);
  });
});

describe("find options", () => {
  it("are read tolerantly and sent as the command's booleans", () => {
    expect(findOptionsOf({ matchCase: true, wholeWords: "yes" })).toEqual({ ...defaultFindOptions, matchCase: true });
    expect(findOptionsOf(null)).toEqual(defaultFindOptions);
    expect(searchOptionArgs({ matchCase: true, wholeWords: false, matchDiacritics: true })).toEqual({
      match_case: true,
      whole_words: false,
      match_diacritics: true,
    });
  });
});

describe("ResultsList", () => {
  it("draws only the rows in view of 100,000 results, each with its page and marked match", () => {
    render(<ResultsList results={resultsOf(100_000)} current={-1} labels={undefined} onShow={() => {}} />);
    dom.resize("results", 260, 460);
    const rows = screen.getAllByRole("option");
    expect(rows.length).toBeLessThan(40);
    expect(rows[0]!.textContent).toBe("Page 1the cat0 sat");
    expect(rows[0]!.querySelector("mark")!.textContent).toBe("cat0");
    expect(document.querySelector<HTMLElement>(".results-canvas")!.style.height).toBe(`${100_000 * resultRowHeight}px`);
  });

  it("marks the current result, scrolls it into view, and shows a row on click or Enter", () => {
    const onShow = vi.fn();
    const results = resultsOf(1000);
    const { rerender } = render(<ResultsList results={results} current={-1} labels={undefined} onShow={onShow} />);
    dom.resize("results", 260, 460);
    rerender(<ResultsList results={results} current={500} labels={["i", "ii", "1"]} onShow={onShow} />);
    const current = screen.getByRole("option", { selected: true });
    expect(current.dataset.result).toBe("500");
    expect(current.textContent).toContain("Page 51");
    expect(document.querySelector<HTMLElement>(".results")!.scrollTop).toBeGreaterThan(0);
    fireEvent.click(screen.getAllByRole("option").find((row) => row.dataset.result === "501")!);
    expect(onShow).toHaveBeenLastCalledWith(501);
    fireEvent.keyDown(current, { key: "Enter" });
    expect(onShow).toHaveBeenLastCalledWith(500);
    fireEvent.keyDown(current, { key: "ArrowDown" });
    expect(onShow).toHaveBeenLastCalledWith(501);
    fireEvent.keyDown(current, { key: "End" });
    expect(onShow).toHaveBeenLastCalledWith(999);
  });

  it("labels rows with the document's page labels", () => {
    render(<ResultsList results={resultsOf(3, 1)} current={0} labels={["i", "ii", "1"]} onShow={() => {}} />);
    dom.resize("results", 260, 460);
    expect(screen.getAllByRole("option").map((row) => row.querySelector(".result-page")!.textContent)).toEqual([
      "Page i",
      "Page ii",
      "Page 1",
    ]);
  });
});
