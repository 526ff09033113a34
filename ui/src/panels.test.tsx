import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { PrintEnvironment } from "./print/printJob";
import { measureViewer, openFromDialog, startApp } from "./testing/appHarness";
import { installDomFakes, type DomFakes } from "./testing/domFakes";
import { pages } from "./testing/fakeHost";
import type { OutlineNode, SearchHit } from "./types";

let dom: DomFakes;
beforeEach(() => {
  dom = installDomFakes();
});
afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
  vi.useRealTimers();
  document.getElementById("print-root")?.remove();
  document.getElementById("print-page-size")?.remove();
});

async function withDocument(count = 5, outline: OutlineNode[] | string = [], printEnv?: PrintEnvironment) {
  const ctx = await startApp(
    { "/a.pdf": { pages: pages(count), outline }, "/b.pdf": { pages: pages(2) } },
    printEnv ? { printEnv } : {},
  );
  await openFromDialog(ctx.host, "/a.pdf");
  measureViewer(dom);
  return ctx;
}

describe("sidebar", () => {
  it("shows thumbnails by default and the outline under Contents; jumps to pages", async () => {
    const { reader } = await withDocument(5, [{ title: "Intro", page: 3, children: [] }]);
    const tabs = within(screen.getByRole("tablist", { name: "Sidebar" })).getAllByRole("tab");
    expect(tabs.map((t) => [t.textContent, t.getAttribute("aria-selected")])).toEqual([
      ["Pages", "true"],
      ["Contents", "false"],
    ]);
    act(() => dom.resize("thumbs", 260, 600));
    fireEvent.click(screen.getByRole("button", { name: "Page 3" }));
    expect(reader.state.documents[0]!.page).toBe(2);

    fireEvent.click(tabs[1]!);
    fireEvent.click(screen.getByRole("button", { name: "Intro" }));
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(3));

    fireEvent.click(screen.getByRole("button", { name: "Sidebar" }));
    expect(screen.queryByRole("tablist", { name: "Sidebar" })).toBeNull();
  });

  it("says a document has no outline when it could not be read", async () => {
    await withDocument(2, "document 1 is not open");
    fireEvent.click(screen.getByRole("tab", { name: "Contents" }));
    expect(screen.getByText("This document has no outline.")).toBeTruthy();
  });
});

describe("find bar", () => {
  it("opens with Mod+F, searches after a pause, shows the count and closes with Escape", async () => {
    const { host, reader } = await withDocument(5);
    const hits: SearchHit[] = [
      { page: 1, rects: [{ x: 0.1, y: 0.25, w: 0.2, h: 0.02 }] },
      { page: 3, rects: [{ x: 0.1, y: 0.5, w: 0.2, h: 0.02 }] },
    ];
    host.search = async () => hits;
    vi.useFakeTimers();
    fireEvent.keyDown(window, { key: "f", ctrlKey: true });
    const field = screen.getByRole("textbox", { name: "Find in document" }) as HTMLInputElement;
    expect(document.activeElement).toBe(field);
    expect(screen.getByRole("button", { name: "Find" }).getAttribute("aria-pressed")).toBe("true");
    expect(screen.getByRole("button", { name: "Next result" }).hasAttribute("disabled")).toBe(true);

    fireEvent.input(field, { target: { value: "needle" } });
    await act(async () => {
      await vi.advanceTimersByTimeAsync(200);
    });
    expect(screen.getByRole("search").querySelector(".find-status")!.textContent).toBe("1 of 2");
    expect(screen.getByRole("button", { name: "Page 2, has search results" })).toBeTruthy();

    fireEvent.keyDown(field, { key: "Enter" });
    expect(reader.state.currentHit).toBe(1);
    fireEvent.keyDown(field, { key: "Enter", shiftKey: true });
    expect(reader.state.currentHit).toBe(0);
    fireEvent.keyDown(window, { key: "F3" });
    expect(reader.state.currentHit).toBe(1);

    fireEvent.keyDown(field, { key: "Escape" });
    expect(screen.queryByRole("search")).toBeNull();
    expect(screen.getByRole("button", { name: "Page 2" })).toBeTruthy();
  });

  it("opens with F3 when closed, and Escape outside the field closes it", async () => {
    await withDocument(2);
    fireEvent.keyDown(window, { key: "F3" });
    expect(screen.getByRole("search")).toBeTruthy();
    fireEvent.keyDown(document.querySelector(".viewer")!, { key: "Escape" });
    expect(screen.queryByRole("search")).toBeNull();
  });
});

