// A press on a link follows it when the pointer comes up where it went down; a drag that starts on
// a link selects the page's text as a drag anywhere else on the page does. The link lies over the
// text, so the web view would start no selection from it: the drag's ends are found in the text
// underneath (the links let the pointer through meanwhile) and selected here.

/** Moving the pointer this far (CSS pixels) while pressed makes the press a drag. */
const dragDistance = 4;
/** While a drag from a link selects, every link layer lets the pointer through to the text. */
export const passiveLinksClass = "links-passive";

interface Point {
  x: number;
  y: number;
}

/** The text position under `point`, when it lies in a page's text layer. */
function textPositionAt(point: Point): { node: Node; offset: number } | null {
  const range = document.caretRangeFromPoint?.(point.x, point.y);
  const node = range?.startContainer;
  const element = node instanceof Element ? node : node?.parentElement;
  if (!range || !node || !element?.closest(".text-layer")) {
    return null;
  }
  return { node, offset: range.startOffset };
}

function selectBetween(from: Point, to: Point): void {
  const start = textPositionAt(from);
  const end = textPositionAt(to);
  if (start && end) {
    window.getSelection()?.setBaseAndExtent(start.node, start.offset, end.node, end.offset);
  }
}

/** Handles a press on a link from its pointerdown; `follow` runs if it ends as a click. */
export function pressLink(event: PointerEvent, follow: () => void): void {
  if (event.button !== 0 || !event.isPrimary) {
    return;
  }
  // No focus change and no drag of the element: what the press does is decided here.
  event.preventDefault();
  window.getSelection()?.removeAllRanges();
  const start = { x: event.clientX, y: event.clientY };
  const root = document.documentElement;
  let dragging = false;
  const move = (e: PointerEvent) => {
    if (!dragging && Math.hypot(e.clientX - start.x, e.clientY - start.y) < dragDistance) {
      return;
    }
    dragging = true;
    root.classList.add(passiveLinksClass);
    selectBetween(start, { x: e.clientX, y: e.clientY });
  };
  const end = (e: PointerEvent) => {
    window.removeEventListener("pointermove", move);
    window.removeEventListener("pointerup", end);
    window.removeEventListener("pointercancel", end);
    root.classList.remove(passiveLinksClass);
    if (!dragging && e.type === "pointerup") {
      follow();
    }
  };
  window.addEventListener("pointermove", move);
  window.addEventListener("pointerup", end);
  window.addEventListener("pointercancel", end);
}
