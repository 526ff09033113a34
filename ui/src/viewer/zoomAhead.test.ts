import { describe, expect, it } from "vitest";
import type { DocumentInfo } from "../types";
import { plainView, viewLayout } from "../view/viewLayout";
import { zoomAheadUrls, type ZoomAheadView } from "./zoomAhead";

const letter = { width: 612, height: 792 };
const doc: DocumentInfo = { id: 7, path: "/a.pdf", title: null, page_count: 3, pages: [letter, letter, letter] };
const pt = 96 / 72;
const size = { width: 1000, height: 800 };

/** The view at `zoom`, its top `into` px down the second page (at 100 % 816 x 1056, top 1088). */
function view(zoom: number, into: number, more: Partial<ZoomAheadView> = {}): ZoomAheadView {
  const mode = more.mode ?? plainView;
  const layout = viewLayout(doc.pages, zoom * pt, size.width, mode);
  const offset = layout.pages[1]!.top + into;
  return { doc, scale: zoom * pt, layout, offset, left: 0, dark: false, mode, size, ratio: 1, ...more };
}

/** Each address without the scheme's base: page, width and the rest. */
const asked = (v: ZoomAheadView) => zoomAheadUrls(v).map((url) => url.replace(/^.*\/7\//, ""));

describe("zoomAheadUrls", () => {
  it.each([
    // In to 125 % about the centre the second page fills the view; out to 75 % the first page's
    // foot shows above it too, but only the page seen most is loaded ahead for a step out.
    ["the pages each step shows, the one seen most", view(1, 100), ["1?w=1020", "1?w=612"]],
    ["the density of the screen", view(1, 100, { ratio: 2 }), ["1?w=2040", "1?w=1224"]],
    // Lower on the page, a step in shows the next page's top as well.
    ["two pages a step in", view(1, 500), ["1?w=1020", "2?w=1020", "1?w=612"]],
    // A zoom between steps goes to the steps around it, as the zoom keys do.
    ["a fit zoom between steps", view(1.1, 300), ["1?w=1020", "1?w=816"]],
    // 600 % is the last step; 400 % would be drawn in regions (over 2048 px): neither is asked.
    ["nothing past the last step, nothing drawn in regions", view(6, 100), []],
    ["night colours", view(1, 300, { dark: true }), ["1?w=1020&night=1", "1?w=612&night=1"]],
    // Turned a quarter, the page is as wide as it was tall.
    [
      "a turned page",
      view(1, 300, { mode: { ...plainView, rotation: 90 } }),
      ["1?w=1320&r=90", "2?w=1320&r=90", "1?w=792&r=90"],
    ],
  ])("%s", (_name, v, expected) => {
    expect(asked(v)).toEqual(expected);
  });
});
