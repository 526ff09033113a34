// Selecting and copying the text of the pages' text layers. The runs are absolutely placed, so
// the web view would copy them without the breaks a reader sees; the copied text is built here
// instead, from the runs the selection covers, with a line break between lines and a space
// between the runs of one line.

import type { TextRun } from "../types";

/** The class of a page's text layer; its children are the runs, in reading order. */
export const textLayerClass = "text-layer";

/**
 * What goes between each run and the one before it on the page: "\n" when it starts another
 * line, " " when it goes on the same line after a gap, "" when it follows on directly (a change
 * of font size within a word). The first run gets "". `aspect` is the page's width ÷ height.
 */
export function runSeparators(runs: readonly TextRun[], aspect: number): string[] {
  const separators: string[] = [];
  for (let i = 0; i < runs.length; i++) {
    const run = runs[i]!;
    const previous = runs[i - 1];
    if (!previous) {
      separators.push("");
      continue;
    }
    // Each run in a frame along its direction, measured in page heights.
    const a = (run.angle * Math.PI) / 180;
    const ux = Math.cos(a);
    const uy = Math.sin(a);
    const along = (r: TextRun) => r.x * aspect * ux + r.y * uy;
    const across = (r: TextRun) => -r.x * aspect * uy + r.y * ux;
    const height = Math.min(run.h, previous.h);
    const previousEnd = along(previous) + previous.w * aspect;
    const sameLine =
      run.angle === previous.angle &&
      Math.abs(across(run) + run.h - (across(previous) + previous.h)) <= height / 2 &&
      along(run) >= previousEnd - height;
    if (!sameLine) {
      separators.push("\n");
    } else {
      separators.push(along(run) - previousEnd > height / 10 ? " " : "");
    }
  }
  return separators;
}

/** The part of a run's text that lies inside `range`. */
function selectedPart(run: Element, range: Range): string {
  const text = run.textContent ?? "";
  let start = 0;
  let end = text.length;
  if (run.contains(range.startContainer)) {
    start = range.startContainer === run ? (range.startOffset > 0 ? text.length : 0) : range.startOffset;
  }
  if (run.contains(range.endContainer)) {
    end = range.endContainer === run ? (range.endOffset > 0 ? text.length : 0) : range.endOffset;
  }
  return text.slice(start, end);
}

/**
 * The text of the runs `selection` covers, in page order, with each run's separator and a line
 * break between pages; null when it covers no run, so that other text copies as usual.
 */
export function selectedPageText(selection: Selection, root: ParentNode = document): string | null {
  if (selection.rangeCount === 0 || selection.isCollapsed) {
    return null;
  }
  const range = selection.getRangeAt(0);
  let text: string | null = null;
  let layer: Element | null = null;
  for (const run of root.querySelectorAll(`.${textLayerClass} > span`)) {
    if (!range.intersectsNode(run)) {
      continue;
    }
    const part = selectedPart(run, range);
    if (part === "") {
      continue;
    }
    if (text === null) {
      text = part;
    } else {
      const separator = run.parentElement === layer ? ((run as HTMLElement).dataset.sep ?? " ") : "\n";
      text += separator === " " && (text.endsWith(" ") || part.startsWith(" ")) ? "" : separator;
      text += part;
    }
    layer = run.parentElement;
  }
  return text;
}

/** Selects the text of one page (0-based), and nothing else; without text, nothing at all. */
export function selectPageText(page: number, root: Document = document): void {
  const selection = root.getSelection();
  if (!selection) {
    return;
  }
  selection.removeAllRanges();
  const layer = root.querySelector(`.page[data-page="${page + 1}"] .${textLayerClass}`);
  if (layer) {
    const range = root.createRange();
    range.selectNodeContents(layer);
    selection.addRange(range);
  }
}

let copyInstalled = false;

/** Makes a copy of page text carry its line breaks; installed once, by the first text layer. */
export function installTextCopy(): void {
  if (copyInstalled) {
    return;
  }
  copyInstalled = true;
  document.addEventListener("copy", (event) => {
    const selection = document.getSelection();
    const text = selection ? selectedPageText(selection) : null;
    if (text !== null && event.clipboardData) {
      event.clipboardData.setData("text/plain", text);
      event.preventDefault();
    }
  });
}
