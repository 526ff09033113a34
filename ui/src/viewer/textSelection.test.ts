import { afterEach, describe, expect, it } from "vitest";
import type { TextRun } from "../types";
import { runSeparators, selectedPageText, selectPageText } from "./textSelection";

const run = (x: number, y: number, w: number, angle = 0, h = 0.02): TextRun => ({
  text: "t",
  x,
  y,
  w,
  h,
  angle,
});

describe("runSeparators", () => {
  it.each<[string, TextRun[], string[]]>([
    ["next line", [run(0.1, 0.1, 0.5), run(0.1, 0.125, 0.5)], ["", "\n"]],
    ["after a gap on the same line", [run(0.1, 0.1, 0.2), run(0.5, 0.1, 0.2)], ["", " "]],
    ["straight after, in a smaller size", [run(0.1, 0.1, 0.2), run(0.3, 0.106, 0.05, 0, 0.014)], ["", ""]],
    ["back at the left margin, same height", [run(0.5, 0.1, 0.2), run(0.1, 0.1, 0.2)], ["", "\n"]],
    ["another direction", [run(0.1, 0.1, 0.2), run(0.3, 0.1, 0.2, 90)], ["", "\n"]],
    // Text running down the page: the same line stays at the same x, whatever its y.
    ["down the page, same line", [run(0.6, 0.1, 0.1, 90), run(0.6, 0.3, 0.1, 90)], ["", " "]],
    ["down the page, next line", [run(0.6, 0.1, 0.1, 90), run(0.575, 0.1, 0.1, 90)], ["", "\n"]],
  ])("%s", (_, runs, separators) => {
    expect(runSeparators(runs, 0.75)).toEqual(separators);
  });
});

/** Two pages with text layers: page 1 with two lines, page 2 with one line of two runs. */
function drawPages() {
  document.body.innerHTML = `
    <div class="toolbar">Open Print</div>
    <div class="page" data-page="1"><div class="text-layer"
      ><span data-sep="">The quick brown fox</span
      ><span data-sep="&#10;">jumps over the lazy dog</span
    ></div><div class="page-error">Could not render page 1</div></div>
    <div class="page" data-page="2"><div class="text-layer"
      ><span data-sep="">Name </span><span data-sep=" ">Value</span
    ></div></div>`;
  return [...document.querySelectorAll(".text-layer > span")].map((span) => span.firstChild!);
}

function select(start: Node, startOffset: number, end: Node, endOffset: number): Selection {
  const selection = document.getSelection()!;
  const range = document.createRange();
  range.setStart(start, startOffset);
  range.setEnd(end, endOffset);
  selection.removeAllRanges();
  selection.addRange(range);
  return selection;
}

describe("selectedPageText", () => {
  afterEach(() => {
    document.getSelection()?.removeAllRanges();
    document.body.innerHTML = "";
  });

  it("joins the selected runs with their line breaks and spaces, pages on lines of their own", () => {
    const [line1, line2, name, value] = drawPages();
    expect(selectedPageText(select(line1!, 4, line2!, 10))).toBe("quick brown fox\njumps over");
    expect(selectedPageText(select(line2!, 6, value!, 5))).toBe("over the lazy dog\nName Value");
    // One run, or part of one.
    expect(selectedPageText(select(name!, 0, name!, 4))).toBe("Name");
  });

  it("leaves a selection without page text to the web view, and copies no other text", () => {
    const [line1] = drawPages();
    const toolbar = document.querySelector(".toolbar")!.firstChild!;
    expect(selectedPageText(select(toolbar, 0, toolbar, 4))).toBeNull();
    expect(selectedPageText(select(line1!, 2, line1!, 2))).toBeNull();
    // From the toolbar into the page: only the page's text; the error message is not text of it.
    const error = document.querySelector(".page-error")!.firstChild!;
    expect(selectedPageText(select(toolbar, 0, error, 5))).toBe(
      "The quick brown fox\njumps over the lazy dog",
    );
  });

  it("select all takes one page's text only", () => {
    drawPages();
    selectPageText(1);
    expect(selectedPageText(document.getSelection()!)).toBe("Name Value");
    selectPageText(0);
    expect(document.getSelection()!.toString()).not.toContain("Open");
    // A page without a text layer selects nothing, and drops the previous selection.
    selectPageText(5);
    expect(document.getSelection()!.rangeCount).toBe(0);
  });
});
