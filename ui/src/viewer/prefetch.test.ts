import { describe, expect, it } from "vitest";
import { FindResults, FindResultsBuilder } from "../reader/findResults";
import { nextResultTargets } from "./prefetch";

const rect = { x: 0.1, y: 0.2, w: 0.3, h: 0.05 };

function results(pages: number[]): FindResults {
  const built = new FindResultsBuilder(0);
  built.add(pages.map((page) => ({ page, rects: [rect] })));
  return built.results();
}

describe("nextResultTargets", () => {
  it.each([
    ["no results", [], -1, 0, []],
    ["before one is shown: the first at or after the current page", [2, 9, 40], -1, 10, [40]],
    ["before one is shown, past the last: the first", [2, 9], -1, 50, [2]],
    ["the results after and before the shown one", [2, 9, 40], 1, 9, [40, 2]],
    ["wrapping forwards at the end", [2, 9, 40], 2, 40, [2, 9]],
    ["not backwards from the first", [2, 9, 40], 0, 2, [9]],
    ["one page either way", [7, 7], 0, 7, [7]],
  ])("%s", (_name, pages, currentHit, currentPage, expected) => {
    expect(nextResultTargets(results(pages), currentHit, currentPage)).toEqual(
      expected.map((page) => ({ page, at: rect.y })),
    );
  });
});
