// The text of the pages' text layers as it is read: what a copy puts on the clipboard and what the
// selection says it holds. A layer's children are its runs in reading order, as spans, with what
// the page's reading puts between them: a <br> between lines, a space between runs of one line,
// nothing within a word broken by a line-end hyphen (whose hyphen is drawn, not text). So the web
// view's own reading of the selection (the primary selection, a screen reader, a drag of the text)
// has the words and lines too; a copy builds the same text here, with one line break between
// pages and nothing of the page's other elements.

/** The class of a page's text layer. */
export const textLayerClass = "text-layer";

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

/** What a node between two runs puts into the reading text. */
function separatorOf(node: Node): string {
  if (node instanceof HTMLBRElement) {
    return "\n";
  }
  return node.nodeType === Node.TEXT_NODE ? (node.textContent ?? "") : "";
}

/**
 * The text of the runs `selection` covers, in page order: within a page with the separators
 * between its runs, a line break between pages; null when it covers no run, so that other text
 * copies as usual.
 */
export function selectedPageText(selection: Selection, root: ParentNode = document): string | null {
  if (selection.rangeCount === 0 || selection.isCollapsed) {
    return null;
  }
  const range = selection.getRangeAt(0);
  let text: string | null = null;
  for (const layer of root.querySelectorAll(`.${textLayerClass}`)) {
    if (!range.intersectsNode(layer)) {
      continue;
    }
    // What lies between the last run taken and the next one.
    let between: string = text === null ? "" : "\n";
    for (const node of layer.childNodes) {
      if (!(node instanceof HTMLSpanElement)) {
        between += separatorOf(node);
        continue;
      }
      const part = range.intersectsNode(node) ? selectedPart(node, range) : "";
      if (part === "") {
        continue;
      }
      text = text === null ? part : text + between + part;
      between = "";
    }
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
  const runs = layer?.querySelectorAll(":scope > span");
  const first = runs?.[0]?.firstChild;
  const last = runs?.[runs.length - 1]?.lastChild;
  if (first && last) {
    selection.setBaseAndExtent(first, 0, last, last.textContent?.length ?? 0);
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
