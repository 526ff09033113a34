// While a page number (or label) is being typed into the page box, the page it names is loaded
// ahead, so that Enter shows it at once. Only once the text has rested a moment: typing "1000"
// must not load pages 1, 10 and 100 on the way. Only while the box has the keyboard, and only
// the one page the text names now.

import { useEffect, useState } from "preact/hooks";
import { pageOfInput } from "../pageLabels";
import type { PageLabels } from "../types";
import { isPageBox } from "./focus";

/**
 * How long the text must stay unchanged. Digits typed in a run mostly come within it (a page
 * asked for on the way costs one render at most: one still waiting is dropped). Enter comes a few
 * hundred milliseconds after the last digit and a page takes some 15-60 ms to load, so the page
 * is mostly in by then; should it still be on its way, the page shown takes that load over.
 */
export const pageBoxRestMs = 120;

/** Whether the page box has the keyboard, followed as the focus moves. */
function usePageBoxFocused(): boolean {
  const [focused, setFocused] = useState(() => isPageBox(document.activeElement));
  useEffect(() => {
    const onFocusIn = (event: FocusEvent) => setFocused(isPageBox(event.target));
    const onFocusOut = (event: FocusEvent) => {
      if (isPageBox(event.target)) {
        setFocused(false);
      }
    };
    document.addEventListener("focusin", onFocusIn);
    document.addEventListener("focusout", onFocusOut);
    return () => {
      document.removeEventListener("focusin", onFocusIn);
      document.removeEventListener("focusout", onFocusOut);
    };
  }, []);
  return focused;
}

/**
 * The page Enter in the page box would go to with its text `text`, once that text has rested while the
 * box has the keyboard; null otherwise (and at once when the text changes or the box loses the
 * keyboard). Resolved as Enter resolves it: a page label first, then a page number.
 */
export function usePageBoxTarget(
  text: string,
  labels: PageLabels | undefined,
  pageCount: number,
): number | null {
  const focused = usePageBoxFocused();
  const [rested, setRested] = useState<string | null>(null);
  useEffect(() => {
    setRested(null);
    if (!focused) {
      return;
    }
    const timer = setTimeout(() => setRested(text), pageBoxRestMs);
    return () => clearTimeout(timer);
  }, [text, focused]);
  return focused && rested === text ? pageOfInput(text, labels, pageCount) : null;
}
