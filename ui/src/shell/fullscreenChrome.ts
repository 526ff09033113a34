// In full screen the toolbar and the tabs are out of the way; touching the top edge of the screen
// with the pointer brings them back over the page, and moving away below them hides them again.
// The edge is a strip of its own over everything, so that the pointer entering it counts even when
// no move is reported at the very edge (a fast flick stops there), and so does the pointer leaving
// the window upwards.

import type { RefObject } from "preact";
import { useEffect, useState } from "preact/hooks";

/** How close to the top edge the pointer must come, in CSS pixels. */
const edge = 4;
/** The class of the strip along the top edge (drawn by the root view in full screen). */
export const edgeClass = "chrome-edge";

/** Whether the chrome in `chrome` is shown while `fullscreen`; always false otherwise. */
export function useChromeReveal(fullscreen: boolean, chrome: RefObject<HTMLElement | null>): boolean {
  const [shown, setShown] = useState(false);
  useEffect(() => {
    setShown(false);
    if (!fullscreen) {
      return;
    }
    const onMove = (event: MouseEvent) => {
      if (event.clientY <= edge) {
        setShown(true);
      } else if (event.clientY > (chrome.current?.getBoundingClientRect().bottom ?? 0) + edge) {
        setShown(false);
      }
    };
    const onLeave = (event: MouseEvent) => {
      if (event.relatedTarget === null && event.clientY <= edge) {
        setShown(true);
      }
    };
    const onEdge = (event: Event) => {
      if (event.target instanceof Element && event.target.classList.contains(edgeClass)) {
        setShown(true);
      }
    };
    window.addEventListener("mousemove", onMove);
    document.addEventListener("mouseout", onLeave);
    document.addEventListener("mouseover", onEdge);
    return () => {
      window.removeEventListener("mousemove", onMove);
      document.removeEventListener("mouseout", onLeave);
      document.removeEventListener("mouseover", onEdge);
    };
  }, [fullscreen]);
  return fullscreen && shown;
}
