// The visible part of a scrolled list that draws only the items near it: its scroll offset and
// its height, both kept as state so that the list redraws when either changes.

import type { RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";

export interface ListViewport {
  /** The scroll offset the list was last drawn for. */
  offset: number;
  /** The list's height; 0 until it has been measured. */
  height: number;
  /** For the list's scroll events: follows the offset once a frame at most. */
  onScroll: () => void;
  /** Scrolls the list to `top` (clamped by the web view) and draws it there at once. */
  scrollTo: (top: number) => void;
  /** The offset as of the last scroll event or scrollTo. */
  readonly scrollTop: { readonly current: number };
}

export function useListViewport(element: RefObject<HTMLElement | null>): ListViewport {
  const [offset, setOffset] = useState(0);
  const [height, setHeight] = useState(0);
  // Reading the offset back from the element after a render would make the web view lay the page
  // out again in the middle of the frame, so the last known one is kept.
  const scrollTop = useRef(0);
  const frame = useRef<number | null>(null);

  useLayoutEffect(() => {
    const observer = new ResizeObserver((entries) => {
      setHeight(entries[entries.length - 1]!.contentRect.height);
    });
    observer.observe(element.current!);
    return () => {
      observer.disconnect();
      if (frame.current !== null) {
        cancelAnimationFrame(frame.current);
      }
    };
  }, []);

  const onScroll = () => {
    scrollTop.current = element.current?.scrollTop ?? 0;
    if (frame.current === null) {
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        setOffset(scrollTop.current);
      });
    }
  };

  const scrollTo = (top: number) => {
    element.current!.scrollTop = top;
    scrollTop.current = top;
    setOffset(top);
  };

  return { offset, height, onScroll, scrollTo, scrollTop };
}
