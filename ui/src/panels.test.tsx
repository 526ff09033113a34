import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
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
});

async function withDocument(count = 5, outline: OutlineNode[] | string = []) {
  const ctx = await startApp({ "/a.pdf": { pages: pages(count), outline }, "/b.pdf": { pages: pages(2) } });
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
    host.search = async ({ first, count }) => hits.filter((hit) => hit.page >= first && hit.page < first + count);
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

describe("print", () => {
  it("hands the active document and its current page to the desktop's print dialog", async () => {
    const { host, reader } = await withDocument(5);
    reader.jumpTo({ page: 3 });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(3));
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    fireEvent.keyDown(window, { key: "P", ctrlKey: true });
    await waitFor(() => expect(host.commands("print_document")).toHaveLength(2));
    expect(host.commands("print_document")).toEqual([
      { id: 1, current_page: 3 },
      { id: 1, current_page: 3 },
    ]);
    expect(screen.queryByRole("dialog")).toBeNull();
    // Once the print is done, the keys act on the pages again.
    await waitFor(() => expect(document.activeElement).toBe(document.querySelector(".viewer")));
  });

  it("shows a print that fails in the error banner", async () => {
    const { host } = await withDocument(2);
    host.printFailure = "document 1 is not open";
    fireEvent.click(screen.getByRole("button", { name: "Print" }));
    await waitFor(() => expect(screen.getByText("document 1 is not open")).toBeTruthy());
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
