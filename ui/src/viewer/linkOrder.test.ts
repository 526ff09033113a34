import { describe, expect, it } from "vitest";
import { readingOrder, type PageBoxArea } from "./linkOrder";

const box = (name: string, x: number, y: number, w = 0.1, h = 0.02) => ({ name, x, y, w, h });

// A page in two columns: its text read down the left column, then down the right one.
const columns: PageBoxArea[] = [0.1, 0.2, 0.3].flatMap((y) => [{ x: 0.05, y, w: 0.4, h: 0.02 }]).concat(
  [0.1, 0.2, 0.3].map((y) => ({ x: 0.55, y, w: 0.4, h: 0.02 })),
);

describe("readingOrder", () => {
  it.each([
    ["lines from the top without text", [box("c", 0.1, 0.5), box("a", 0.1, 0.1), box("b", 0.1, 0.3)], null, "abc"],
    [
      "left to right on a line, a slightly taller link on the same line",
      [box("b", 0.6, 0.1), box("c", 0.1, 0.3), box("a", 0.2, 0.095, 0.1, 0.03)],
      null,
      "abc",
    ],
    ["left column before the right one", [box("c", 0.6, 0.1), box("b", 0.1, 0.3), box("a", 0.1, 0.1)], columns, "abc"],
    // A picture in the right column's gap between its second and third lines reads with them.
    ["a link over no text by the nearest text", [box("c", 0.6, 0.3), box("pic", 0.6, 0.25), box("a", 0.1, 0.1)], columns, "a pic c"],
    ["links of one run in line order", [box("b", 0.3, 0.2), box("a", 0.1, 0.2)], columns, "ab"],
  ] as const)("%s", (_name, links, runs, expected) => {
    const names = readingOrder(links, runs).map((l) => l.name);
    expect(names.join(expected.includes(" ") ? " " : "")).toBe(expected);
  });
});
