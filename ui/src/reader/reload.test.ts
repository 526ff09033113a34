import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installHostEventReceiver } from "../bridge";
import { fakeHost, pages, type FakeFile } from "../testing/fakeHost";
import { Reader } from "./reader";
import { followFileChanges, Reloader, retryDelaysMs } from "./reload";
import { activeEntry, activeTab } from "./state";

const halfWritten = "could not open /a.pdf: the file is not a PDF or is damaged (format error)";

beforeEach(() => {
  vi.useFakeTimers();
});

afterEach(() => {
  vi.useRealTimers();
});

async function setup(files: Record<string, FakeFile | string>, place?: number) {
  const host = fakeHost(files);
  const reader = new Reader(host.services);
  // The view stands `place` of the way down the active page.
  const reloads = new Reloader(reader, host.services.invoke, () => place);
  const settle = () => vi.advanceTimersByTimeAsync(0);
  const entryOf = (path: string) => reader.state.documents.find((e) => e.doc.path === path)!;
  const opens = () => host.commands("open_document").length;
  const closed = () => host.commands("close_document").map((args) => (args as { id: number }).id);
  return { host, reader, reloads, settle, entryOf, opens, closed };
}

describe("a document whose file changed", () => {
  it("is opened again in the same tab, at the same page and place, and the old id is closed", async () => {
    const { host, reader, reloads, settle, closed } = await setup(
      { "/b.pdf": { pages: pages(2) }, "/a.pdf": { pages: pages(3) } },
      0.4,
    );
    await reader.openPath("/b.pdf");
    const old = (await reader.openPath("/a.pdf"))!;
    reader.setCurrentPage(1);
    reader.setZoom(1.5);
    reader.toggleSidebar();
    const view = { fit: reader.state.fit, zoom: reader.state.zoom, sidebarOpen: reader.state.sidebarOpen };

    host.files.set("/a.pdf", { pages: pages(5), outline: [{ title: "New", page: 4, children: [] }] });
    reloads.reload("/a.pdf");
    expect(activeEntry(reader.state)?.reloading).toBe(true);
    await settle();

    const entry = activeEntry(reader.state)!;
    expect(entry.doc.id).not.toBe(old);
    expect(entry).toMatchObject({ page: 1, outline: [{ title: "New" }] });
    expect(entry.doc.page_count).toBe(5);
    expect(entry.reloading).toBeUndefined();
    expect(reader.state.documents.map((e) => e.doc.path)).toEqual(["/b.pdf", "/a.pdf"]);
    expect(reader.state.scrollTo).toEqual({ page: 1, at: 0.4 });
    expect(reader.state).toMatchObject(view);
    expect(closed()).toEqual([old]);
  });

  it.each([
    ["lost pages below the current one: its last page", 7, 3, 2],
    ["has none left", 2, 0, 0],
  ])("that %s", async (_, before, after, page) => {
    const { host, reader, reloads, settle } = await setup({ "/a.pdf": { pages: pages(before) } }, 0.4);
    await reader.openPath("/a.pdf", { page: before - 1 });
    host.files.set("/a.pdf", { pages: pages(after) });
    reloads.reload("/a.pdf");
    await settle();
    expect(activeEntry(reader.state)?.page).toBe(page);
    // The place within the old page means nothing on another page.
    expect(reader.state.scrollTo).toEqual({ page });
  });

  it("in a tab in the background keeps the active tab and its place", async () => {
    const { host, reader, reloads, settle, entryOf } = await setup({
      "/a.pdf": { pages: pages(3) },
      "/b.pdf": { pages: pages(2) },
    });
    await reader.openPath("/a.pdf", { page: 2 });
    const b = await reader.openPath("/b.pdf");
    const scrollTo = reader.state.scrollTo;
    host.files.set("/a.pdf", { pages: pages(4) });
    reloads.reload("/a.pdf");
    await settle();
    expect(reader.state.activeId).toBe(b);
    expect(reader.state.scrollTo).toBe(scrollTo);
    expect(entryOf("/a.pdf")).toMatchObject({ page: 2, doc: { page_count: 4 } });
  });

  it("is searched again when the find bar is open", async () => {
    const { host, reader, reloads, settle } = await setup({ "/a.pdf": { pages: pages(3) } });
    await reader.openPath("/a.pdf");
    reader.openFind();
    reader.setQuery("word");
    await vi.advanceTimersByTimeAsync(1000);
    host.files.set("/a.pdf", { pages: pages(3) });
    reloads.reload("/a.pdf");
    await settle();
    await vi.advanceTimersByTimeAsync(1000);
    const searched = host.commands("search_pages").map((args) => (args as { id: number }).id);
    expect(searched.at(-1)).toBe(activeEntry(reader.state)!.doc.id);
  });

  it("is closed when its tab was closed while it opened again", async () => {
    const { host, reader, reloads, settle, closed } = await setup({ "/a.pdf": { pages: pages(3) } });
    const old = (await reader.openPath("/a.pdf"))!;
    host.files.set("/a.pdf", { pages: pages(3) });
    reloads.reload("/a.pdf");
    reader.closeDocument(old);
    await settle();
    expect(reader.state.documents).toEqual([]);
    expect(closed()).toEqual([old, old + 1]);
  });
});

