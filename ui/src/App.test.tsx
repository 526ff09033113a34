import { act, cleanup, fireEvent, render, screen, waitFor, within } from "@testing-library/preact";
import { render as renderPage } from "preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { App } from "./App";
import { installHostEventReceiver } from "./bridge";
import { FindResultsBuilder } from "./reader/findResults";
import { readerFor } from "./reader/reader";
import { documentTabs, measureViewer as measure, openFromDialog, startApp } from "./testing/appHarness";
import { installDomFakes, type DomFakes } from "./testing/domFakes";
import { fakeHost, pages, type FakeFile } from "./testing/fakeHost";
import type { SearchHit } from "./types";

let dom: DomFakes;

beforeEach(() => {
  dom = installDomFakes();
  installHostEventReceiver();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

const start = startApp;

function foundResults(hits: SearchHit[]) {
  const built = new FindResultsBuilder(0);
  built.add(hits);
  return built.results();
}

function measureViewer() {
  measure(dom);
}

describe("empty window", () => {
  it("invites to open a file with the platform's shortcut", async () => {
    await start();
    expect(screen.getByRole("heading", { name: "Open a PDF" })).toBeTruthy();
    expect(screen.getByText("Drop a file here, or press Ctrl+O.")).toBeTruthy();
    expect(screen.queryByRole("tablist", { name: "Open documents" })).toBeNull();
    const sidebar = screen.getByRole("button", { name: "Sidebar" });
    expect(sidebar.hasAttribute("disabled")).toBe(true);
    expect(sidebar.getAttribute("aria-pressed")).toBe("true");
    expect(screen.queryByRole("textbox", { name: "Page number" })).toBeNull();
  });

  it("runs the start-up once even when the root view is set up twice", async () => {
    const host = fakeHost({ "/launch.pdf": { pages: pages(1) } });
    host.launchPath = "/launch.pdf";
    render(<App services={host.services} />);
    render(<App services={host.services} />);
    await waitFor(() => expect(readerFor(host.services).state.restored).toBe(true));
    expect(host.commands("take_launch_path")).toHaveLength(1);
    expect(host.commands("open_document")).toEqual([{ path: "/launch.pdf", page_runs: true }]);
    expect(screen.getAllByRole("tab", { name: "launch.pdf" })).toHaveLength(2);
  });

  it("shows the Command key on a Mac", async () => {
    const host = fakeHost();
    host.services.userAgent = "Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0) AppleWebKit/605.1.15";
    render(<App services={host.services} />);
    // Offered once start-up has found nothing to open.
    await waitFor(() => expect(screen.getByText("Drop a file here, or press ⌘O.")).toBeTruthy());
  });
});

describe("tabs", () => {
  it("lists the documents with their names, tooltips and close buttons", async () => {
    const { host } = await start({ "/docs/a.pdf": { pages: pages(2) }, "C:\\docs\\b.pdf": { pages: pages(2) } });
    await openFromDialog(host, "/docs/a.pdf", "C:\\docs\\b.pdf");

    const strip = screen.getByRole("tablist", { name: "Open documents" });
    const [a, b] = within(strip).getAllByRole("tab");
    expect(a!.textContent).toBe("a.pdf");
    expect(b!.getAttribute("aria-selected")).toBe("true");
    expect(a!.getAttribute("aria-selected")).toBe("false");
    expect(b!.parentElement!.getAttribute("title")).toBe("C:\\docs\\b.pdf");
    expect(b!.parentElement!.className).toBe("tab tab-active");
    const plus = screen.getByRole("button", { name: "Open another document" });
    expect(plus.getAttribute("title")).toBe("Open (Ctrl+O)");

    fireEvent.click(a!);
    expect(a!.getAttribute("aria-selected")).toBe("true");
    expect(host.commands("set_window_title").at(-1)).toEqual({ title: "a.pdf - Pellam PDF" });

    fireEvent.click(screen.getByRole("button", { name: "Close a.pdf" }));
    expect(documentTabs().map((t) => t.textContent)).toEqual(["b.pdf"]);
  });

  it("closes a tab on a middle click", async () => {
    const { host } = await start({ "/a.pdf": { pages: pages(1) }, "/b.pdf": { pages: pages(1) } });
    await openFromDialog(host, "/a.pdf", "/b.pdf");
    const tab = screen.getByRole("tab", { name: "a.pdf" }).parentElement!;
    const press = new MouseEvent("mousedown", { button: 1, bubbles: true, cancelable: true });
    tab.dispatchEvent(press);
    expect(press.defaultPrevented).toBe(true);
    fireEvent(tab, new MouseEvent("auxclick", { button: 1, bubbles: true, cancelable: true }));
    expect(documentTabs().map((t) => t.textContent)).toEqual(["b.pdf"]);
    expect(host.commands("close_document")).toEqual([{ id: 1 }]);

    fireEvent.mouseUp(screen.getByRole("tab", { name: "b.pdf" }), { button: 1 });
    expect(screen.queryByRole("tablist", { name: "Open documents" })).toBeNull();
  });

  it("opens dropped PDFs in order, whatever the letter case", async () => {
    const { host } = await start({ "/B.PDF": { pages: pages(1) }, "/a.pdf": { pages: pages(1) } });
    act(() => window.__pellamHostEvent!("file-drop", { paths: ["/notes.txt", "/B.PDF", "/a.pdf"] }));
    await waitFor(() => expect(documentTabs()).toHaveLength(2));
    expect(host.commands("open_document")).toEqual([{ path: "/B.PDF", page_runs: true }, { path: "/a.pdf", page_runs: true }]);
    expect(screen.getByRole("tab", { name: "a.pdf" }).getAttribute("aria-selected")).toBe("true");
  });

  it("takes files dropped before the first frame after the page was drawn", async () => {
    const host = fakeHost({ "/a.pdf": { pages: pages(1) } });
    const mount = document.body.appendChild(document.createElement("div"));
    // As the page starts: drawn synchronously, and the drop arrives before effects have run.
    try {
      renderPage(<App services={host.services} />, mount);
      window.__pellamHostEvent!("file-drop", { paths: ["/a.pdf"] });
      await waitFor(() => expect(host.commands("open_document")).toEqual([{ path: "/a.pdf", page_runs: true }]));
    } finally {
      act(() => renderPage(null, mount));
      mount.remove();
    }
  });
});

describe("error banner", () => {
  it("shows a failed open with the detail collapsed, until dismissed or the next new open", async () => {
    const engineText = "could not open /bad.pdf: a password is needed (password error)";
    const { host } = await start({ "/ok.pdf": { pages: pages(1) }, "/bad.pdf": engineText });
    host.dialogAnswer = ["/bad.pdf"];
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await waitFor(() => expect(screen.queryByRole("alert")).not.toBeNull());
    const banner = screen.getByRole("alert");
    expect(banner.querySelector(".error-text")?.textContent).toBe("bad.pdf is protected by a password.");
    const details = banner.querySelector("details")!;
    expect([details.open, details.querySelector("summary")?.textContent]).toEqual([false, "Details"]);
    expect(details.querySelector(".error-detail")?.textContent).toBe(engineText);
    await openFromDialog(host, "/ok.pdf");
    expect(screen.queryByRole("alert")).toBeNull();

    host.dialogAnswer = ["/bad.pdf"];
    fireEvent.click(screen.getByRole("button", { name: "Open" }));
    await waitFor(() => expect(screen.queryByRole("alert")).not.toBeNull());
    fireEvent.click(screen.getByRole("button", { name: "Dismiss" }));
    expect(screen.queryByRole("alert")).toBeNull();
  });

  it("shows a failure about a document on its tab only, and Escape on it dismisses it", async () => {
    const { host, reader } = await start({ "/a.pdf": { pages: pages(1) }, "/b.pdf": { pages: pages(1) } });
    await openFromDialog(host, "/a.pdf", "/b.pdf");
    act(() => reader.followLink({ kind: "uri", uri: "file:///etc/passwd" }));
    expect(screen.getByRole("alert").textContent).toContain("This link was not opened");
    act(() => reader.activateDocument(reader.state.documents[0]!.doc.id));
    expect(screen.queryByRole("alert")).toBeNull();
    act(() => reader.activateDocument(reader.state.documents[1]!.doc.id));
    fireEvent.keyDown(screen.getByRole("button", { name: "Dismiss" }), { key: "Escape" });
    expect(screen.queryByRole("alert")).toBeNull();
    expect(reader.state.error).toBeNull();
  });

  it("waits behind a small mark in full screen", async () => {
    const { host, reader } = await start({ "/a.pdf": { pages: pages(1) }, "/gone.pdf": "could not open /gone.pdf: file not found" });
    await openFromDialog(host, "/a.pdf");
    await act(async () => {
      await reader.openPath("/gone.pdf");
    });
    act(() => reader.update({ fullscreen: true }));
    expect(screen.queryByRole("alert")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Show the error: gone.pdf could not be found." }));
    expect(screen.getByRole("alert").className).toBe("error error-overlay");
  });
});

describe("toolbar and keys", () => {
  async function withDocument(count = 5) {
    const ctx = await start({ "/a.pdf": { pages: pages(count) }, "/b.pdf": { pages: pages(count) } });
    await openFromDialog(ctx.host, "/a.pdf");
    measureViewer();
    return ctx;
  }

  it("shows the page box, page count and the zoom controls for a document", async () => {
    await withDocument(5);
    expect((screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement).value).toBe("1");
    expect(screen.getByText("of 5")).toBeTruthy();
    expect(screen.getByRole("button", { name: "Zoom out" }).title).toBe("Zoom out (Ctrl+-)");
    expect(screen.getByRole("button", { name: "Zoom in" }).title).toBe("Zoom in (Ctrl++)");
    const select = screen.getByRole("combobox", { name: "Zoom level" }) as HTMLSelectElement;
    expect([...select.options].map((o) => o.text)).toEqual(
      ["Fit width", "Fit page", "50%", "75%", "100%", "125%", "150%", "200%", "400%"],
    );
    expect(select.value).toBe("width");
  });

  it("steps the zoom from the scale a fit shows, and lists a custom zoom once", async () => {
    await withDocument(); // fit width in a 1000-px viewer: 968 / 816 ≈ 119 %
    const select = screen.getByRole("combobox", { name: "Zoom level" }) as HTMLSelectElement;
    const texts = () => [...select.options].map((o) => o.text).slice(2);
    const chosen = () => select.options[select.selectedIndex]!.text;
    fireEvent.keyDown(window, { key: "=", ctrlKey: true });
    expect(chosen()).toBe("125%");
    expect(texts()).toEqual(["50%", "75%", "100%", "125%", "150%", "200%", "400%"]);
    fireEvent.keyDown(window, { key: "0", ctrlKey: true });
    expect(select.value).toBe("width");
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    expect(chosen()).toBe("100%");
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    fireEvent.click(screen.getByRole("button", { name: "Zoom out" }));
    expect(chosen()).toBe("67%");
    expect(texts()).toEqual(["50%", "75%", "100%", "125%", "150%", "200%", "400%", "67%"]);
    fireEvent.change(select, { target: { value: "page" } });
    expect(select.value).toBe("page");
    expect(texts()).toHaveLength(7);
    fireEvent.change(select, { target: { value: "400" } });
    expect(document.querySelector<HTMLElement>('[data-page="1"]')!.style.width).toBe("3264px");
  });

  it("leaves letters typed in the page box to the box, but Mod+W still closes", async () => {
    const { reader } = await withDocument();
    const box = screen.getByRole("textbox", { name: "Page number" });
    const n = new KeyboardEvent("keydown", { key: "n", bubbles: true, cancelable: true });
    box.dispatchEvent(n);
    expect(n.defaultPrevented).toBe(false);
    expect(reader.state.scrollTo).toBeNull();

    const closeKey = new KeyboardEvent("keydown", { key: "w", ctrlKey: true, bubbles: true, cancelable: true });
    box.dispatchEvent(closeKey);
    expect(closeKey.defaultPrevented).toBe(true);
    expect(reader.state.documents).toEqual([]);
  });

  it("turns pages with n and p outside text fields", async () => {
    const { reader } = await withDocument(3);
    const viewer = document.querySelector(".viewer") as HTMLElement;
    fireEvent.keyDown(viewer, { key: "n" });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(1));
    fireEvent.keyDown(viewer, { key: "End" });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(2));
    expect((screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement).value).toBe("3");
  });

  it("goes to a typed page on Enter and reverts an empty box when it loses focus", async () => {
    const { reader } = await withDocument(5);
    const box = screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement;
    fireEvent.input(box, { target: { value: "3x" } });
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(2));
    fireEvent.input(box, { target: { value: "" } });
    fireEvent.blur(box);
    expect(box.value).toBe("3");
  });

  it.each([
    ["Enter in the page box, going to the page", "page box", "Enter", "3", 2],
    ["Escape in the page box, restoring the number", "page box", "Escape", "1", 0],
    ["Escape in the find field", "find field", "Escape", "1", 0],
  ])("hands the keyboard back to the pages after %s", async (_, where, key, shown, page) => {
    const { reader } = await withDocument(5);
    const viewer = document.querySelector(".viewer") as HTMLElement;
    const box = screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement;
    let field = box;
    if (where === "find field") {
      fireEvent.keyDown(window, { key: "f", ctrlKey: true });
      field = screen.getByRole("textbox", { name: "Find in document" }) as HTMLInputElement;
    } else {
      box.focus();
      fireEvent.input(box, { target: { value: "3" } });
    }
    expect(document.activeElement).toBe(field);
    fireEvent.keyDown(field, { key });
    expect(document.activeElement).toBe(viewer);
    expect(box.value).toBe(shown);
    expect(screen.queryByRole("search")).toBeNull();
    fireEvent.blur(box);
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(page));
  });

  it("toggles night mode at once and swaps in night images as they arrive", async () => {
    await withDocument(1);
    dom.finish("pdftile://localhost/1/0?w=968", true);
    await waitFor(() => expect(screen.getByAltText("Page 1")).toBeTruthy());
    // The thumbnail is asked for once the page is in.
    await waitFor(() => expect(dom.requested()).toContain("pdftile://localhost/1/0?w=256"));
    dom.finish("pdftile://localhost/1/0?w=256", true);
    const day = screen.getByAltText("Page 1");
    const night = screen.getByRole("button", { name: "Night" });
    expect(night.getAttribute("title")).toBe("Night mode");
    fireEvent.click(night);
    expect(screen.getByRole("button", { name: "Day" }).getAttribute("aria-pressed")).toBe("true");
    expect(document.querySelector(".app")!.className).toBe("app dark");
    // The day image stays, filtered, until the night one is in.
    expect(screen.getByAltText("Page 1")).toBe(day);
    expect(day.className).toBe("page-img page-img-dark");
    const thumb = () => document.querySelector(".thumb-img")!;
    expect(thumb().className).toBe("thumb-img page-img-dark");
    await waitFor(() => expect(dom.requested()).toContain("pdftile://localhost/1/0?w=968&night=1"));
    act(() => dom.finish("pdftile://localhost/1/0?w=968&night=1", true));
    const nightImage = screen.getByAltText("Page 1");
    expect(nightImage).not.toBe(day);
    expect(nightImage.getAttribute("src")).toBe("pdftile://localhost/1/0?w=968&night=1");
    expect(nightImage.className).toBe("page-img");
    await waitFor(() => expect(dom.requested()).toContain("pdftile://localhost/1/0?w=256&night=1"));
    act(() => dom.finish("pdftile://localhost/1/0?w=256&night=1", true));
    expect(thumb().className).toBe("thumb-img");

    // Back to day: the same in reverse.
    const requests = dom.requested().length;
    fireEvent.click(screen.getByRole("button", { name: "Day" }));
    expect(screen.getByAltText("Page 1")).toBe(nightImage);
    expect(nightImage.className).toBe("page-img page-img-light");
    await waitFor(() => expect(dom.requested().slice(requests)).toContain("pdftile://localhost/1/0?w=968"));
    act(() => dom.finish("pdftile://localhost/1/0?w=968", true));
    expect(screen.getByAltText("Page 1").getAttribute("src")).toBe("pdftile://localhost/1/0?w=968");
    expect(screen.getByAltText("Page 1").className).toBe("page-img");
  });

  it("shows Opening… on a disabled Open button while an open waits", async () => {
    const { host, reader } = await start({ "/a.pdf": { pages: pages(1) } });
    const opening = reader.openPath("/a.pdf");
    await waitFor(() => expect(screen.getByRole("button", { name: "Opening…" }).hasAttribute("disabled")).toBe(true));
    await opening;
    expect(host.commands("open_document")).toHaveLength(1);
    await waitFor(() => expect(screen.getByRole("button", { name: "Open" })).toBeTruthy());
  });
});

