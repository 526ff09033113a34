import { afterEach, describe, expect, it } from "vitest";
import { selectedPageText, selectPageText } from "./readingText";

/**
 * Two pages with text layers as the text layer draws them: page 1 with two lines, the second
 * broken by a line-end hyphen onto a third; page 2 with one line of two runs.
 */
function drawPages() {
  document.body.innerHTML = `
    <div class="toolbar">Open Print</div>
    <div class="page" data-page="1"><div class="text-layer"
      ><span>The quick brown fox</span><br
      ><span class="run-hyphen">jumps over the la</span><span>zy dog</span
    ></div><div class="page-error">Could not render page 1</div></div>
    <div class="page" data-page="2"><div class="text-layer"
      ><span>Name</span> <span>Value</span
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
    const [line1, line2, line3, name, value] = drawPages();
    expect(selectedPageText(select(line1!, 4, line2!, 10))).toBe("quick brown fox\njumps over");
    // The broken word is read whole.
    expect(selectedPageText(select(line2!, 6, value!, 5))).toBe("over the lazy dog\nName Value");
    expect(selectedPageText(select(line2!, 15, line3!, 2))).toBe("lazy");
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
