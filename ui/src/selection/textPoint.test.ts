import { describe, expect, it } from "vitest";
import type { TextRun } from "../types";
import { lineAround, nearestTextPosition, readsRightToLeft, wordAround } from "./textPoint";

/** Every character one unit wide at a size of 1. */
const measure = (text: string) => [...text].length;

/** A level run of `text` at (x, y), 0.02 page heights tall, one unit = 0.02 page heights a character. */
function run(text: string, x: number, y: number, before: TextRun["before"] = "\n", hyphen = false): TextRun {
  return { text, x, y, w: [...text].length * 0.02, h: 0.02, angle: 0, before, hyphen };
}

// A page as wide as it is tall: two lines, the first with a second run further right.
const runs = [run("alpha beta", 0.1, 0.1), run("gamma", 0.5, 0.1, " "), run("delta", 0.1, 0.15)];
const at = (x: number, y: number, under = false) => nearestTextPosition(runs, 1, x, y, measure, under);

describe("nearestTextPosition", () => {
  it.each<[string, number, number, { run: number; offset: number }]>([
    ["on a glyph, nearer its left", 0.1 + 0.02 * 2.4, 0.11, { run: 0, offset: 2 }],
    ["on a glyph, nearer its right", 0.1 + 0.02 * 2.6, 0.11, { run: 0, offset: 3 }],
    ["left of a line: its start", 0.01, 0.16, { run: 2, offset: 0 }],
    ["past a line's end: its end", 0.95, 0.11, { run: 1, offset: 5 }],
    ["in the gap between two runs of a line", 0.33, 0.11, { run: 0, offset: 10 }],
    ["between lines, nearer the lower", 0.15, 0.14, { run: 2, offset: 2 }],
    ["above the text: the page's start", 0.9, 0.02, { run: 0, offset: 0 }],
    ["below the text: the page's end", 0.05, 0.9, { run: 2, offset: 5 }],
  ])("%s", (_, x, y, position) => {
    expect(at(x, y)).toEqual(position);
  });

  it("gives the character under the point for a word or a line", () => {
    expect(at(0.1 + 0.02 * 2.9, 0.11, true)).toEqual({ run: 0, offset: 2 });
  });

  it("counts a right-to-left run from its right end, and a line-end hyphen as drawn beside it", () => {
    const rtl = [run("\u0628\u0627\u0628", 0.1, 0.1)];
    expect(nearestTextPosition(rtl, 1, 0.1 + 0.02 * 2.9, 0.11, measure)).toEqual({ run: 0, offset: 0 });
    expect(nearestTextPosition(rtl, 1, 0.1 + 0.02 * 0.1, 0.11, measure)).toEqual({ run: 0, offset: 3 });
    const broken = [run("ab-", 0.1, 0.1, "\n", true)];
    expect(nearestTextPosition(broken, 1, 0.5, 0.11, measure)).toEqual({ run: 0, offset: 2 });
  });

  it("follows a turned run along its own direction", () => {
    // Running down the page from (0.5, 0.1): its top faces right, its glyphs lie left of x = 0.5.
    const down = [{ ...run("abcd", 0.5, 0.1), angle: 90 }];
    expect(nearestTextPosition(down, 1, 0.49, 0.1 + 0.02 * 1.2, measure)).toEqual({ run: 0, offset: 1 });
    expect(nearestTextPosition(down, 1, 0.2, 0.9, measure)).toEqual({ run: 0, offset: 4 });
  });

  it("finds nothing on a page without text", () => {
    expect(nearestTextPosition([], 1, 0.5, 0.5, measure)).toBeNull();
  });
});

describe("lines, words and directions", () => {
  it("takes a line's runs that go on along it, and no further than a broken word", () => {
    const hyphenated = [run("a", 0, 0), run("b", 0, 0, " "), run("c-", 0, 0, "\n", true), run("d", 0, 0, "")];
    expect(lineAround(hyphenated, 1)).toEqual([0, 1]);
    expect(lineAround(hyphenated, 2)).toEqual([2, 2]);
    expect(lineAround(hyphenated, 3)).toEqual([3, 3]);
  });

  it("finds the word around a character", () => {
    expect(wordAround("alpha beta", 7)).toEqual([6, 10]);
    expect(wordAround("alpha beta", 5)).toEqual([5, 6]);
    expect(wordAround("alpha beta", 0)).toEqual([0, 5]);
  });

  it.each([
    ["plain", false],
    ["\u0645\u0631\u062d\u0628\u0627 2020", true],
    ["2020 \u0645", true],
    ["PDF \u0645\u0644\u0641", false],
  ])("reads %s right to left: %s", (text, rtl) => {
    expect(readsRightToLeft(text)).toBe(rtl);
  });
});
