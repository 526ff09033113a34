import { describe, expect, it } from "vitest";
import { fitScale, layoutPages, pageGap } from "../layout";
import { visibleRange } from "../visibility";
import { overlayPlacement, rotateRect, rotatedPages, turned, type Rotation } from "./rotation";
import { layoutSpreads, rowStart, spreadFitScale } from "./spreads";
import { offsetsShowing, pagesInView, pointOnPage, viewLayout, viewScale, type ViewMode } from "./viewLayout";
import { clampZoom, wheelPixels, zoomAfterWheel } from "./wheelZoom";

const letter = { width: 612, height: 792 };
const landscape = { width: 792, height: 612 };

/** Where a point of the upright overlay lands in the page box under `transform` (translate, rotate). */
function applyTransform(transform: string, x: number, y: number): [number, number] {
  if (transform === "none") {
    return [x, y];
  }
  const [, tx, ty] = /translate\(([-\d.]+)px,([-\d.]+)px\)/.exec(transform)!;
  const angle = (Number(/rotate\((\d+)deg\)/.exec(transform)![1]) * Math.PI) / 180;
  const [c, s] = [Math.round(Math.cos(angle)), Math.round(Math.sin(angle))];
  return [c * x - s * y + Number(tx), s * x + c * y + Number(ty)];
}

describe("rotation", () => {
  it("turns round in quarters both ways", () => {
    expect([turned(0, 1), turned(90, 1), turned(270, 1), turned(0, -1), turned(90, -1)]).toEqual([90, 180, 0, 270, 0]);
  });

  it("swaps page sizes only when sideways, once per list", () => {
    const pages = [letter, landscape];
    expect(rotatedPages(pages, 180)).toBe(pages);
    expect(rotatedPages(pages, 90)).toEqual([landscape, letter]);
    expect(rotatedPages(pages, 270)).toBe(rotatedPages(pages, 90));
  });

  // A rectangle near the top-left corner of a 200 × 100 upright page, turned every way: the
  // rectangle as fractions and the overlay's transform must put it in the same place.
  it.each<[Rotation, { x: number; y: number; w: number; h: number }]>([
    [0, { x: 0.1, y: 0.2, w: 0.3, h: 0.1 }],
    [90, { x: 0.7, y: 0.1, w: 0.1, h: 0.3 }],
    [180, { x: 0.6, y: 0.7, w: 0.3, h: 0.1 }],
    [270, { x: 0.2, y: 0.6, w: 0.1, h: 0.3 }],
  ])("at %i° a rectangle lands where the turned overlay draws it", (rotation, expected) => {
    const rect = { x: 0.1, y: 0.2, w: 0.3, h: 0.1 };
    const turnedRect = rotateRect(rect, rotation);
    for (const key of ["x", "y", "w", "h"] as const) {
      expect(turnedRect[key]).toBeCloseTo(expected[key], 10);
    }
    const sideways = rotation % 180 !== 0;
    const [boxW, boxH] = sideways ? [100, 200] : [200, 100];
    const overlay = overlayPlacement(rotation, boxW, boxH);
    expect([overlay.width, overlay.height]).toEqual([200, 100]);
    const corners = [
      applyTransform(overlay.transform, rect.x * 200, rect.y * 100),
      applyTransform(overlay.transform, (rect.x + rect.w) * 200, (rect.y + rect.h) * 100),
    ];
    const xs = corners.map(([x]) => x / boxW);
    const ys = corners.map(([, y]) => y / boxH);
    expect(Math.min(...xs)).toBeCloseTo(turnedRect.x, 10);
    expect(Math.min(...ys)).toBeCloseTo(turnedRect.y, 10);
    expect(Math.max(...xs) - Math.min(...xs)).toBeCloseTo(turnedRect.w, 10);
  });
});

