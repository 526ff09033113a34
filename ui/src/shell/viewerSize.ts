// The shell's view of the column's size: a zoom step from a fit mode starts at the scale that the
// fit shows, which depends on the viewer's size.

import type { RefObject } from "preact";
import { useLayoutEffect } from "preact/hooks";
import type { Size } from "../layout";

/**
 * Reports the content size of the viewer inside `stage` whenever it changes. The viewer is made
 * afresh for each document, so it is looked up again when `docId` changes.
 */
export function useViewerSize(
  stage: RefObject<HTMLElement | null>,
  docId: number | null,
  onSize: (size: Size) => void,
): void {
  useLayoutEffect(() => {
    const viewer = stage.current?.querySelector(".viewer");
    if (!viewer) {
      return;
    }
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1]!.contentRect;
      onSize({ width: box.width, height: box.height });
    });
    observer.observe(viewer);
    return () => observer.disconnect();
  }, [docId]);
}