describe("print dialog", () => {
  function fakeImages() {
    const pending: Array<{ url: string; resolve: () => void; reject: () => void }> = [];
    const env: PrintEnvironment = {
      document,
      loadImage: (url) =>
        new Promise((resolve, reject) => {
          const image = document.createElement("img");
          pending.push({ url, resolve: () => resolve(image), reject: () => reject(new Error("failed")) });
        }),
    };
    return { env, pending };
  }

  const dialog = () => screen.queryByRole("dialog", { name: "Print" });
  const primary = () => dialog()!.querySelector(".primary")!.textContent;

  it("offers all pages, the current page or a range, and names the count on its button", async () => {
    const { reader } = await withDocument(5);
    act(() => reader.setCurrentPage(2));
    fireEvent.keyDown(window, { key: "p", ctrlKey: true });
    expect(dialog()!.getAttribute("aria-modal")).toBe("true");
    expect(document.activeElement).toBe(screen.getByRole("radio", { name: "All 5 pages" }));
    expect(primary()).toBe("Print 5 pages");

    fireEvent.click(screen.getByRole("radio", { name: "Current page (3)" }));
    expect(primary()).toBe("Print 1 page");

    const range = screen.getByRole("textbox", { name: "Page range" }) as HTMLInputElement;
    expect(range.value).toBe("1-5");
    fireEvent.input(range, { target: { value: "2-4, 3, 1" } });
    expect((screen.getByRole("radio", { name: "Pages" }) as HTMLInputElement).checked).toBe(true);
    expect(primary()).toBe("Print 4 pages");

    fireEvent.input(range, { target: { value: "" } });
    expect(primary()).toBe("Print");
    fireEvent.click(within(dialog()!).getByRole("button", { name: "Print" }));
    expect(screen.getByText("Enter pages between 1 and 5, such as 1-3, 7.")).toBeTruthy();
    fireEvent.input(range, { target: { value: "1" } });
    expect(screen.queryByText("Enter pages between 1 and 5, such as 1-3, 7.")).toBeNull();
  });

  it("turns the window's keys off while open and closes on Escape", async () => {
    const { reader } = await withDocument(2);
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    fireEvent.keyDown(window, { key: "w", ctrlKey: true });
    expect(reader.state.documents).toHaveLength(1);
    fireEvent.keyDown(screen.getByRole("radio", { name: "All 2 pages" }), { key: "Escape" });
    expect(dialog()).toBeNull();
  });

  it("prepares the pages, prints, and removes everything after afterprint", async () => {
    const { env, pending } = fakeImages();
    const { host } = await withDocument(2, [], env);
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    fireEvent.keyDown(screen.getByRole("radio", { name: "All 2 pages" }), { key: "Enter" });
    expect(screen.getByText("Preparing page 1 of 2…")).toBeTruthy();
    expect(pending.map((p) => p.url)).toEqual([
      "pdftile://localhost/1/0?w=1700&cache=0",
      "pdftile://localhost/1/1?w=1700&cache=0",
    ]);
    await act(async () => pending[0]!.resolve());
    expect(screen.getByText("Preparing page 2 of 2…")).toBeTruthy();
    await act(async () => pending[1]!.resolve());
    await waitFor(() => expect(screen.getByText("Waiting for the print dialog…")).toBeTruthy());
    expect(host.printed).toBe(1);
    expect(document.querySelectorAll("#print-root .print-page img")).toHaveLength(2);

    // The backdrop does nothing while the system dialog is up.
    fireEvent.mouseDown(document.querySelector(".print-backdrop")!);
    expect(dialog()).not.toBeNull();
    await act(async () => {
      window.dispatchEvent(new Event("afterprint"));
    });
    expect(dialog()).toBeNull();
    expect(document.getElementById("print-root")).toBeNull();
  });

  it("cancels while preparing: closes at once, prints nothing, leaves nothing behind", async () => {
    const { env, pending } = fakeImages();
    const { host } = await withDocument(5, [], env);
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    fireEvent.click(screen.getByRole("button", { name: "Print 5 pages" }));
    fireEvent.click(screen.getByRole("button", { name: "Cancel" }));
    expect(dialog()).toBeNull();
    await act(async () => pending.forEach((p) => p.resolve()));
    expect(pending).toHaveLength(3);
    expect(host.printed).toBe(0);
    expect(document.getElementById("print-root")).toBeNull();
  });

  it.each([
    ["while preparing", false],
    ["back in the choice after a page failed", true],
  ])("keeps the focus inside, so that Escape cancels %s", async (_, fail) => {
    const { env, pending } = fakeImages();
    await withDocument(2, [], env);
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    const start = screen.getByRole("button", { name: "Print 2 pages" });
    start.focus();
    fireEvent.click(start);
    if (fail) {
      await act(async () => pending.forEach((p) => p.reject()));
      await waitFor(() => expect(screen.getByText("a page could not be rendered for printing")).toBeTruthy());
    }
    expect(dialog()!.contains(document.activeElement)).toBe(true);
    fireEvent.keyDown(document.activeElement!, { key: "Escape" });
    expect(dialog()).toBeNull();
  });

  it("returns to the choice with a message when a page cannot be rendered", async () => {
    const { env, pending } = fakeImages();
    await withDocument(2, [], env);
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    fireEvent.click(screen.getByRole("radio", { name: "Current page (1)" }));
    fireEvent.click(screen.getByRole("button", { name: "Print 1 page" }));
    await act(async () => pending[0]!.reject());
    await waitFor(() => expect(screen.getByText("a page could not be rendered for printing")).toBeTruthy());
    expect((screen.getByRole("radio", { name: "Current page (1)" }) as HTMLInputElement).checked).toBe(true);
  });
});

