import { act, cleanup, render } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import { tileUrl } from "../tiles";
import type { TextLayout } from "../types";
import { PageView } from "./PageView";
import { setTextLayouts, TextLayouts } from "./textLayouts";
import { TilePriority } from "./tileLoader";

const box = { top: 16, left: 0, width: 600, height: 800 };

let dom: DomFakes;
let asked: number[];
let answers: Map<number, TextLayout | string>;

beforeEach(() => {
  dom = installDomFakes();
  asked = [];
  answers = new Map();
  setTextLayouts(
    new TextLayouts(async (_doc, page) => {
      asked.push(page);
      const answer = answers.get(page) ?? { runs: [] };
      if (typeof answer === "string") throw answer;
      return answer;
    }),
  );
});

afterEach(() => {
  cleanup();
  setTextLayouts(undefined);
});

function pageView(index: number, hits?: { index: number; rects: { x: number; y: number; w: number; h: number }[] }[], shown = box) {
  return (
    <PageView
      doc={1}
      index={index}
      box={shown}
      top={16}
      renderWidth={640}
      ratio={1}
      priority={TilePriority.Visible}
      dark={false}
      hits={hits}
      currentHit={-1}
      onFollowLink={() => {}}
    />
  );
}

function drawPage(index: number, hits?: { index: number; rects: { x: number; y: number; w: number; h: number }[] }[]) {
  return render(pageView(index, hits));
}

async function showImage(index: number) {
  await act(async () => {
    dom.finish(tileUrl(1, index, 640), true);
    await Promise.resolve();
  });
  // Layouts are asked for once the column has stayed still for a moment.
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, 250));
  });
}

describe("text layer", () => {
  it("comes after the image, under the highlights, and makes the image decoration", async () => {
    answers.set(0, {
      runs: [
        { text: "Hello world", x: 0.1, y: 0.05, w: 0.4, h: 0.02, angle: 0, before: "\n", hyphen: false },
        { text: "down", x: 0.9, y: 0.2, w: 0.1, h: 0.02, angle: 90, before: "\n", hyphen: false },
        { text: "on-", x: 0.9, y: 0.4, w: 0.1, h: 0.02, angle: 90, before: " ", hyphen: true },
        { text: "ward", x: 0.85, y: 0.2, w: 0.1, h: 0.02, angle: 90, before: "", hyphen: false },
      ],
    });
    const view = drawPage(0, [{ index: 0, rects: [{ x: 0.1, y: 0.05, w: 0.1, h: 0.02 }] }]);
    const page = view.container.querySelector(".page")!;
    expect(page.getAttribute("role")).toBe("region");
    expect(page.getAttribute("aria-label")).toBe("Page 1");
    // Nothing is asked for before the image is shown.
    expect(asked).toEqual([]);

    await showImage(0);
    expect(asked).toEqual([0]);
    const layer = page.querySelector(".text-layer")!;
    expect([...page.children].map((child) => child.className)).toEqual(["page-img-slot", "page-overlay"]);
    const overlay = page.querySelector(".page-overlay")!;
    expect([...overlay.children].map((child) => child.className)).toEqual(["text-layer", "hit"]);
    const runs = [...layer.querySelectorAll("span")];
    // What is read between the runs lies between them; a line-end hyphen is drawn, not text.
    expect(layer.innerHTML.replace(/<span[^>]*>/g, "<span>")).toBe(
      "<span>Hello world</span><br><span>down</span> <span>on</span><span>ward</span><br>",
    );
    expect(runs[2]!.className).toBe("run-hyphen");
    expect(runs[0]!.style.left).toBe("10%");
    expect(runs[0]!.style.top).toBe("5%");
    expect(runs[1]!.style.transform).toContain("rotate(90deg)");
    expect(page.querySelector("img")!.alt).toBe("");
    // Nothing in the layer takes a place in the tab order.
    expect(layer.querySelectorAll("[tabindex]")).toHaveLength(0);
  });

  it("keeps the runs laid out at the size it was made and scales to a new box", async () => {
    answers.set(0, { runs: [{ text: "Hello", x: 0.1, y: 0.05, w: 0.4, h: 0.02, angle: 0, before: "\n", hyphen: false }] });
    const view = drawPage(0);
    await showImage(0);
    const layer = view.container.querySelector<HTMLElement>(".text-layer")!;
    const run = layer.querySelector("span")!;
    const laidOut = run.getAttribute("style");
    expect([layer.style.width, layer.style.height, layer.style.transform]).toEqual(["600px", "800px", ""]);

    view.rerender(pageView(0, undefined, { ...box, width: 900, height: 1200 }));
    expect(view.container.querySelector(".text-layer")).toBe(layer);
    expect([layer.style.width, layer.style.height, layer.style.transform]).toEqual(["600px", "800px", "scale(1.5, 1.5)"]);
    expect(run.getAttribute("style")).toBe(laidOut);
  });

  it("leaves a page without text, or whose layout fails, as its labelled image", async () => {
    answers.set(1, "failed to extract text from page 1: the engine failed (unknown error)");
    const empty = drawPage(0);
    const failing = drawPage(1);
    await showImage(0);
    await showImage(1);
    expect(asked).toEqual([0, 1]);
    for (const view of [empty, failing]) {
      expect(view.container.querySelector(".text-layer")).toBeNull();
      expect(view.container.querySelector("img")!.alt).not.toBe("");
    }
    expect(document.querySelector(".error")).toBeNull();
  });

  it("drops a layout that comes after its page left the column", async () => {
    let answer: (layout: TextLayout) => void = () => {};
    const layouts = new TextLayouts(() => new Promise((resolve) => (answer = resolve)));
    setTextLayouts(layouts);
    const view = drawPage(2);
    await showImage(2);
    await act(async () => view.unmount());
    await act(async () => {
      answer({ runs: [{ text: "late", x: 0, y: 0, w: 0.1, h: 0.02, angle: 0, before: "\n", hyphen: false }] });
      await Promise.resolve();
    });
    expect(layouts.keptPages(1)).toEqual([]);
  });
});
