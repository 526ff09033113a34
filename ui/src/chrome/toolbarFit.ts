// A narrow window keeps every main control of the toolbar in view: the buttons of lower
// priority go into the main menu, one group at a time, as space runs out, and come back as it
// returns. Measured, not guessed, so that long page counts and labels count too.

import type { RefObject } from "preact";
import { useLayoutEffect, useRef, useState } from "preact/hooks";

/** The toolbar's groups that may leave it, in the order they leave. */
export const movableGroups = ["print", "open", "night", "history", "zoom"] as const;
export type MovableGroup = (typeof movableGroups)[number];

/**
 * How many groups (from the first) must leave so that the rest fit: `fixed` is the width the
 * staying controls take, `widths` each movable group's width with its gaps, in leaving order.
 */
export function movedCount(available: number, fixed: number, widths: readonly number[]): number {
  let needed = fixed + widths.reduce((sum, width) => sum + width, 0);
  let moved = 0;
  while (needed > available && moved < widths.length) {
    needed -= widths[moved]!;
    moved += 1;
  }
  return moved;
}

// An icon button and its gap, until a group has been seen.
const assumedWidth = 42;

/**
 * The groups moved into the menu for the toolbar in `bar`, whose movable controls carry
 * `data-group`. `content` changes whenever the width of the controls may have changed.
 */
export function useToolbarFit(bar: RefObject<HTMLElement | null>, content: string): ReadonlySet<MovableGroup> {
  const [moved, setMoved] = useState(0);
  const [width, setWidth] = useState(0);
  const seen = useRef(new Map<string, number>());

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element || typeof ResizeObserver === "undefined") {
      return;
    }
    const observer = new ResizeObserver(() => setWidth(element.clientWidth));
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useLayoutEffect(() => {
    const element = bar.current;
    if (!element || width === 0) {
      return;
    }
    const style = getComputedStyle(element);
    const gap = parseFloat(style.columnGap) || 0;
    const available = element.clientWidth - parseFloat(style.paddingLeft) - parseFloat(style.paddingRight);
    const groupWidths = new Map<string, number>();
    let fixed = -gap;
    for (const child of Array.from(element.children) as HTMLElement[]) {
      const group = child.dataset["group"];
      // The flexible space takes what is left; only its gaps count.
      const own = child.classList.contains("spacer") ? 0 : child.offsetWidth;
      if (group) {
        groupWidths.set(group, (groupWidths.get(group) ?? 0) + own + gap);
      } else {
        fixed += own + gap;
      }
    }
    for (const [group, groupWidth] of groupWidths) {
      seen.current.set(group, groupWidth);
    }
    const widths = movableGroups.map((group) => seen.current.get(group) ?? assumedWidth);
    const shown = movableGroups.filter((group) => groupWidths.has(group));
    // Groups absent for another reason (no document) need no room.
    const present = movableGroups.map((group, index) => (shown.includes(group) || index < moved ? widths[index]! : 0));
    const count = movedCount(available, fixed, present);
    if (count !== moved) {
      setMoved(count);
    }
  }, [width, content, moved]);

  return new Set(movableGroups.slice(0, moved));
}
