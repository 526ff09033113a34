import { describe, expect, it } from "vitest";
import { fakeHost, notFound, pages } from "../testing/fakeHost";
import { Reader } from "./reader";
import { withPageList } from "./openDocument";
import { activeEntry } from "./state";

function setup(files: Record<string, number | string>) {
  const host = fakeHost(
    Object.fromEntries(
      Object.entries(files).map(([path, f]) => [path, typeof f === "string" ? f : { pages: pages(f) }]),
    ),
  );
  const reader = new Reader(host.services);
  const paths = () => reader.state.documents.map((e) => e.doc.path);
  const active = () => activeEntry(reader.state)?.doc.path ?? null;
  return { host, reader, paths, active };
}

describe("openPath", () => {
  it("activates an open document whose path differs only in case, without asking the back end", async () => {
    const { host, reader, active } = setup({ "c:\\docs\\report.PDF": 12, "/b.pdf": 3 });
    const id = await reader.openPath("c:\\docs\\report.PDF");
    reader.setCurrentPage(4);
    await reader.openPath("/b.pdf");
    const opens = host.commands("open_document").length;

    expect(await reader.openPath("C:\\Docs\\Report.pdf", { page: 9 })).toBe(id);
    expect(host.commands("open_document")).toHaveLength(opens);
    expect(active()).toBe("c:\\docs\\report.PDF");
    expect(reader.state.scrollTo).toEqual({ page: 4 });
  });

  it.each([
    [500, 12, 11],
    [-3, 12, 0],
    [5, 12, 5],
    [0, 0, 0],
  ])("start page %d in a %d-page document starts at %d", async (page, count, start) => {
    const { reader } = setup({ "/a.pdf": count });
    await reader.openPath("/a.pdf", { page });
    expect(activeEntry(reader.state)?.page).toBe(start);
    expect(reader.state.scrollTo).toEqual({ page: start });
  });

  it("opens with an empty outline when the outline cannot be read", async () => {
    const host = fakeHost({ "/a.pdf": { pages: pages(2), outline: "document 1 is not open" } });
    const reader = new Reader(host.services);
    expect(await reader.openPath("/a.pdf")).toBe(1);
    expect(activeEntry(reader.state)?.outline).toEqual([]);
    expect(reader.state.error).toBeNull();
  });

  it("appends without activating when asked not to", async () => {
    const { reader, paths, active } = setup({ "/a.pdf": 2, "/b.pdf": 2 });
    await reader.openPath("/a.pdf");
    await reader.openPath("/b.pdf", { activate: false });
    expect(paths()).toEqual(["/a.pdf", "/b.pdf"]);
    expect(active()).toBe("/a.pdf");
  });

  it("marks the open as running while it waits", async () => {
    const { reader } = setup({ "/a.pdf": 2 });
    const pending = reader.openPath("/a.pdf");
    expect(reader.state.opening).toBe(true);
    await pending;
    expect(reader.state.opening).toBe(false);
  });
});

describe("error banner", () => {
  it("is set by a failed open, kept by a duplicate open and a quiet one, cleared by the next new open", async () => {
    const formatError = "could not open /bad.pdf: the file is not a PDF or is damaged (format error)";
    const shown = { text: "bad.pdf is damaged and cannot be opened", detail: formatError };
    const { reader } = setup({ "/a.pdf": 2, "/b.pdf": 2, "/bad.pdf": formatError });
    await reader.openPath("/a.pdf");
    expect(await reader.openPath("/bad.pdf")).toBeNull();
    expect(reader.state.error).toEqual(shown);

    await reader.openPath("/A.PDF");
    await reader.openPath("/missing.pdf", { quiet: true });
    reader.cycleTab(1);
    expect(reader.state.error).toEqual(shown);

    const pending = reader.openPath("/b.pdf");
    expect(reader.state.error).toBeNull();
    await pending;
  });

  it("shows a refused link until another link is followed; other failures stay", async () => {
    const { reader } = setup({ "/a.pdf": 9 });
    await reader.openPath("/a.pdf");
    const refuse = () => reader.followLink({ kind: "uri", uri: "javascript:alert(1)" });
    refuse();
    expect(reader.state.error?.text).toBe("This link was not opened: javascript:alert(1)");
    reader.followLink({ kind: "page", page: 3, at: null });
    expect(reader.state.error).toBeNull();
    refuse();
    reader.followLink({ kind: "uri", uri: "https://example.org/" });
    expect(reader.state.error).toBeNull();

    const other = { text: "Something else went wrong", detail: null };
    reader.update({ error: other });
    reader.followLink({ kind: "page", page: 1, at: null });
    expect(reader.state.error).toBe(other);
  });
});

