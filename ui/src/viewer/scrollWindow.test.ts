import { describe, expect, it } from "vitest";
import { canvasHeight, driftsFromThumb, followScroll, maxCanvasHeight, placeAt } from "./scrollWindow";

const view = 800;
// A 100,000-page column of 1,295 px pages.
const total = 129_500_016;
const track = maxCanvasHeight - view;
const range = total - view;

describe("scroll window", () => {
  it("shows a column that fits as it is", () => {
    expect(canvasHeight(50_000)).toBe(50_000);
    expect(placeAt(1234, 50_000, view)).toEqual({ origin: 0, offset: 1234, scrollTop: 1234 });
    expect(followScroll(placeAt(0, 50_000, view), 40_000, 50_000, view)).toEqual({
      origin: 0,
      offset: 40_000,
      scrollTop: 40_000,
    });
    expect(driftsFromThumb({ origin: 0, offset: 5, scrollTop: 5 }, 50_000, view)).toBe(false);
  });

  it.each([
    ["top", 0, 0],
    ["end", range, track],
    ["middle", range / 2, track / 2],
  ])("puts the thumb where the view is in a tall column (%s)", (_name, offset, scrollTop) => {
    const place = placeAt(offset, total, view);
    expect(place.scrollTop).toBeCloseTo(scrollTop, -1);
    expect(place.origin + place.scrollTop).toBe(place.offset);
    expect(Math.abs(place.offset - offset)).toBeLessThanOrEqual(1);
    expect(place.origin + canvasHeight(total)).toBeLessThanOrEqual(total + 1);
  });

  it("scrolls one to one for small moves and maps a jump of the thumb to the whole column", () => {
    const start = placeAt(range / 2, total, view);
    const step = followScroll(start, start.scrollTop + 120, total, view);
    expect(step.offset - start.offset).toBe(120);
    expect(step.origin).toBe(start.origin);
    expect(driftsFromThumb(step, total, view)).toBe(true);

    const end = followScroll(step, track, total, view);
    expect(end.offset).toBeCloseTo(range, 0);
    const home = followScroll(end, 0, total, view);
    expect(home).toEqual({ origin: 0, offset: 0, scrollTop: 0 });
  });

  it("moves the window before the element runs out of room, keeping the view in place", () => {
    // Scrolled up one to one from the middle of the column until near the element's top.
    let place = placeAt(range / 2, total, view);
    place = { ...place, origin: place.offset - 1000, scrollTop: 1000 };
    const next = followScroll(place, 900, total, view);
    expect(next.offset).toBe(place.origin + 900);
    expect(next.scrollTop).toBeGreaterThan(2 * view);
    // Every page of the column stays reachable: the last one is at the end of the track.
    const last = followScroll(placeAt(range - 10, total, view), track, total, view);
    expect(last.offset).toBeCloseTo(range, 0);
  });
});
