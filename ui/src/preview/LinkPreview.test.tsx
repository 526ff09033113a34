import { act, cleanup, fireEvent, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import { tileUrl } from "../tiles";
import type { LinkTarget, PageLink } from "../types";
import { LinkLayer } from "../viewer/LinkLayer";
import { PageLinks, setPageLinks } from "../viewer/pageLinks";
import { leaveDelay, previewPlace, resetLinkPreviews, restDelay } from "./LinkPreview";

const links: PageLink[] = [
  { x: 0.1, y: 0.1, w: 0.5, h: 0.05, target: { kind: "page", page: 5, at: 0.25 } },
  { x: 0.1, y: 0.2, w: 0.5, h: 0.05, target: { kind: "uri", uri: "https://pellam.example/" } },
  { x: 0.1, y: 0.3, w: 0.5, h: 0.05, target: { kind: "page", page: 1, at: null } },
];
const labels = ["i", "ii", "1", "2", "3", "4"];

let dom: DomFakes;
let followed: LinkTarget[];

beforeEach(() => {
  vi.useFakeTimers();
  dom = installDomFakes();
  followed = [];
  setPageLinks(new PageLinks(async () => links));
});

afterEach(() => {
  cleanup();
  resetLinkPreviews();
  setPageLinks(undefined);
  vi.useRealTimers();
});

async function layer(dark = false, urgent = true) {
  const view = render(
    <div class="app">
      <div class="viewer">
        <LinkLayer doc={3} index={0} urgent={urgent} onFollow={(t) => followed.push(t)} labels={labels} dark={dark} />
      </div>
    </div>,
  );
  await act(async () => {
    // Links are asked for once the column has been still for a moment.
    await vi.advanceTimersByTimeAsync(1000);
  });
  const anchors = [...view.container.querySelectorAll<HTMLElement>(".link")];
  expect(anchors).toHaveLength(3);
  return anchors;
}

async function wait(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

const popup = () => document.querySelector<HTMLElement>(".link-preview");

describe("link preview", () => {
  it("shows the target page after a rest, names it by its label, and goes after the pointer leaves", async () => {
    const [page] = await layer();
    fireEvent.pointerEnter(page!);
    await wait(restDelay - 1);
    expect(popup()).toBeNull();
    await wait(1);
    expect(popup()!.textContent).toBe("Page 4 (6)");
    // The whole target page, drawn as wide as the popup at the screen's pixel ratio.
    const width = parseFloat(popup()!.style.width);
    expect(width).toBeGreaterThanOrEqual(240);
    expect(dom.requested()).toContain(tileUrl(3, 5, Math.round(width * window.devicePixelRatio)));

    // Moving from the link into the popup keeps it; leaving both hides it after a moment.
    fireEvent.pointerLeave(page!);
    await wait(leaveDelay - 50);
    fireEvent.pointerEnter(popup()!);
    await wait(leaveDelay * 2);
    expect(popup()).not.toBeNull();
    fireEvent.pointerLeave(popup()!);
    await wait(leaveDelay - 1);
    expect(popup()).not.toBeNull();
    await wait(1);
    expect(popup()).toBeNull();
    expect(followed).toEqual([]);
  });

  it("gives web links no preview, and a pass over a link that does not rest none either", async () => {
    const [page, web] = await layer();
    fireEvent.pointerEnter(web!);
    await wait(restDelay * 3);
    expect(popup()).toBeNull();
    fireEvent.pointerEnter(page!);
    await wait(restDelay / 2);
    fireEvent.pointerLeave(page!);
    await wait(restDelay * 3);
    expect(popup()).toBeNull();
  });

  it.each([
    ["Escape", () => fireEvent.keyDown(document, { key: "Escape" })],
    ["scrolling the view", () => fireEvent.scroll(document.querySelector(".viewer")!)],
    ["another key", () => fireEvent.keyDown(document, { key: "ArrowDown" })],
    ["resizing the window", () => fireEvent(window, new Event("resize"))],
  ])("goes on %s", async (_name, act) => {
    const [page] = await layer();
    fireEvent.focus(page!);
    await wait(restDelay);
    expect(popup()).not.toBeNull();
    act();
    expect(popup()).toBeNull();
  });

  it("keeps showing while its own page scrolls, follows the link on a click, and shows night images at night", async () => {
    const [, , whole] = await layer(true);
    fireEvent.pointerEnter(whole!);
    await wait(restDelay);
    expect(popup()!.textContent).toBe("Page ii (2)");
    expect(dom.requested().at(-1)).toContain("&night=1");
    fireEvent.scroll(popup()!.querySelector(".link-preview-page")!);
    expect(popup()).not.toBeNull();
    fireEvent.click(popup()!);
    expect(followed).toEqual([{ kind: "page", page: 1, at: null }]);
    expect(popup()).toBeNull();
  });
});

describe("links and the keyboard", () => {
  it("are Tab stops only on a page on screen, and Enter follows one", async () => {
    expect((await layer(false, false)).map((a) => a.tabIndex)).toEqual([-1, -1, -1]);
    cleanup();
    const anchors = await layer();
    expect(anchors.map((a) => a.tabIndex)).toEqual([0, 0, 0]);
    fireEvent.keyDown(anchors[1]!, { key: "Enter" });
    fireEvent.keyDown(anchors[0]!, { key: " " });
    expect(followed).toEqual([links[1]!.target]);
  });
});

describe("previewPlace", () => {
  const rect = (left: number, top: number, width: number, height: number) =>
    ({ left, top, width, height, right: left + width, bottom: top + height }) as DOMRect;

  it.each([
    // A large view: a third of it wide, below the link.
    [rect(100, 100, 200, 20), rect(0, 0, 1200, 900), { left: 100, top: 126, width: 400, height: 180 }],
    // A small view: never under 240 × 120.
    [rect(10, 10, 50, 20), rect(0, 0, 300, 200), { left: 10, top: 36, width: 240, height: 120 }],
    // No room below: above the link; no room on the right: moved left.
    [rect(1100, 850, 80, 20), rect(0, 0, 1200, 900), { left: 792, top: 664, width: 400, height: 180 }],
  ])("places the preview of %o in %o", (link, view, expected) => {
    expect(previewPlace(link, view, 1200, 900)).toEqual(expected);
  });
});
