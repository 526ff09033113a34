import { describe, expect, it } from "vitest";
import { pageBoxText, pageOfInput, showsLabels } from "./pageLabels";

// A preface numbered in roman numerals, then the body from 1, then an appendix.
const labels = ["i", "ii", "iii", "1", "2", "3", null, "A-1"];

describe("page labels", () => {
  it("shows labels only when they say more than the page numbers", () => {
    expect(showsLabels(labels)).toBe(true);
    expect(showsLabels(null)).toBe(false);
    expect(showsLabels(undefined)).toBe(false);
    expect(showsLabels(["1", "2", null])).toBe(false);
    expect(pageBoxText(1, labels)).toBe("ii");
    expect(pageBoxText(6, labels)).toBe("7"); // a page without a label shows its number
    expect(pageBoxText(1, ["1", "2"])).toBe("2");
    expect(pageBoxText(4, null)).toBe("5");
  });

  it.each([
    ["iii", 2],
    [" III ", 2], // letter case and spaces do not matter
    ["a-1", 7],
    ["1", 3], // a label first: "1" is the body's first page
    ["3", 5],
    ["7", 6], // no such label: page number 7
    ["8", 7],
    ["9", null], // beyond the pages
    ["0", null],
    ["iv", null],
    ["", null],
  ])("reads %j as page %s", (typed, page) => {
    expect(pageOfInput(typed, labels, labels.length)).toBe(page);
  });

  it("reads page numbers alone without labels", () => {
    expect(pageOfInput("3x", null, 5)).toBe(2);
    expect(pageOfInput("6", null, 5)).toBeNull();
  });
});
