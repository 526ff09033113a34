import { describe, expect, it } from "vitest";
import {
  fitScale,
  keptScrollOffset,
  layoutPages,
  pageGap,
  steppedZoom,
  zoomSteps,
  type FitMode,
} from "./layout";

const letter = { width: 612, height: 792 };

const k = 96 / 72;

describe("fitScale", () => {
  it.each<[FitMode, { width: number; height: number }, number]>([
    ["width", { width: 1000, height: 700 }, 968 / 612],
    ["page", { width: 1000, height: 700 }, 668 / 792],
    ["custom", { width: 1000, height: 700 }, 2.5 * k],
    ["width", { width: 0, height: 0 }, k],
    ["page", { width: 0, height: 0 }, k],
    ["custom", { width: 0, height: 0 }, 2.5 * k],
  ])("%s in a %o viewer", (fit, viewer, scale) => {
    expect(fitScale(fit, 2.5, [letter, letter], viewer)).toBeCloseTo(scale, 10);
  });

  it("shows a page at 96 px per inch at 100 %: a Letter page is 816 px wide", () => {
    const [box] = layoutPages([letter], fitScale("custom", 1, [letter], { width: 0, height: 0 }), 1000).pages;
    expect(box).toMatchObject({ width: 816, height: 1056 });
  });

  // A4, Letter landscape, A3 and a 1400-point strip: fit width fits the strip, fit page also the
  // tallest page (A3), so every page of the column fits the view and the scale never changes.
  const mixed = [
    { width: 595, height: 842 },
    { width: 792, height: 612 },
    { width: 842, height: 1191 },
    { width: 1400, height: 200 },
  ];

  it.each<[FitMode, number]>([
    ["width", 968 / 1400],
    ["page", Math.min(968 / 1400, 668 / 1191)],
  ])("fits %s to the largest page, with no page wider than the view", (fit, expected) => {
    const viewer = { width: 1000, height: 700 };
    const scale = fitScale(fit, 1, mixed, viewer);
    expect(scale).toBeCloseTo(expected, 10);
    const layout = layoutPages(mixed, scale, viewer.width);
    expect(layout.contentWidth).toBe(viewer.width);
    for (const box of layout.pages) {
      expect(box.left).toBeGreaterThanOrEqual(pageGap);
      expect(box.left + box.width).toBeLessThanOrEqual(viewer.width - pageGap);
      // centred: the space on either side differs by at most the rounding of one pixel
      expect(Math.abs(box.left - (viewer.width - box.left - box.width))).toBeLessThanOrEqual(1);
      if (fit === "page") expect(box.height).toBeLessThanOrEqual(viewer.height - 2 * pageGap);
    }
  });

  it("gives 100 % for an empty document or a degenerate page", () => {
    const viewer = { width: 1000, height: 700 };
    expect(fitScale("width", 1, [], viewer)).toBe(k);
    expect(fitScale("width", 1, [{ width: 0, height: 792 }], viewer)).toBe(k);
    expect(fitScale("page", 1, [{ width: 0, height: 0 }], viewer)).toBe(k);
  });
});

describe("layoutPages", () => {
  it("lays out the fit-width example: 968 × 1253 boxes at left 16", () => {
    const layout = layoutPages([letter, letter, letter], 968 / 612, 1000);
    expect(layout.pages).toEqual([
      { top: 16, left: 16, width: 968, height: 1253 },
      { top: 1285, left: 16, width: 968, height: 1253 },
      { top: 2554, left: 16, width: 968, height: 1253 },
    ]);
    expect(layout.totalHeight).toBe(2554 + 1253 + 16);
    expect(layout.contentWidth).toBe(1000);
  });

  it("centres a fit-page box: 516 × 668 at left 242", () => {
    const layout = layoutPages([letter], 668 / 792, 1000);
    expect(layout.pages[0]).toEqual({ top: 16, left: 242, width: 516, height: 668 });
  });

  it("widens the content for a page wider than the viewer and centres the others in it", () => {
    const layout = layoutPages([letter, { width: 792, height: 612 }], 968 / 612, 1000);
    expect(layout.contentWidth).toBeCloseTo((792 * 968) / 612);
    expect(layout.pages[1]!.left).toBe(0);
    expect(layout.pages[0]!.left).toBe(Math.round((layout.contentWidth - 968) / 2));
  });

  it("rounds halves up", () => {
    const [box] = layoutPages([{ width: 3, height: 5 }], 0.5, 10).pages;
    expect(box).toEqual({ top: 16, left: 4, width: 2, height: 3 });
  });

  it("gives an empty document 16 px of height and the viewer's width", () => {
    expect(layoutPages([], 1, 640)).toEqual({ pages: [], totalHeight: 16, contentWidth: 640 });
  });
});

describe("steppedZoom", () => {
  it.each<[number, 1 | -1, number | null]>([
    // fit width at a 1280-px window shows about 162 %
    [1.62, 1, 2],
    [1.62, -1, 1.5],
    [1, 1, 1.25],
    [1, -1, 0.75],
    [0.33, -1, 0.25],
    [0.25, 1, 0.33],
    [1.1, 1, 1.25],
    [1.1, -1, 1],
    [0.1, 1, 0.25],
    [10, -1, 6],
    // past the ends the zoom stays
    [0.25, -1, null],
    [6, 1, null],
    [0.1, -1, null],
    [10, 1, null],
  ])("from %d, direction %d → %s", (shown, direction, expected) => {
    expect(steppedZoom(shown, direction)).toBe(expected);
  });

  it("walks every step in both directions, a hair's breadth off included", () => {
    zoomSteps.forEach((step, i) => {
      for (const shown of [step, step + 0.0005, step - 0.0005]) {
        expect(steppedZoom(shown, 1)).toBe(zoomSteps[i + 1] ?? null);
        expect(steppedZoom(shown, -1)).toBe(i > 0 ? zoomSteps[i - 1] : null);
      }
    });
  });
});

describe("keptScrollOffset", () => {
  it("keeps the view the same rescaled distance below the current page's top", () => {
    const pages = Array.from({ length: 20 }, () => letter);
    const before = layoutPages(pages, 1, 1000);
    const after = layoutPages(pages, 1.25, 1000);
    const offset = before.pages[10]!.top + 100;
    expect(keptScrollOffset(1, 1.25, before, after, 10, offset)).toBe(after.pages[10]!.top + 125);
  });

  it("does nothing for a page without a box", () => {
    const layout = layoutPages([letter], 1, 1000);
    expect(keptScrollOffset(1, 2, layout, layoutPages([letter], 2, 1000), 3, 50)).toBeNull();
  });
});
