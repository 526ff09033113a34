import { act, renderHook } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PageLabels } from "../types";
import { pageBoxRestMs, usePageBoxTarget } from "./pageBoxAhead";

type Step = string | number | "blur" | "focus";

const romanThenArabic: PageLabels = ["i", "ii", "iii", "iv", "1", "2", "3", "4", "5", "6"];

/**
 * Runs `steps` on a focused page box of a `count`-page document: a string is the box's text, a
 * number a wait in milliseconds; returns each page the hook named, in order, without repeats.
 */
function targets(steps: Step[], count = 1200, labels?: PageLabels): (number | null)[] {
  const box = document.createElement("input");
  box.className = "page-input";
  document.body.append(box);
  box.focus();
  const seen: (number | null)[] = [];
  const hook = renderHook(({ text }) => usePageBoxTarget(text, labels, count), { initialProps: { text: "1" } });
  const note = () => {
    if (seen.at(-1) !== hook.result.current) {
      seen.push(hook.result.current);
    }
  };
  note();
  for (const step of steps) {
    act(() => {
      if (typeof step === "number") {
        vi.advanceTimersByTime(step);
      } else if (step === "blur") {
        box.blur();
      } else if (step === "focus") {
        box.focus();
      } else {
        hook.rerender({ text: step });
      }
    });
    note();
  }
  hook.unmount();
  box.remove();
  return seen;
}

describe("usePageBoxTarget", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  const rest = pageBoxRestMs;
  it.each<[string, Step[], (number | null)[], PageLabels?]>([
    ["a number, not before it has rested", ["1000", rest - 1], [null]],
    ["a number, once it has rested", ["1000", rest - 1, 1], [null, 999]],
    // The digits on the way are never loaded.
    ["digits typed in a row: only the last", ["10", rest / 2, "100", rest / 2, "1000", rest], [null, 999]],
    ["a change drops the page at once", ["1000", rest, "100"], [null, 999, null]],
    ["then the new text, once rested", ["1000", rest, "100", rest], [null, 999, null, 99]],
    ["an emptied box", ["1000", rest, "", rest], [null, 999, null]],
    ["text that names no page", ["abc", rest, "0", rest, "1201", rest, "-3", rest], [null]],
    ["the box losing the keyboard", ["1000", rest, "blur", rest], [null, 999, null]],
    ["and getting it back", ["1000", "blur", rest, "focus", rest], [null, 999]],
    // Labels resolve as Enter resolves them: a label first, then letter case aside, then a number.
    ["a label", ["iv", rest], [null, 3], romanThenArabic],
    ["a label in other letters", ["IV", rest], [null, 3], romanThenArabic],
    ["a label that is also a number", ["2", rest], [null, 5], romanThenArabic],
    ["a number past the labelled ones", ["8", rest], [null, 7], romanThenArabic],
  ])("%s", (_name, steps, expected, labels) => {
    expect(targets(steps, labels ? labels.length : 1200, labels)).toEqual(expected);
  });
});
