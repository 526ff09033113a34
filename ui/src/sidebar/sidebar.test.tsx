import { act, cleanup, fireEvent, render, screen } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import { letter, pages } from "../testing/fakeHost";
import type { DocumentInfo, OutlineNode } from "../types";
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
    expect(screen.getByRole("button", { name: "Page 41" }).querySelector("img")!.className).toBe(
      "thumb-img page-img-dark",
    );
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
    expect(onJump).toHaveBeenCalledWith(3);

    const untitled = screen.getByRole("button", { name: "Untitled" });
    expect(untitled.getAttribute("title")).toBe("");
    expect(untitled.hasAttribute("disabled")).toBe(true);

    const collapse = screen.getAllByRole("button", { name: "Collapse" })[0]!;
    expect(collapse.textContent).toBe("▾");
    fireEvent.click(collapse);
    expect(screen.queryByRole("button", { name: "Section 1.1" })).toBeNull();
  });
});
