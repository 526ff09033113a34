import { describe, expect, it } from "vitest";
import { mostVisiblePage, pageImageWidth, tileWidth, visibleRange, type VerticalBox } from "./visibility";

const column: VerticalBox[] = [
  { top: 16, height: 1253 },
  { top: 1285, height: 1253 },
  { top: 2554, height: 1253 },
];

// Straightforward versions to check the binary search against.
function slowRange(boxes: VerticalBox[], offset: number, height: number) {
  const shown = boxes
    .map((box, i) => ({ box, i }))
    .filter(({ box }) => box.top + box.height > offset && box.top < offset + height)
    .map(({ i }) => i);
  if (shown.length > 0) {
    return { first: shown[0]!, last: shown[shown.length - 1]! };
  }
  const below = boxes.findIndex((box) => box.top + box.height > offset);
  const first = below < 0 ? boxes.length - 1 : below;
  return { first, last: first };
}

function slowMostVisible(boxes: VerticalBox[], offset: number, height: number) {
  const { first, last } = slowRange(boxes, offset, height);
  let best = first;
  for (let i = first; i <= last; i++) {
    const visible = (b: VerticalBox) => Math.min(b.top + b.height, offset + height) - Math.max(b.top, offset);
    if (visible(boxes[i]!) > visible(boxes[best]!)) best = i;
  }
  return best;
}

describe("visibleRange and mostVisiblePage", () => {
  it("finds pages 0..1 at offset 1000 in a 700 px view, page 1 showing most (415 > 269)", () => {
    expect(visibleRange(column, 1000, 700)).toEqual({ first: 0, last: 1 });
    expect(mostVisiblePage(column, 1000, 700)).toBe(1);
  });

  it("prefers the upper page on a tie", () => {
    const boxes = [
      { top: 0, height: 100 },
      { top: 100, height: 100 },
    ];
    expect(mostVisiblePage(boxes, 50, 100)).toBe(0);
  });

  it("gives just the last page when scrolled below it", () => {
    expect(visibleRange(column, 10_000, 700)).toEqual({ first: 2, last: 2 });
    expect(mostVisiblePage(column, 10_000, 700)).toBe(2);
  });

  it("gives an empty range and page 0 without boxes", () => {
    expect(visibleRange([], 0, 700)).toEqual({ first: 0, last: -1 });
    expect(mostVisiblePage([], 0, 700)).toBe(0);
  });

  it("agrees with a plain scan over a sweep of positions and mixed heights", () => {
    const boxes: VerticalBox[] = [];
    let top = 16;
    for (let i = 0; i < 40; i++) {
      const height = 100 + ((i * 37) % 250);
      boxes.push({ top, height });
      top += height + 16;
    }
    for (let offset = 0; offset < top + 200; offset += 7) {
      for (const height of [0, 50, 333, 900]) {
        expect(visibleRange(boxes, offset, height)).toEqual(slowRange(boxes, offset, height));
        expect(mostVisiblePage(boxes, offset, height)).toBe(slowMostVisible(boxes, offset, height));
      }
    }
  });
});

describe("tileWidth", () => {
  it.each([
    [968, 1, 1024],
    [968, 1.5, 1536],
    [968, 2, 2048],
    [1000, 1, 1024],
    [1024, 1, 1024],
    [1025, 1, 1152],
    [150, 1, 256],
    [150, 1.5, 256],
    [150, 2, 384],
    [100, 1, 128],
    [0, 1, 128],
    [1000, 1.1, 1152],
  ])("a %d px box at ratio %d asks for %d", (width, ratio, expected) => {
    expect(tileWidth(width, ratio)).toBe(expected);
  });
});

describe("pageImageWidth", () => {
  it.each([
    [968, 1, 968],
    [968, 1.5, 1452],
    [968, 2, 1936],
    [967.5, 1, 968],
    [100.2, 1.25, 125],
    [0.1, 1, 1],
  ])("a %d px box at ratio %d asks for %d", (width, ratio, expected) => {
    expect(pageImageWidth(width, ratio)).toBe(expected);
  });
});
