import { describe, expect, it } from "vitest";
import { pageHeightPixels, regionCells, usesRegions, wholeImageWidth, type RegionGridInput } from "./regionGrid";

// A Letter page at 600 % on a screen of ratio 2: 4,896 CSS px wide, 9,792 device px; the view
// 1,000 × 700 CSS px.
const letter: Omit<RegionGridInput, "view"> = {
  pageWidth: 9792,
  boxWidth: 4896,
  boxHeight: 6336,
  cssPerPixel: 0.5,
};

/** The regions as "x,y" for those in view and "(x,y)" for those of the margin. */
function show(input: RegionGridInput): string[] {
  return regionCells(input).map((c) => (c.inView ? `${c.x},${c.y}` : `(${c.x},${c.y})`));
}

/** The same, worked out by testing every region of the page against the view and its margin. */
function reference(input: RegionGridInput): string[] {
  const { pageWidth, boxWidth, boxHeight, cssPerPixel: k, view } = input;
  const side = 512 * k;
  const out: string[] = [];
  const rows = Math.ceil(pageHeightPixels(pageWidth, boxWidth, boxHeight) / 512);
  const columns = Math.ceil(pageWidth / 512);
  const overlaps = (start: number, length: number, from: number, to: number) => start < to && start + length > from;
  for (let y = 0; y < rows; y++) {
    for (let x = 0; x < columns; x++) {
      const inView =
        overlaps(x * side, side, view.left, view.left + view.width) &&
        overlaps(y * side, side, view.top, view.top + view.height);
      const inMargin =
        overlaps(x * side, side, view.left - side, view.left + view.width + side) &&
        overlaps(y * side, side, view.top - side, view.top + view.height + side);
      if (inView) {
        out.push(`${x},${y}`);
      } else if (inMargin) {
        out.push(`(${x},${y})`);
      }
    }
  }
  return out;
}

describe("region grid", () => {
  it("draws pages above 2,048 device pixels in regions, over a preview of at most 2,048", () => {
    expect([2048, 2049, 9792].map(usesRegions)).toEqual([false, true, true]);
    expect([800, 2048, 9792].map(wholeImageWidth)).toEqual([800, 2048, 2048]);
  });

  it("takes the regions in view and a margin of one, placed at their pixels' size", () => {
    const cells = regionCells({ ...letter, view: { left: 300, top: 260, width: 1000, height: 700 } });
    // The view covers device pixels x 600..2600, y 520..1920: columns 1-5, rows 1-3.
    expect(cells.filter((c) => c.inView).map((c) => `${c.x},${c.y}`)).toEqual(
      [1, 2, 3].flatMap((y) => [1, 2, 3, 4, 5].map((x) => `${x},${y}`)),
    );
    expect(cells).toHaveLength(7 * 5);
    expect(cells[0]).toEqual({ x: 0, y: 0, inView: false, left: 0, top: 0 });
    expect(cells.find((c) => c.x === 3 && c.y === 2)).toMatchObject({ left: 768, top: 512 });
  });

  it("agrees with testing every region, over a sweep of places in and beside the page", () => {
    for (let top = -1200; top <= 6600; top += 97) {
      for (let left = -1300; left <= 5000; left += 389) {
        const input = { ...letter, view: { left, top, width: 1000, height: 700 } };
        expect(show(input), `${left},${top}`).toEqual(reference(input));
      }
    }
  });

  it("cuts the grid at a page whose size is no multiple of the region", () => {
    // 3,000 × 2,000 device px: 6 columns and 4 rows, the last of each cut.
    const input = { pageWidth: 3000, boxWidth: 1000, boxHeight: 666.67, cssPerPixel: 1 / 3 };
    expect(pageHeightPixels(3000, 1000, 666.67)).toBe(2000);
    expect(show({ ...input, view: { left: 0, top: 0, width: 2000, height: 2000 } })).toHaveLength(24);
    expect(show({ ...input, view: { left: 900, top: 600, width: 400, height: 400 } })).toEqual([
      "(4,2)",
      "(5,2)",
      "(4,3)",
      "5,3",
    ]);
  });

  it("shows nothing for a view away from the page or without size", () => {
    expect(regionCells({ ...letter, view: { left: 0, top: -2000, width: 1000, height: 700 } })).toEqual([]);
    expect(regionCells({ ...letter, view: { left: 0, top: 7000, width: 1000, height: 700 } })).toEqual([]);
    expect(regionCells({ ...letter, view: { left: 0, top: 0, width: 0, height: 700 } })).toEqual([]);
  });
});
