// Selecting the pages' text with the pointer, as a desktop reader does. A press anywhere on a page
// and a drag select in reading order from the place in the text nearest the press to the place
// nearest the pointer, wherever the pointer goes: on a glyph, in a margin, between lines, below
// the text, on another page, under a link. A second press selects a word, a third the line, and a
// press with Shift extends the selection. The places come from the runs' geometry (textPoint), not
// from the web view's hit testing, which puts every point outside a run at the layer's first run;
// the web view's own selection is not started at all. The column scrolls while the pointer is
// held near its top or bottom edge.

import { unitWidth } from "../viewer/runFont";
import { textLayerClass } from "./readingText";
import { type NodePoint, nodePoint, pageText } from "./textLayers";
import { lineAround, nearestTextPosition, shownText, wordAround } from "./textPoint";

/** Moving the pointer this far (CSS pixels) while pressed makes the press a drag. */
const dragDistance = 4;
/** Presses closer than this in time (ms) and space (CSS pixels) count as a double or triple press. */
const repeatMs = 500;
const repeatDistance = 6;
/** A drag held this close to the column's top or bottom edge (CSS pixels) scrolls the column. */
const scrollEdge = 24;
/** The most the column scrolls in one frame of a drag (CSS pixels). */
const maxScrollStep = 40;

/** While a drag selects, every link layer lets the pointer through (and shows the text cursor). */
export const passiveLinksClass = "links-passive";

/** What the pointer must not select from: controls placed on the pages. */
const controls = "input, textarea, select, button, [contenteditable]";

let lastPress: { x: number; y: number; time: number; count: number } | null = null;

/** 1 for a single press, 2 for the second of a double press, 3 for the third; then 1 again. */
function pressCount(event: PointerEvent): number {
  const repeated =
    lastPress !== null &&
    event.timeStamp - lastPress.time < repeatMs &&
    Math.hypot(event.clientX - lastPress.x, event.clientY - lastPress.y) < repeatDistance;
  const count = repeated ? (lastPress!.count % 3) + 1 : 1;
  lastPress = { x: event.clientX, y: event.clientY, time: event.timeStamp, count };
  return count;
}

/** The page of the column nearest to the client point (the one under it, if any). */
function nearestPage(column: Element, x: number, y: number): Element | null {
  let best: Element | null = null;
  let bestDistance = Infinity;
  for (const page of column.querySelectorAll(".page")) {
    const box = page.getBoundingClientRect();
    const distance = Math.hypot(Math.max(0, box.left - x, x - box.right), Math.max(0, box.top - y, y - box.bottom));
    if (distance < bestDistance) {
      best = page;
      bestDistance = distance;
    }
  }
  return best;
}

/** The client point as fractions of the upright page, through the view's turn of the page. */
function uprightFractions(page: Element, x: number, y: number): [number, number] {
  const box = page.getBoundingClientRect();
  const px = box.width > 0 ? (x - box.left) / box.width : 0;
  const py = box.height > 0 ? (y - box.top) / box.height : 0;
  const overlay = page.querySelector<HTMLElement>(".page-overlay");
  switch (Number(overlay?.dataset.rotation ?? 0)) {
    case 90:
      return [py, 1 - px];
    case 180:
      return [1 - px, 1 - py];
    case 270:
      return [1 - py, px];
    default:
      return [px, py];
  }
}

type Unit = "character" | "word" | "line";

/**
 * The place in the text nearest the client point, on the nearest page that shows text, with the
 * word or the line around it; `unit` "character" gives the place itself twice.
 */
function textAt(column: Element, x: number, y: number, unit: Unit): [NodePoint, NodePoint] | null {
  const page = nearestPage(column, x, y);
  const text = page ? pageText(page) : null;
  if (!page || !text) {
    return null;
  }
  const [u, v] = uprightFractions(page, x, y);
  const at = nearestTextPosition(text.runs, text.aspect, u, v, unitWidth, unit !== "character");
  if (!at) {
    return null;
  }
  let from = at;
  let to = at;
  if (unit === "word") {
    const [start, end] = wordAround(shownText(text.runs[at.run]!), at.offset);
    from = { run: at.run, offset: start };
    to = { run: at.run, offset: end };
  } else if (unit === "line") {
    const [first, last] = lineAround(text.runs, at.run);
    from = { run: first, offset: 0 };
    to = { run: last, offset: shownText(text.runs[last]!).length };
  }
  const start = nodePoint(text.layer, from);
  const end = nodePoint(text.layer, to);
  return start && end ? [start, end] : null;
}

function inTextLayer(node: Node | null): boolean {
  const element = node instanceof Element ? node : node?.parentElement;
  return !!element?.closest(`.${textLayerClass}`);
}

