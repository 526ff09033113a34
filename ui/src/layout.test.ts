import { describe, expect, it } from "vitest";
import { fitScale, keptScrollOffset, layoutPages, steppedZoom, zoomSteps, type FitMode } from "./layout";

const letter = { width: 612, height: 792 };

describe("fitScale", () => {
  it.each<[FitMode, { width: number; height: number }, number]>([
    ["width", { width: 1000, height: 700 }, 968 / 612],
    ["page", { width: 1000, height: 700 }, 668 / 792],
    ["actual", { width: 1000, height: 700 }, 1],
    ["custom", { width: 1000, height: 700 }, 2.5],
    ["width", { width: 0, height: 0 }, 1],
    ["page", { width: 0, height: 0 }, 1],
    ["custom", { width: 0, height: 0 }, 2.5],
  ])("%s in a %o viewer", (fit, viewer, scale) => {
    expect(fitScale(fit, 2.5, [letter, letter], viewer, 0)).toBeCloseTo(scale, 10);
  });

  it("takes the current page as the reference, clamped to the last page", () => {
    const pages = [letter, { width: 792, height: 612 }];
    const viewer = { width: 1000, height: 700 };
    expect(fitScale("width", 1, pages, viewer, 0)).toBeCloseTo(968 / 612);
    expect(fitScale("width", 1, pages, viewer, 1)).toBeCloseTo(968 / 792);
    expect(fitScale("width", 1, pages, viewer, 7)).toBeCloseTo(968 / 792);
  });

  it("gives 1 for an empty document or a degenerate page", () => {
    const viewer = { width: 1000, height: 700 };
    expect(fitScale("width", 1, [], viewer, 0)).toBe(1);
    expect(fitScale("width", 1, [{ width: 0, height: 792 }], viewer, 0)).toBe(1);
    expect(fitScale("page", 1, [{ width: 0, height: 0 }], viewer, 0)).toBe(1);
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
  it.each<[FitMode, number, 1 | -1, number]>([
    ["width", 3, 1, 1.25],
    ["width", 3, -1, 0.75],
    ["page", 0.25, 1, 1.25],
    ["actual", 6, -1, 0.75],
    ["custom", 1, 1, 1.25],
    ["custom", 1, -1, 0.75],
    ["custom", 0.33, -1, 0.25],
    ["custom", 0.25, -1, 0.25],
    ["custom", 0.25, 1, 0.33],
    ["custom", 6, 1, 6],
    ["custom", 6, -1, 4],
    ["custom", 1.1, 1, 1.25],
    ["custom", 1.1, -1, 0.75],
    ["custom", 10, -1, 4],
    ["custom", 0.1, 1, 0.25],
  ])("%s at zoom %d, direction %d → %d", (fit, zoom, direction, expected) => {
    expect(steppedZoom(fit, zoom, direction)).toBe(expected);
  });

  it("walks every step in both directions", () => {
    zoomSteps.forEach((step, i) => {
      expect(steppedZoom("custom", step, 1)).toBe(zoomSteps[Math.min(i + 1, zoomSteps.length - 1)]);
      expect(steppedZoom("custom", step, -1)).toBe(zoomSteps[Math.max(i - 1, 0)]);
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