describe("viewer", () => {
  async function viewDocument(file: FakeFile) {
    const ctx = await start({ "/a.pdf": file });
    await openFromDialog(ctx.host, "/a.pdf");
    return ctx;
  }

  it("asks for nothing before it is measured, then for the visible pages and two more", async () => {
    await viewDocument({ pages: pages(10) });
    expect(dom.requested()).toEqual([]);
    measureViewer();
    // The page on screen alone; the two below it once it is drawn.
    expect(dom.requested()).toEqual(["pdftile://localhost/1/0?w=968"]);
    const first = document.querySelector('[data-page="1"]') as HTMLElement;
    expect(first.className).toBe("page page-pending");
    act(() => dom.finish("pdftile://localhost/1/0?w=968", true));
    await waitFor(() =>
      expect(dom.requested().slice(1)).toEqual(["pdftile://localhost/1/1?w=968", "pdftile://localhost/1/2?w=968"]),
    );
    await waitFor(() => expect(first.className).toBe("page"));
    expect([first.style.top, first.style.left, first.style.width, first.style.height]).toEqual([
      "16px",
      "16px",
      "968px",
      "1253px",
    ]);
  });

  it("asks for images at the screen's pixel density", async () => {
    vi.stubGlobal("devicePixelRatio", 2);
    await viewDocument({ pages: pages(1) });
    measureViewer();
    expect(dom.requested()).toEqual(["pdftile://localhost/1/0?w=1936"]);
  });

  it("shows an image only once loaded, keeps it on a failed reload, and ignores stale loads", async () => {
    await viewDocument({ pages: pages(1) });
    measureViewer();
    dom.finish("pdftile://localhost/1/0?w=968", true);
    await waitFor(() => expect(screen.getByAltText<HTMLImageElement>("Page 1").src).toBe("pdftile://localhost/1/0?w=968"));
    // Drawn pixel for pixel while it is the image for the box; stretched to the box after a zoom.
    expect(screen.getByAltText<HTMLImageElement>("Page 1").style.width).toBe("968px");

    // From fit width (about 119 %): 125 % is 1020 px wide, 150 % 1224 px
    fireEvent.keyDown(window, { key: "=", ctrlKey: true });
    fireEvent.keyDown(window, { key: "=", ctrlKey: true });
    const zoomed = dom.requested().filter((url) => !url.endsWith("w=256"));
    expect(zoomed.slice(-2)).toEqual(["pdftile://localhost/1/0?w=1020", "pdftile://localhost/1/0?w=1224"]);
    dom.finish("pdftile://localhost/1/0?w=1020", true);
    dom.finish("pdftile://localhost/1/0?w=1224", false);
    // A failed image is asked for once more (it may have been skipped as no longer wanted).
    expect(dom.requested().at(-1)).toBe("pdftile://localhost/1/0?w=1224");
    dom.finish("pdftile://localhost/1/0?w=1224", false);
    await waitFor(() => expect(screen.getByText("Could not render page 1")).toBeTruthy());
    expect(screen.getByAltText<HTMLImageElement>("Page 1").src).toBe("pdftile://localhost/1/0?w=968");
    expect(screen.getByAltText<HTMLImageElement>("Page 1").style.width).toBe("");
  });

  it("asks only for the pages of the kept position after a zoom step", async () => {
    const { reader } = await viewDocument({ pages: pages(100) });
    measureViewer();
    act(() => reader.goToPage(80));
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(80));
    act(() => dom.finishAll());
    const before = dom.requested().length;
    // Out from fit width: the old offset would fall on page 96 at the new scale.
    fireEvent.keyDown(window, { key: "-", ctrlKey: true });
    const asked = dom.requested().slice(before).map((url) => Number(/\/1\/(\d+)\?w=(\d+)/.exec(url)?.[1]));
    expect(asked.length).toBeGreaterThan(0);
    expect(asked.every((page) => page >= 78 && page <= 84)).toBe(true);
    expect(reader.state.documents[0]!.page).toBe(80);
  });

  it("carries out a scroll request once it knows its size", async () => {
    const { reader } = await viewDocument({ pages: pages(10) });
    reader.goToPage(5);
    const viewer = document.querySelector(".viewer") as HTMLElement;
    expect(reader.state.scrollTo).toEqual({ page: 5 });
    measureViewer();
    expect(viewer.scrollTop).toBe(16 + 5 * (1253 + 16) - 16);
    expect(reader.state.scrollTo).toBeNull();
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(5));

    act(() => reader.update({ scrollTo: { page: 5, at: 0.5 } }));
    expect(viewer.scrollTop).toBeCloseTo(16 + 5 * 1269 + 0.5 * 1253 - 700 / 3);
    act(() => reader.goToPage(0));
    expect(viewer.scrollTop).toBe(0);
    act(() => reader.goToPage(42));
    expect(reader.state.scrollTo).toBeNull();
  });

  it("moves the column at once for a page key, and carries out each request once", async () => {
    const { reader } = await viewDocument({ pages: pages(10) });
    measureViewer();
    const viewer = document.querySelector(".viewer") as HTMLElement;
    const requests: unknown[] = [];
    const stop = reader.subscribe(() => requests.push(reader.state.scrollTo));
    // A page key: the column scrolls within the key's handler, with no request through the state.
    fireEvent.keyDown(window, { key: "n" });
    expect(viewer.scrollTop).toBe(16 + 1 * (1253 + 16) - 16);
    expect(requests.every((request) => request === null)).toBe(true);
    stop();
    // A request goes through the state; once carried out, a new size of the view does not repeat
    // it (here it leaves the current page as it is, so nothing else redraws the window).
    act(() => reader.update({ scrollTo: { page: 1, at: 0.5 } }));
    const carried = viewer.scrollTop;
    expect(carried).toBeCloseTo(16 + 1269 + 0.5 * 1253 - 700 / 3);
    viewer.scrollTop = carried + 50;
    measure(dom, 1000, 650);
    expect(viewer.scrollTop).toBe(carried + 50);
  });

  it("draws search results as boxes, the shown one marked", async () => {
    const { reader } = await viewDocument({ pages: pages(2) });
    measureViewer();
    act(() =>
      reader.update({
        results: foundResults([
          { page: 0, rects: [{ x: 0.1, y: 0.2, w: 0.3, h: 0.05 }] },
          { page: 0, rects: [{ x: 0.5, y: 0.5, w: 0.1, h: 0.1 }, { x: 0.1, y: 0.6, w: 0.1, h: 0.1 }] },
          { page: 1, rects: [{ x: 0.1, y: 0.2, w: 0.3, h: 0.05 }] },
        ]),
        currentHit: 1,
      }),
    );
    const boxes = [...document.querySelectorAll<HTMLElement>('[data-page="1"] .hit')];
    expect(boxes.map((b) => b.className)).toEqual(["hit", "hit hit-current", "hit hit-current"]);
    expect([boxes[0]!.style.left, boxes[0]!.style.top, boxes[0]!.style.width, boxes[0]!.style.height]).toEqual([
      "10%",
      "20%",
      "30%",
      "5%",
    ]);
    // The mark moves to the next page's result and leaves the first page's.
    const marked = () => [...document.querySelectorAll(".hit-current")].map((b) => b.closest(".page")!.getAttribute("data-page"));
    act(() => reader.update({ currentHit: 2 }));
    expect(marked()).toEqual(["2"]);
    act(() => reader.update({ currentHit: 0 }));
    expect(marked()).toEqual(["1"]);
  });

  it("loads ahead the pages seen at the next result, not only its own", async () => {
    const { reader } = await viewDocument({ pages: pages(20) });
    measureViewer();
    // Near the bottom of page 11, a third of the way down the view: page 12 shows below it.
    act(() => reader.update({ results: foundResults([{ page: 10, rects: [{ x: 0.1, y: 0.9, w: 0.3, h: 0.05 }] }]) }));
    for (const page of [0, 1, 2]) {
      const url = `pdftile://localhost/1/${page}?w=968`;
      await waitFor(() => expect(dom.requested()).toContain(url));
      act(() => dom.finish(url, true));
    }
    await waitFor(() =>
      expect(dom.requested()).toEqual(expect.arrayContaining(["pdftile://localhost/1/10?w=968", "pdftile://localhost/1/11?w=968"])),
    );
    expect(dom.requested()).not.toContain("pdftile://localhost/1/12?w=968");
  });

  it.each([
    ["loaded before Enter", true],
    ["still on its way at Enter", false],
  ])("shows the page typed into the page box without asking for it again: %s", async (_name, loadedFirst) => {
    const { reader } = await viewDocument({ pages: pages(20) });
    measureViewer();
    for (const page of [0, 1, 2]) {
      const shown = `pdftile://localhost/1/${page}?w=968`;
      await waitFor(() => expect(dom.requested()).toContain(shown));
      act(() => dom.finish(shown, true));
    }
    // And the thumbnails, which would otherwise keep the slots of loads ahead.
    await waitFor(() => expect(dom.requested()).toContain("pdftile://localhost/1/0?w=256"));
    act(() => dom.finishAll());
    const box = screen.getByRole("textbox", { name: "Page number" }) as HTMLInputElement;
    box.focus();
    fireEvent.input(box, { target: { value: "11" } });
    const url = "pdftile://localhost/1/10?w=968";
    await waitFor(() => expect(dom.requested()).toContain(url));
    if (loadedFirst) {
      act(() => dom.finish(url, true));
    }
    fireEvent.keyDown(box, { key: "Enter" });
    await waitFor(() => expect(reader.state.documents[0]!.page).toBe(10));
    if (!loadedFirst) {
      act(() => dom.finish(url, true));
    }
    await waitFor(() => expect(document.querySelector('[data-page="11"] img')?.getAttribute("src")).toBe(url));
    expect(dom.requested().filter((asked) => asked === url)).toHaveLength(1);
  });

  it("never asks for a page image of a document without pages", async () => {
    await viewDocument({ pages: [] });
    measureViewer();
    expect(screen.getByText("of 0")).toBeTruthy();
    fireEvent.keyDown(window, { key: "End" });
    fireEvent.keyDown(window, { key: "n" });
    expect(dom.requested()).toEqual([]);
    expect(screen.getByRole("status").textContent).toBe("a.pdf has no pages that can be shown.");
  });

  it("says the document is opening until its first page is drawn, in its tab and over the column", async () => {
    const { reader } = await start({ "/docs/a.pdf": { pages: pages(3) } });
    let answer!: () => void;
    const held = new Promise<void>((resolve) => (answer = resolve));
    const invoke = reader["services"].invoke;
    reader["services"].invoke = (async (name: string, args: unknown) => {
      if (name === "open_document") await held;
      return invoke(name as never, args as never);
    }) as typeof invoke;
    const opening = reader.openPath("/docs/a.pdf");
    await waitFor(() => expect(screen.getAllByText("Opening a.pdf…")).toHaveLength(2));
    expect(screen.queryByText("Open a PDF")).toBeNull();
    answer();
    await opening;
    measureViewer();
    expect(screen.getByRole("status").textContent).toBe("Opening a.pdf…");
    act(() => dom.finish(dom.requested()[0]!, true));
    await waitFor(() => expect(screen.queryByText("Opening a.pdf…")).toBeNull());
  });
});
