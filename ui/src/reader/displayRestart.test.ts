import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { fakeHost, pages } from "../testing/fakeHost";
import { restartDisplayWhenEmpty, restartDelayMs, restartable } from "./displayRestart";
import { Reader } from "./reader";
import { initialState, type ReaderState } from "./state";

describe("restartable", () => {
  const idle: ReaderState = { ...initialState, restored: true };
  it.each<[string, Partial<ReaderState>]>([
    ["before the session is restored", { restored: false }],
    ["while a file opens", { opening: true, openingPath: "/a.pdf" }],
    ["with a banner", { error: { text: "could not open /a.pdf: file not found" } as ReaderState["error"] }],
    ["with a dialog", { dialog: "about" }],
    ["with the menu open", { menuOpen: true }],
    ["in full screen", { fullscreen: true }],
  ])("is not %s", (_, patch) => {
    expect(restartable(idle)).toBe(true);
    expect(restartable({ ...idle, ...patch })).toBe(false);
  });
});

describe("restartDisplayWhenEmpty", () => {
  beforeEach(() => {
    vi.useFakeTimers();
  });
  afterEach(() => {
    vi.useRealTimers();
  });

  async function readerWithDocuments(...paths: string[]) {
    const host = fakeHost(Object.fromEntries(paths.map((path) => [path, { pages: pages(2) }])));
    const reader = new Reader(host.services);
    await reader.start();
    const ids = [];
    for (const path of paths) {
      ids.push((await reader.openPath(path))!);
    }
    const restarts = () => host.commands("restart_display").length;
    return { host, reader, ids, restarts };
  }

  it("asks once, after the last document closed and the window stayed idle", async () => {
    const { host, reader, ids, restarts } = await readerWithDocuments("/a.pdf", "/b.pdf");
    const stop = restartDisplayWhenEmpty(reader, host.services.invoke);
    reader.closeDocument(ids[0]!);
    vi.advanceTimersByTime(restartDelayMs * 2);
    expect(restarts()).toBe(0);

    reader.closeDocument(ids[1]!);
    vi.advanceTimersByTime(restartDelayMs - 1);
    reader.update({ sidebarOpen: false }); // a change waits again
    vi.advanceTimersByTime(restartDelayMs - 1);
    expect(restarts()).toBe(0);
    vi.advanceTimersByTime(1);
    expect(restarts()).toBe(1);
    vi.advanceTimersByTime(restartDelayMs * 4);
    expect(restarts()).toBe(1);
    stop();
  });

  it("waits while the window is busy, and not at all once a document opens again", async () => {
    const { host, reader, ids, restarts } = await readerWithDocuments("/a.pdf");
    let typing = true;
    const stop = restartDisplayWhenEmpty(reader, host.services.invoke, { waiting: () => typing });
    reader.closeDocument(ids[0]!);
    reader.update({ dialog: "shortcuts" });
    vi.advanceTimersByTime(restartDelayMs * 3);
    reader.update({ dialog: null });
    vi.advanceTimersByTime(restartDelayMs * 3);
    expect(restarts()).toBe(0);
    typing = false;
    vi.advanceTimersByTime(restartDelayMs);
    expect(restarts()).toBe(1);

    // A file opened soon after the last close cancels the wait.
    const again = await reader.openPath("/a.pdf");
    reader.closeDocument(again!);
    vi.advanceTimersByTime(restartDelayMs / 2);
    await reader.openPath("/a.pdf");
    vi.advanceTimersByTime(restartDelayMs * 3);
    expect(restarts()).toBe(1);
    stop();
    // Nothing is asked once the watch has stopped.
    reader.closeDocument(reader.state.documents[0]!.doc.id);
    vi.advanceTimersByTime(restartDelayMs * 3);
    expect(restarts()).toBe(1);
  });
});