describe("spreads", () => {
  it.each<[boolean, number[]]>([
    [true, [0, 1, 1, 3, 3, 5]],
    [false, [0, 0, 2, 2, 4, 4]],
  ])("cover %s: rows start at", (cover, starts) => {
    expect(starts.map((_, page) => rowStart(page, cover))).toEqual(starts);
  });

  it("puts pairs side by side, centred, the cover and an odd last page alone", () => {
    const pages = [letter, letter, letter, letter];
    const layout = layoutSpreads(pages, 0.5, 1000, true);
    const [cover, left, right, last] = layout.pages;
    expect(cover).toEqual({ top: pageGap, left: Math.round((1000 - 306) / 2), width: 306, height: 396 });
    expect(left!.top).toBe(right!.top);
    expect(left!.top).toBe(pageGap + 396 + pageGap);
    expect(right!.left - (left!.left + left!.width)).toBe(pageGap);
    // The pair is centred: the same space is left on either side.
    expect(left!.left).toBe(1000 - (right!.left + right!.width));
    expect(last!.top).toBe(left!.top + 396 + pageGap);
    expect(layout.totalHeight).toBe(last!.top + 396 + pageGap);
    expect(layout.bands[1]).toBe(layout.bands[2]);
    // Without a cover the first two pages pair.
    const plain = layoutSpreads(pages, 0.5, 1000, false);
    expect(plain.pages[0]!.top).toBe(plain.pages[1]!.top);
  });

  it("centres a shorter page of a pair in its row, and widens the content for a wide row", () => {
    const layout = layoutSpreads([landscape, letter, landscape], 1, 800, false);
    const [a, b] = layout.pages;
    expect(layout.bands[0]).toEqual({ top: pageGap, height: 792 });
    expect(a!.top).toBe(pageGap + 90);
    expect(b!.top).toBe(pageGap);
    expect(layout.contentWidth).toBe(792 + pageGap + 612);
    expect(a!.left).toBe(0);
  });

  it("fits the widest pair across the view, and fit page also the tallest page", () => {
    const pages = [letter, letter, letter];
    const viewer = { width: 1300, height: 900 };
    expect(spreadFitScale("width", pages, viewer, true)).toBeCloseTo((1300 - 3 * pageGap) / 1224, 10);
    expect(spreadFitScale("page", pages, { width: 1300, height: 700 }, true)).toBeCloseTo((700 - 2 * pageGap) / 792, 10);
    // A single page wider than any pair decides.
    expect(spreadFitScale("width", [{ width: 2000, height: 100 }, letter], viewer, true)).toBeCloseTo(
      (1300 - 2 * pageGap) / 2000,
      10,
    );
    // Fit width makes the widest row exactly as wide as the view less its margins.
    const scale = viewScale("width", 1, pages, viewer, { rotation: 0, spreads: true, cover: false });
    const row = viewLayout(pages, scale, viewer.width, { rotation: 0, spreads: true, cover: false }).pages;
    expect(row[1]!.left + row[1]!.width - row[0]!.left).toBeLessThanOrEqual(1300 - 2 * pageGap + 1);
    expect(spreadFitScale("width", [], viewer, true)).toBe(fitScale("width", 1, [], viewer));
  });

  it("makes the page of a pair seen most the current one", () => {
    const layout = viewLayout([letter, letter, letter], 1, 1300, { rotation: 0, spreads: true, cover: true });
    const row = layout.pages[1]!.top;
    const view = { top: row, left: 0, width: 1300, height: 800 };
    // Both whole: the first of the pair.
    expect(pagesInView(layout, true, view).current).toBe(1);
    // Scrolled right so that the left page is half out.
    const shifted = { ...view, left: layout.pages[1]!.left + 400, width: 700 };
    expect(pagesInView(layout, true, shifted).current).toBe(2);
    // The page gone to is current while its row is.
    expect(pagesInView(layout, true, view, 2).current).toBe(2);
    expect(pagesInView(layout, true, { ...view, top: 0, height: 300 }, 2).current).toBe(0);
  });

  it("keeps the row bands sorted for the visibility search", () => {
    const pages = Array.from({ length: 101 }, (_, i) => (i % 3 ? letter : landscape));
    const layout = layoutSpreads(pages, 0.7, 900, true);
    for (let offset = 0; offset < layout.totalHeight; offset += 137) {
      const { first, last } = visibleRange(layout.bands, offset, 500);
      const slow = layout.bands.flatMap((band, i) => (band.top < offset + 500 && band.top + band.height > offset ? [i] : []));
      expect([first, last]).toEqual([slow[0], slow[slow.length - 1]]);
    }
  });
});

describe("zoom by wheel", () => {
  it("changes by a factor per notch, continuously, within 25 % to 600 %", () => {
    expect(zoomAfterWheel(1, -100)).toBeCloseTo(1.1, 10);
    expect(zoomAfterWheel(1, 100)).toBeCloseTo(1 / 1.1, 10);
    // Ten pinch-sized steps make one notch.
    let zoom = 1;
    for (let i = 0; i < 10; i++) {
      zoom = zoomAfterWheel(zoom, -10);
    }
    expect(zoom).toBeCloseTo(1.1, 10);
    expect(zoomAfterWheel(5.9, -1000)).toBe(6);
    expect(zoomAfterWheel(0.3, 1000)).toBe(0.25);
    expect(clampZoom(Number.NaN)).toBeNaN();
    expect(wheelPixels({ deltaY: 3, deltaMode: 1 })).toBe(120);
  });

  it("keeps the point under the pointer still", () => {
    const pages = [letter, letter, letter, letter];
    const column: ViewMode = { rotation: 0, spreads: false, cover: true };
    const before = viewLayout(pages, 1, 1000, column);
    // A point 30 % across and 40 % down page 3, shown at (250, 300) in the view.
    const page = before.pages[2]!;
    const point = pointOnPage(before, page.left + 0.3 * page.width, page.top + 0.4 * page.height)!;
    expect(point.page).toBe(2);
    for (const scale of [2, 0.5, 1.37]) {
      const after = layoutPages(pages, scale, 1000);
      const kept = offsetsShowing(point, after, 250, 300)!;
      const now = after.pages[2]!;
      expect(kept.left + 250).toBeCloseTo(now.left + 0.3 * now.width, 6);
      expect(kept.top + 300).toBeCloseTo(now.top + 0.4 * now.height, 6);
    }
    // In the gap above a page, the point belongs to the page below it.
    expect(pointOnPage(before, 500, page.top - 4)).toMatchObject({ page: 2, fy: -4 / page.height });
  });

  it("takes the page of a pair the pointer is over", () => {
    const mode: ViewMode = { rotation: 0, spreads: true, cover: false };
    const before = viewLayout([letter, letter], 1, 1400, mode);
    const right = before.pages[1]!;
    expect(pointOnPage(before, right.left + 10, right.top + 10)!.page).toBe(1);
    expect(pointOnPage(before, right.left - 12, right.top + 10)!.page).toBe(0);
  });
});