describe("a reopen that fails", () => {
  it("keeps the tab as it was and tries after 1 s, 2 s and 4 s, then says why", async () => {
    const { host, reader, reloads, settle, opens, closed } = await setup({ "/a.pdf": { pages: pages(3) } });
    const old = (await reader.openPath("/a.pdf", { page: 2 }))!;
    host.files.set("/a.pdf", halfWritten);
    reloads.reload("/a.pdf");
    await settle();
    const before = opens();
    expect(activeEntry(reader.state)?.reloading).toBe(true);
    for (const [i, delay] of retryDelaysMs.entries()) {
      await vi.advanceTimersByTimeAsync(delay - 1);
      expect(opens()).toBe(before + i);
      await vi.advanceTimersByTimeAsync(1);
      expect(activeEntry(reader.state)).toMatchObject({ doc: { id: old }, page: 2 });
    }
    expect(opens()).toBe(before + 3);
    expect(reader.state.error).toEqual({ text: `Could not reload a.pdf: ${halfWritten}`, detail: null, about: "/a.pdf" });
    expect(activeEntry(reader.state)?.reloading).toBeUndefined();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(opens()).toBe(before + 3);
    expect(closed()).toEqual([]);
  });

  it("is tried again at once at the next notice, which starts the waits over", async () => {
    const { host, reader, reloads, settle, opens } = await setup({ "/a.pdf": { pages: pages(3) } });
    await reader.openPath("/a.pdf");
    host.files.set("/a.pdf", halfWritten);
    reloads.reload("/a.pdf");
    await settle();
    await vi.advanceTimersByTimeAsync(1000 + 500);
    const before = opens();
    host.files.set("/a.pdf", { pages: pages(6) });
    reloads.reload("/a.pdf");
    await settle();
    expect(opens()).toBe(before + 1);
    expect(activeEntry(reader.state)?.doc.page_count).toBe(6);
    await vi.advanceTimersByTimeAsync(10_000);
    expect(opens()).toBe(before + 1);
    expect(reader.state.error).toBeNull();
  });

  it("of a file that now asks for a password leaves a tab that asks for it", async () => {
    const { host, reader, reloads, settle, closed } = await setup({ "/a.pdf": { pages: pages(3) } });
    const old = (await reader.openPath("/a.pdf", { page: 1 }))!;
    host.files.set("/a.pdf", { pages: pages(3), password: "secret" });
    reloads.reload("/a.pdf");
    await settle();
    expect(activeTab(reader.state)).toMatchObject({ locked: true, page: 1, doc: { path: "/a.pdf" } });
    expect(closed()).toEqual([old]);
    expect(reader.state.error).toBeNull();
    // A locked tab has nothing to reload.
    reloads.reload("/a.pdf");
    await settle();
    expect(host.commands("open_document")).toHaveLength(2);
  });
});

describe("notices from the host", () => {
  it("a change reloads and a removal shows the banner and keeps the tab, until the file is back", async () => {
    installHostEventReceiver();
    const { host, reader, reloads, settle } = await setup({ "/docs/a.pdf": { pages: pages(3) } });
    const stop = followFileChanges(reloads);
    const old = (await reader.openPath("/docs/a.pdf"))!;

    window.__pellamHostEvent!("file-removed", { path: "/docs/a.pdf" });
    expect(reader.state.error).toEqual({ text: "a.pdf was removed or renamed", detail: "/docs/a.pdf", about: "/docs/a.pdf" });
    expect(activeEntry(reader.state)?.doc.id).toBe(old);

    // Paths of no open document, and malformed payloads, change nothing.
    window.__pellamHostEvent!("file-changed", { path: "/docs/other.pdf" });
    window.__pellamHostEvent!("file-changed", { file: "/docs/a.pdf" });
    await settle();
    expect(host.commands("open_document")).toHaveLength(1);

    host.files.set("/docs/a.pdf", { pages: pages(4) });
    window.__pellamHostEvent!("file-changed", { path: "/docs/a.pdf" });
    await settle();
    expect(activeEntry(reader.state)?.doc.page_count).toBe(4);
    expect(reader.state.error).toBeNull();
    stop();
  });
});