describe("closeDocument", () => {
  it.each([
    ["B", "B", "C", ["A", "C"]],
    ["C", "C", "B", ["A", "B"]],
    ["C", "A", "C", ["B", "C"]],
  ])("with %s active, closing %s leaves %s active", async (activeName, closed, expected, left) => {
    const { host, reader, paths, active } = setup({ A: 1, B: 1, C: 1 });
    for (const name of ["A", "B", "C"]) await reader.openPath(name);
    const id = (name: string) => reader.state.documents.find((e) => e.doc.path === name)!.doc.id;
    const closedId = id(closed);
    reader.activateDocument(id(activeName));
    reader.closeDocument(closedId);
    expect(paths()).toEqual(left);
    expect(active()).toBe(expected);
    expect(host.commands("close_document")).toEqual([{ id: closedId }]);
  });

  it("closing the only tab leaves no active document", async () => {
    const { reader, active } = setup({ A: 1 });
    const id = (await reader.openPath("A"))!;
    reader.closeDocument(id);
    expect(reader.state.documents).toEqual([]);
    expect(active()).toBeNull();
    reader.closeDocument(id);
    expect(reader.state.documents).toEqual([]);
  });

  it("scrolls the neighbour to its stored page", async () => {
    const { reader } = setup({ A: 9, B: 9 });
    const a = (await reader.openPath("A"))!;
    reader.setCurrentPage(6);
    const b = (await reader.openPath("B"))!;
    reader.activateDocument(b);
    reader.closeDocument(b);
    expect(reader.state.activeId).toBe(a);
    expect(reader.state.scrollTo).toEqual({ page: 6 });
  });
});

describe("cycleTab", () => {
  it("does nothing with one document and wraps around at both ends with three", async () => {
    const { reader, active } = setup({ A: 1, B: 1, C: 1 });
    await reader.openPath("A");
    reader.cycleTab(1);
    expect(active()).toBe("A");
    await reader.openPath("B");
    await reader.openPath("C");
    reader.cycleTab(1);
    expect(active()).toBe("A");
    reader.cycleTab(-1);
    expect(active()).toBe("C");
    reader.cycleTab(-1);
    expect(active()).toBe("B");
  });
});

describe("open dialog and dropped files", () => {
  it("opens every chosen file in order; the last stays active", async () => {
    const { host, reader, paths, active } = setup({ "/a.pdf": 1, "/b.pdf": 1 });
    host.dialogAnswer = ["/b.pdf", "/a.pdf"];
    await reader.showOpenDialog();
    expect(paths()).toEqual(["/b.pdf", "/a.pdf"]);
    expect(active()).toBe("/a.pdf");
  });

  it("does nothing when the dialog is cancelled", async () => {
    const { reader } = setup({});
    await reader.showOpenDialog();
    expect(reader.state.documents).toEqual([]);
    expect(reader.state.error).toBeNull();
  });

  it("takes the dropped PDFs only, in order", async () => {
    const { host, reader, paths, active } = setup({ "/B.PDF": 1, "/a.pdf": 1 });
    await reader.openDropped(["/notes.txt", "/B.PDF", "/a.pdf"]);
    expect(host.commands("open_document")).toEqual([
      { path: "/B.PDF", page_runs: true },
      { path: "/a.pdf", page_runs: true },
    ]);
    expect(paths()).toEqual(["/B.PDF", "/a.pdf"]);
    expect(active()).toBe("/a.pdf");
  });
});

describe("page box", () => {
  it.each([
    ["3x", { page: 2 }, "3"],
    ["7", null, "1"],
    ["0", null, "1"],
    ["", null, "1"],
    ["abc", null, "1"],
    [" 5", { page: 4 }, "5"],
  ])("%j on a 5-page document", async (text, scroll, shown) => {
    const { reader } = setup({ A: 5 });
    await reader.openPath("A");
    reader.scrollHandled(reader.state.scrollTo!);
    reader.setPageInput(text);
    reader.commitPageInput();
    expect(reader.state.scrollTo).toEqual(scroll);
    expect(reader.state.pageInput).toBe(shown);
  });

  it("follows the current page and the active document", async () => {
    const { reader } = setup({ A: 5, B: 5 });
    const a = (await reader.openPath("A"))!;
    reader.setCurrentPage(3);
    expect(reader.state.pageInput).toBe("4");
    await reader.openPath("B");
    expect(reader.state.pageInput).toBe("1");
    reader.activateDocument(a);
    expect(reader.state.pageInput).toBe("4");
  });
});