describe("page labels and Back and Forward", () => {
  it("shows and takes labels, and Back and Forward retrace the jumps", async () => {
    const ctx = await startApp({
      "/a.pdf": {
        pages: pages(6),
        labels: ["i", "ii", "1", "2", "3", "4"],
        outline: [{ title: "Three", page: 4, children: [] }],
        targets: { "0": { page: 4, at: 0.5 } },
      },
    });
    await openFromDialog(ctx.host, "/a.pdf");
    measureViewer(dom);
    const { reader } = ctx;
    const box = screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement;
    const back = screen.getByRole("button", { name: "Back" }) as HTMLButtonElement;
    const forward = screen.getByRole("button", { name: "Forward" }) as HTMLButtonElement;
    expect([box.value, screen.getByText("(1 of 6)").textContent, back.disabled, forward.disabled]).toEqual(
      ["i", "(1 of 6)", true, true],
    );

    // "2" is a label first: the body's second page, the fourth page of the file.
    fireEvent.input(box, { target: { value: "2" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(3));
    expect([box.value, screen.getByText("(4 of 6)").textContent, back.disabled]).toEqual(["2", "(4 of 6)", false]);

    // An outline entry lands at its destination's place on the page.
    fireEvent.click(within(screen.getByRole("tablist", { name: "Sidebar" })).getAllByRole("tab")[1]!);
    fireEvent.click(screen.getByRole("button", { name: "Three" }));
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(4));
    expect(ctx.host.commands("outline_target")).toEqual([{ id: 1, path: [0] }]);

    fireEvent.click(back);
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(3));
    fireEvent.keyDown(window, { key: "ArrowLeft", altKey: true });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(0));
    expect([back.disabled, forward.disabled]).toEqual([true, false]);
    fireEvent.keyDown(window, { key: "ArrowRight", altKey: true });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(3));
  });
});