/** Whether `point` comes before `other` in the document. */
function before(point: NodePoint, other: NodePoint): boolean {
  const range = document.createRange();
  range.setStart(other.node, other.offset);
  return range.comparePoint(point.node, point.offset) < 0;
}

/** Whether the press is on the column's scroll bar rather than its content. */
function onScrollBar(column: Element, event: PointerEvent): boolean {
  const box = column.getBoundingClientRect();
  return event.clientX - box.left >= column.clientLeft + column.clientWidth ||
    event.clientY - box.top >= column.clientTop + column.clientHeight;
}

/**
 * Handles a press in the column (on a page, or between pages) from its pointerdown: selects, and follows a drag until the pointer
 * comes up. `click` runs when the press ends without a drag (a link's press follows the link).
 * Does nothing for another button, a touch, a press outside the column, or on its scroll bar.
 */
export function pressPage(event: PointerEvent, click?: () => void): void {
  const target = event.target instanceof Element ? event.target : null;
  const column = target?.closest<HTMLElement>(".viewer");
  // A finger scrolls the column instead.
  const mouse = event.pointerType !== "touch" && event.button === 0 && event.isPrimary;
  if (!mouse || !column || target?.closest(controls) || onScrollBar(column, event)) {
    return;
  }
  // No selection of the web view's own, no drag of the image; the column takes the focus.
  event.preventDefault();
  column.focus({ preventScroll: true });
  const selection = document.getSelection();
  if (!selection) {
    return;
  }
  const count = pressCount(event);
  const press = { x: event.clientX, y: event.clientY };
  // Where the selection keeps its other end: a place, or a word or line taken whole.
  let anchor: [NodePoint, NodePoint] | null = null;
  if (count === 1 && event.shiftKey && selection.anchorNode && inTextLayer(selection.anchorNode)) {
    const kept = { node: selection.anchorNode, offset: selection.anchorOffset };
    anchor = [kept, kept];
  } else if (count === 1) {
    selection.removeAllRanges();
  } else {
    anchor = textAt(column, press.x, press.y, count === 2 ? "word" : "line");
    if (anchor) {
      selection.setBaseAndExtent(anchor[0].node, anchor[0].offset, anchor[1].node, anchor[1].offset);
    }
  }

  let pointer = press;
  let dragging = false;
  const extend = () => {
    anchor ??= textAt(column, press.x, press.y, "character");
    const focus = textAt(column, pointer.x, pointer.y, "character")?.[0];
    if (!anchor || !focus || !anchor[0].node.isConnected || !anchor[1].node.isConnected) {
      return;
    }
    const base = before(focus, anchor[0]) ? anchor[1] : anchor[0];
    selection.setBaseAndExtent(base.node, base.offset, focus.node, focus.offset);
  };
  if (count === 1 && event.shiftKey) {
    extend();
  }

  // Scrolls the column while the pointer is held near its top or bottom edge.
  let frame = 0;
  const scroll = () => {
    frame = 0;
    const box = column.getBoundingClientRect();
    const over = Math.min(0, pointer.y - (box.top + scrollEdge)) + Math.max(0, pointer.y - (box.bottom - scrollEdge));
    if (over === 0) {
      return;
    }
    const top = column.scrollTop;
    column.scrollTop += Math.max(-maxScrollStep, Math.min(maxScrollStep, Math.round(over / 2) || Math.sign(over)));
    if (column.scrollTop !== top) {
      extend();
      frame = requestAnimationFrame(scroll);
    }
  };

  const move = (e: PointerEvent) => {
    pointer = { x: e.clientX, y: e.clientY };
    if (!dragging && Math.hypot(pointer.x - press.x, pointer.y - press.y) < dragDistance) {
      return;
    }
    dragging = true;
    document.documentElement.classList.add(passiveLinksClass);
    extend();
    if (frame === 0) {
      frame = requestAnimationFrame(scroll);
    }
  };
  const end = (e: PointerEvent) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", end);
    window.removeEventListener("pointercancel", end);
    cancelAnimationFrame(frame);
    document.documentElement.classList.remove(passiveLinksClass);
    if (!dragging && e.type === "pointerup" && count === 1 && !event.shiftKey) {
      click?.();
    }
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", end);
  window.addEventListener("pointercancel", end);
}

let installed = false;

/** Makes presses on the pages select text; installed once, by the first text layer. */
export function installPointerSelection(): void {
  if (installed) {
    return;
  }
  installed = true;
  // After the page's own handlers: a press a link has taken is not taken again.
  document.addEventListener("pointerdown", (event) => {
    if (!event.defaultPrevented) {
      pressPage(event);
    }
  });
}
