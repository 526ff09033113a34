// In full screen the toolbar and the tabs are out of the way; touching the top edge of the screen
// with the pointer brings them back over the page, and moving away below them hides them again.

import type { RefObject } from "preact";
import { useEffect, useState } from "preact/hooks";

/** How close to the top edge the pointer must come, in CSS pixels. */
const edge = 4;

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
    window.addEventListener("mousemove", onMove);
    return () => window.removeEventListener("mousemove", onMove);
  }, [fullscreen]);
  return fullscreen && shown;
}