describe("zoom", () => {
  it("steps from the zoom a fit mode shows and switches to custom", async () => {
    const { reader } = setup({ "/a.pdf": 3 });
    await reader.openPath("/a.pdf");
    // Letter at fit width in a 1280-px window less the sidebar: 1004 / 816 ≈ 123 %
    reader.setViewerSize({ width: 1036, height: 760 });
    reader.stepZoom(1);
    expect(reader.state).toMatchObject({ fit: "custom", zoom: 1.25 });
    reader.stepZoom(1);
    expect(reader.state.zoom).toBe(1.5);
    reader.setFit("width");
    reader.stepZoom(-1);
    expect(reader.state).toMatchObject({ fit: "custom", zoom: 1 });
    reader.setFit("page"); // 728 / 1056 ≈ 69 %
    reader.stepZoom(-1);
    expect(reader.state.zoom).toBe(0.67);
  });

  it("leaves a fit mode alone when no step lies beyond it", async () => {
    const { reader } = setup({ "/a.pdf": 3 });
    await reader.openPath("/a.pdf");
    reader.setViewerSize({ width: 6000, height: 9000 }); // fit width ≈ 730 %
    reader.stepZoom(1);
    expect(reader.state.fit).toBe("width");
    reader.stepZoom(-1);
    expect(reader.state).toMatchObject({ fit: "custom", zoom: 6 });
  });

  it("scrolls to the top of the current page when Fit page is chosen", async () => {
    const { reader } = setup({ "/a.pdf": 9 });
    await reader.openPath("/a.pdf");
    reader.setCurrentPage(4);
    reader.scrollHandled(reader.state.scrollTo!);
    reader.setFit("page");
    expect(reader.state.scrollTo).toEqual({ page: 4 });
    reader.scrollHandled(reader.state.scrollTo!);
    reader.setFit("width");
    expect(reader.state.scrollTo).toBeNull();
  });
});

describe("window title", () => {
  it("names the active file and changes only when the name does", async () => {
    const { host, reader } = setup({ "/x/report.pdf": 1, "/y/report.pdf": 1, "/z/other.pdf": 1 });
    await reader.start();
    await reader.openPath("/x/report.pdf");
    await reader.openPath("/y/report.pdf");
    await reader.openPath("/z/other.pdf");
    reader.closeDocument(reader.state.activeId!);
    reader.closeDocument(reader.state.activeId!);
    reader.closeDocument(reader.state.activeId!);
    expect(host.commands("set_window_title")).toEqual([
      { title: "Pellam PDF" },
      { title: "report.pdf - Pellam PDF" },
      { title: "other.pdf - Pellam PDF" },
      { title: "report.pdf - Pellam PDF" },
      { title: "Pellam PDF" },
    ]);
  });
});

describe("start-up", () => {
  it("opens the launch path, then starts saving; runs once", async () => {
    const { host, reader, active } = setup({ "/launch.pdf": 3 });
    host.launchPath = "/launch.pdf";
    await Promise.all([reader.start(), reader.start()]);
    expect(active()).toBe("/launch.pdf");
    expect(reader.state.restored).toBe(true);
    expect(host.commands("take_launch_path")).toHaveLength(1);
    expect(JSON.parse(host.storage.getItem("pellam.session.v1")!)).toEqual({
      tabs: [{ path: "/launch.pdf", page: 0 }],
      active: 0,
    });
  });

  it("shows a failing launch path in the banner", async () => {
    const { host, reader } = setup({});
    host.launchPath = "/gone.pdf";
    await reader.start();
    expect(reader.state.error).toEqual({ text: "gone.pdf could not be found.", detail: notFound("/gone.pdf") });
    expect(reader.state.restored).toBe(true);
  });

  it("opens every launch file in order, the first active, and names each one that failed", async () => {
    const bad = "could not open /d/bad.pdf: the file is not a PDF or is damaged (format error)";
    const { host, reader, paths, active } = setup({ "/d/a.pdf": 1, "/d/b.pdf": 1, "/d/c.pdf": 1, "/d/bad.pdf": bad });
    host.launchPath = "/d/a.pdf";
    host.otherLaunchFiles = {
      paths: ["/d/b.pdf", "/d/bad.pdf", "/d/c.pdf"],
      problems: [{ path: "/d/gone.pdf", reason: "file not found" }],
    };
    await reader.start();
    expect(paths()).toEqual(["/d/a.pdf", "/d/b.pdf", "/d/c.pdf"]);
    expect(active()).toBe("/d/a.pdf");
    expect(reader.state.error).toEqual({
      text: "bad.pdf is damaged and cannot be opened\nCould not open gone.pdf: file not found",
      detail: `${bad}\n/d/gone.pdf`,
    });
  });

  it("saves nothing before the start-up has finished", async () => {
    const { host, reader } = setup({ "/a.pdf": 1 });
    await reader.openPath("/a.pdf");
    expect(host.storage.values.size).toBe(0);
  });
});

describe("withPageList", () => {
  it("rebuilds the page list from runs of equal sizes and keeps a plain answer as it is", () => {
    const a = { width: 612, height: 792 };
    const b = { width: 792, height: 612 };
    const plain = { id: 1, path: "/a.pdf", title: null, page_count: 2, pages: [a, b] };
    expect(withPageList(plain)).toBe(plain);
    const runs = withPageList({
      id: 2,
      path: "/b.pdf",
      title: "B",
      page_count: 4,
      page_runs: [
        [612, 792, 2],
        [792, 612, 1],
        [612, 792, 1],
      ],
    });
    expect(runs).toEqual({ id: 2, path: "/b.pdf", title: "B", page_count: 4, pages: [a, a, b, a] });
    expect(runs.pages[0]).toBe(runs.pages[1]);
    expect(withPageList({ id: 3, path: "/c.pdf", title: null, page_count: 0, page_runs: [] }).pages).toEqual([]);
  });
});
