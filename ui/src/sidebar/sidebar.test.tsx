import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import { letter, pages } from "../testing/fakeHost";
import type { DocumentInfo, OutlineNode } from "../types";
import { rovingTarget } from "../shell/roving";
import { currentSection, outlinePages } from "./outlineCurrent";
import { OutlineTree } from "./OutlineTree";
import { ThumbnailList } from "./ThumbnailList";
import { frameHeight, thumbnailBoxes, thumbScrollTarget } from "./thumbnails";

let dom: DomFakes;
beforeEach(() => {
  dom = installDomFakes();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

describe("thumbnail geometry", () => {
  it.each([
    [letter, 194],
    [{ width: 595.28, height: 841.89 }, 212],
    [{ width: 100, height: 300 }, 300],
    [{ width: 0, height: 792 }, 150],
    [{ width: 792, height: 612 }, 116],
  ])("a %o page gets a frame %d px tall", (page, height) => {
    expect(frameHeight(page)).toBe(height);
  });

  it("stacks boxes with 14 px gaps and a label band", () => {
    const { boxes, totalHeight } = thumbnailBoxes([letter, { width: 0, height: 1 }]);
    expect(boxes).toEqual([
      { top: 14, height: 216, frameHeight: 194 },
      { top: 244, height: 172, frameHeight: 150 },
    ]);
    expect(totalHeight).toBe(244 + 172 + 14);
    expect(thumbnailBoxes([]).totalHeight).toBe(14);
  });

  it("scrolls only for a box not fully visible, leaving a 28 px margin", () => {
    const box = { top: 244, height: 216, frameHeight: 194 };
    expect(thumbScrollTarget(box, 0, 600)).toBeNull();
    expect(thumbScrollTarget(box, 0, 400)).toBe(216);
    expect(thumbScrollTarget(box, 300, 600)).toBe(216);
    expect(thumbScrollTarget({ top: 14, height: 216, frameHeight: 194 }, 100, 600)).toBe(0);
    expect(thumbScrollTarget(box, 0, 0)).toBeNull();
  });
});

describe("ThumbnailList", () => {
  const doc = (count: number): DocumentInfo => ({
    id: 3,
    path: "/a.pdf",
    title: null,
    page_count: count,
    pages: pages(count),
  });

  it("draws the visible thumbnails and four more, marks the current page and the pages with results", () => {
    const onJump = vi.fn();
    render(<ThumbnailList doc={doc(100)} current={1} dark={false} hitPages={new Set([2])} onJump={onJump} />);
    act(() => dom.resize("thumbs", 260, 460));
    // 460 px show thumbnails 0..1 (the third starts at 474); four more follow.
    const thumbs = screen.getAllByRole("button");
    expect(thumbs.map((t) => t.getAttribute("aria-label"))).toEqual([
      "Page 1",
      "Page 2",
      "Page 3, has search results",
      "Page 4",
      "Page 5",
      "Page 6",
    ]);
    expect(thumbs[1]!.className).toBe("thumb thumb-current");
    expect(thumbs[1]!.getAttribute("aria-current")).toBe("page");
    expect(thumbs[0]!.hasAttribute("aria-current")).toBe(false);
    expect(thumbs[2]!.querySelector(".thumb-dot")!.getAttribute("aria-hidden")).toBe("true");
    // Thumbnails load a couple at a time, in order, and show their image once it is in.
    expect(dom.requested()).toEqual(["pdftile://localhost/3/0?w=256", "pdftile://localhost/3/1?w=256"]);
    expect(thumbs[0]!.querySelector("img")).toBeNull();
    act(() => dom.finishAll());
    expect(thumbs[0]!.querySelector("img")!.getAttribute("src")).toBe("pdftile://localhost/3/0?w=256");
    fireEvent.click(thumbs[3]!);
    expect(onJump).toHaveBeenCalledWith(3);
  });

  it("scrolls the current thumbnail into view, 28 px below the top", () => {
    const props = { doc: doc(100), dark: true, hitPages: new Set<number>(), onJump: () => {} };
    const { rerender, container } = render(<ThumbnailList {...props} current={0} />);
    act(() => dom.resize("thumbs", 260, 600));
    const list = container.querySelector(".thumbs") as HTMLElement;
    expect(list.scrollTop).toBe(0);
    rerender(<ThumbnailList {...props} current={39} />);
    expect(list.scrollTop).toBe(14 + 39 * 230 - 28);
    rerender(<ThumbnailList {...props} current={40} />);
    expect(list.scrollTop).toBe(14 + 39 * 230 - 28);
    act(() => dom.finishAll());
    // In night mode the thumbnails are night images, drawn as they are.
    const image = screen.getByRole("button", { name: "Page 41" }).querySelector("img")!;
    expect(image.getAttribute("src")).toBe("pdftile://localhost/3/40?w=256&night=1");
    expect(image.className).toBe("thumb-img");
  });

  it("follows the offset the user scrolled the list to", () => {
    const props = { doc: doc(100), dark: false, hitPages: new Set<number>(), onJump: () => {} };
    const { rerender, container } = render(<ThumbnailList {...props} current={0} />);
    act(() => dom.resize("thumbs", 260, 600));
    const list = container.querySelector(".thumbs") as HTMLElement;
    list.scrollTop = 14 + 50 * 230;
    fireEvent.scroll(list);
    // Page 52 is in view at that offset: the list stays where the user left it.
    rerender(<ThumbnailList {...props} current={51} />);
    expect(list.scrollTop).toBe(14 + 50 * 230);
    // The last page can only be brought up to the end of the list.
    rerender(<ThumbnailList {...props} current={99} />);
    expect(list.scrollTop).toBe(14 + 100 * 230 - 600);
  });

  it("is one stop of the Tab key that the arrow keys move, going to the page", () => {
    const onJump = vi.fn();
    const props = { doc: doc(100), dark: false, hitPages: new Set<number>(), onJump };
    const { rerender } = render(<ThumbnailList {...props} current={1} />);
    act(() => dom.resize("thumbs", 260, 600));
    const stops = () => [...document.querySelectorAll<HTMLElement>('.thumb[tabindex="0"]')].map((t) => t.dataset.thumb);
    expect(stops()).toEqual(["1"]);
    const thumb = (n: number) => screen.getByRole("button", { name: `Page ${n}` });
    thumb(2).focus();
    fireEvent.keyDown(thumb(2), { key: "ArrowDown" });
    expect(document.activeElement).toBe(thumb(3));
    expect(onJump).toHaveBeenLastCalledWith(2);
    // The viewer has not caught up yet: the next key goes on from the thumbnail it moved to.
    fireEvent.keyDown(thumb(3), { key: "ArrowDown" });
    expect(document.activeElement).toBe(thumb(4));
    fireEvent.keyDown(thumb(4), { key: "End" });
    expect(document.activeElement).toBe(thumb(100));
    expect(onJump).toHaveBeenLastCalledWith(99);
    expect(stops()).toEqual(["99"]);
    // Once the focus has left the list, the stop follows the current page again.
    act(() => thumb(100).blur());
    rerender(<ThumbnailList {...props} current={7} />);
    expect(stops()).toEqual(["7"]);
  });

  it("draws nothing for a document without pages", () => {
    render(<ThumbnailList doc={doc(0)} current={0} dark={false} hitPages={new Set()} onJump={() => {}} />);
    act(() => dom.resize("thumbs", 260, 600));
    expect(screen.queryAllByRole("button")).toEqual([]);
  });
});

describe("OutlineTree", () => {
  const node = (title: string, page: number | null, children: OutlineNode[] = []): OutlineNode => ({
    title,
    page,
    children,
  });

  it("draws a long list of entries a batch at a time", () => {
    const nodes = Array.from({ length: 1200 }, (_, i) => ({ title: `Entry ${i + 1}`, page: i, children: [] }));
    render(<OutlineTree nodes={nodes} onJump={() => {}} />);
    expect(document.querySelectorAll(".outline-title")).toHaveLength(500);
    fireEvent.click(screen.getByRole("button", { name: "Show 500 more of 700" }));
    fireEvent.click(screen.getByRole("button", { name: "Show 200 more of 200" }));
    expect(document.querySelectorAll(".outline-title")).toHaveLength(1200);
    expect(screen.queryByText(/more of/)).toBeNull();
  });

  it("says so when there is no outline", () => {
    render(<OutlineTree nodes={[]} onJump={() => {}} />);
    expect(screen.getByText("This document has no outline.")).toBeTruthy();
  });

  it("expands the top level only, toggles with the twisty and jumps on a title", () => {
    const onJump = vi.fn();
    const tree = [node("Chapter 1", 0, [node("Section 1.1", 2, [node("Deep", 3)])]), node("", null)];
    render(<OutlineTree nodes={tree} onJump={onJump} />);

    expect(screen.getByRole("button", { name: "Section 1.1" })).toBeTruthy();
    expect(screen.queryByRole("button", { name: "Deep" })).toBeNull();
    const expand = screen.getByRole("button", { name: "Expand" });
    expect([expand.textContent, expand.getAttribute("aria-expanded")]).toEqual(["▸", "false"]);
    fireEvent.click(expand);
    fireEvent.click(screen.getByRole("button", { name: "Deep" }));
    expect(onJump).toHaveBeenCalledWith(3, [0, 0, 0]);

    const untitled = screen.getByRole("button", { name: "Untitled" });
    expect(untitled.getAttribute("title")).toBe("");
    expect(untitled.getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(untitled);
    expect(onJump).toHaveBeenCalledTimes(1);

    const collapse = screen.getAllByRole("button", { name: "Collapse" })[0]!;
    expect(collapse.textContent).toBe("▾");
    fireEvent.click(collapse);
    expect(screen.queryByRole("button", { name: "Section 1.1" })).toBeNull();
  });

  it("is one stop of the Tab key; arrows move, expand and collapse", () => {
    const tree = [node("One", 0, [node("One.A", 1, [node("Deep", 2)]), node("One.B", 3)]), node("Two", 4)];
    render(<OutlineTree nodes={tree} onJump={() => {}} />);
    const title = (name: string) => screen.getByRole("button", { name });
    const stops = () => [...document.querySelectorAll('.outline-title[tabindex="0"]')].map((t) => t.textContent);
    expect(stops()).toEqual(["One"]);
    expect(document.querySelectorAll('.twisty[tabindex="0"]')).toHaveLength(0);
    const press = (key: string) => fireEvent.keyDown(document.activeElement!, { key });

    title("One").focus();
    press("ArrowDown");
    expect(document.activeElement).toBe(title("One.A"));
    press("ArrowRight"); // expands
    expect(document.activeElement).toBe(title("One.A"));
    press("ArrowRight"); // into the first child
    expect(document.activeElement).toBe(title("Deep"));
    press("ArrowLeft"); // to the parent
    press("ArrowLeft"); // collapses it
    expect(screen.queryByRole("button", { name: "Deep" })).toBeNull();
    press("End");
    expect(document.activeElement).toBe(title("Two"));
    press("ArrowUp");
    expect(document.activeElement).toBe(title("One.B"));
    expect(stops()).toEqual(["One.B"]);
    // Collapsing "One" with the mouse keeps the stop on a title that is still shown.
    fireEvent.click(screen.getAllByRole("button", { name: "Collapse" })[0]!);
    expect(stops()).toEqual(["One"]);
  });
});

describe("rovingTarget", () => {
  it.each([
    ["ArrowDown", 3, "vertical", 4],
    ["ArrowDown", 9, "vertical", 9],
    ["ArrowUp", 0, "vertical", 0],
    ["ArrowRight", 3, "vertical", null],
    ["ArrowRight", 3, "horizontal", 4],
    ["ArrowLeft", 3, "horizontal", 2],
    ["Home", 3, "horizontal", 0],
    ["End", 3, "vertical", 9],
    ["Enter", 3, "vertical", null],
  ] as const)("%s from %d (%s) → %s", (key, index, orientation, target) => {
    expect(rovingTarget(key, index, 10, orientation)).toBe(target);
  });
});

describe("current section of the outline", () => {
  const node = (title: string, page: number | null, children: OutlineNode[] = []): OutlineNode => ({ title, page, children });
  const outline = [
    node("Preface", 0),
    node("One", 2, [node("1.1", 2), node("1.2", 5, [node("1.2.1", 7)])]),
    node("Index", null),
    node("Two", 10),
  ];

  it.each([
    [0, "0"],
    [1, "0"],
    [2, "1.0"],
    [6, "1.1"],
    [9, "1.1.0"],
    [40, "3"],
  ])("page %d lies in entry %s", (page, key) => {
    expect(currentSection(outlinePages(outline), page)).toBe(key);
  });

  it("is nothing before the first entry's page", () => {
    expect(currentSection(outlinePages([node("Late", 3)]), 1)).toBeNull();
  });

  it("marks the entry in the tree, opening the entries above it", () => {
    render(<OutlineTree nodes={outline} onJump={() => {}} current={8} />);
    const marked = screen.getByRole("button", { current: "location" });
    expect(marked.textContent).toBe("1.2.1");
  });
});
