import { describe, expect, it, vi } from "vitest";
import { fakeHost, MemoryStore, pages } from "../testing/fakeHost";
import { loadMemory, memoryKey, memoryLimit, withReading, type Remembered } from "./memory";
import { loadPrefs, prefsKey } from "./prefs";
import { Reader } from "./reader";
import { saveSession } from "./session";
import { activeEntry } from "./state";
import { rotateView } from "./views";

function stored(key: string, text: string) {
  const store = new MemoryStore();
  store.setItem(key, text);
  return store;
}

const entry = (path: string, read: number, page = 0): Remembered => ({ path, page, fit: "width", zoom: 1, read });

describe("loadMemory", () => {
  it.each(["", "not json", "null", "{}", '{"0":{"path":"/a.pdf"}}', '"text"', "7", "[1,null,[],{},{\"path\":5},{\"path\":\"\"}]"])(
    "ignores %s",
    (text) => {
      expect(loadMemory(stored(memoryKey, text))).toEqual([]);
    },
  );

  it("keeps what is sound in each entry, latest first", () => {
    const text = JSON.stringify([
      { path: "/old.pdf", page: 3, at: 0.25, fit: "custom", zoom: 1.5, rotation: 270, read: 10 },
      { path: "/new.pdf", page: -1, at: "x", fit: "sideways", zoom: 1.5, rotation: 45, read: 20 },
      { path: "/odd.pdf", page: 2.5, fit: "page", zoom: 0, rotation: "90", read: "yesterday", extra: true },
    ]);
    expect(loadMemory(stored(memoryKey, text))).toEqual([
      { path: "/new.pdf", page: 0, fit: "width", zoom: 1, read: 20 },
      { path: "/old.pdf", page: 3, at: 0.25, fit: "custom", zoom: 1.5, rotation: 270, read: 10 },
      { path: "/odd.pdf", page: 0, fit: "width", zoom: 1, read: 0 },
    ]);
  });

  it("counts a storage that throws as empty", () => {
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
    };
    expect(loadMemory(broken)).toEqual([]);
  });
});

describe("withReading", () => {
  it("puts the document first, in place of its old entry whatever its letter case", () => {
    const entries = [entry("/a.pdf", 3), entry("/B.pdf", 2), entry("/c.pdf", 1)];
    const next = withReading(entries, { path: "/b.PDF", page: 7, fit: "page", zoom: 1 }, 9);
    expect(next.map((e) => [e.path, e.page, e.read])).toEqual([
      ["/b.PDF", 7, 9],
      ["/a.pdf", 0, 3],
      ["/c.pdf", 0, 1],
    ]);
  });

  it(`keeps at most ${memoryLimit} documents, dropping the oldest`, () => {
    const entries = Array.from({ length: memoryLimit }, (_, i) => entry(`/${i}.pdf`, memoryLimit - i));
    const next = withReading(entries, { path: "/new.pdf", page: 0, fit: "width", zoom: 1 }, 1000);
    expect(next).toHaveLength(memoryLimit);
    expect(next[0]!.path).toBe("/new.pdf");
    expect(next.at(-1)!.path).toBe(`/${memoryLimit - 2}.pdf`);
  });
});

describe("the reader's memory", () => {
  async function readAndLeave(setup: (reader: Reader) => void | Promise<void>) {
    const host = fakeHost({ "/a.pdf": { pages: pages(60) }, "/b.pdf": { pages: pages(5) } });
    const reader = new Reader(host.services);
    await reader.openPath("/a.pdf");
    reader.scrollHandled(reader.state.scrollTo!);
    await setup(reader);
    reader.memory.takeNow();
    reader.dispose();
    return host;
  }

  it("opens a document again at its page, in its fit and zoom", async () => {
    const host = await readAndLeave((reader) => {
      reader.setCurrentPage(39);
      reader.setZoom(1.5);
    });
    const reader = new Reader(host.services);
    await reader.openPath("/a.pdf");
    expect(activeEntry(reader.state)?.page).toBe(39);
    expect(reader.state).toMatchObject({ fit: "custom", zoom: 1.5, scrollTo: { page: 39 } });
  });

  it("opens a document again turned as it was left, and a reload keeps the turn", async () => {
    const host = await readAndLeave((reader) => {
      rotateView(reader, -1);
    });
    expect(loadMemory(host.storage)[0]).toMatchObject({ path: "/a.pdf", rotation: 270 });
    const reader = new Reader(host.services);
    await reader.openPath("/a.pdf");
    expect(activeEntry(reader.state)?.rotation).toBe(270);
    const before = activeEntry(reader.state)!.doc.id;
    reader.reloads.reloadActive();
    await vi.waitFor(() => expect(activeEntry(reader.state)?.doc.id).not.toBe(before));
    expect(activeEntry(reader.state)?.rotation).toBe(270);
    rotateView(reader, 1);
    expect(activeEntry(reader.state)).not.toHaveProperty("rotation");
    reader.dispose();
  });

  it("lets a page asked for, and the session's page, win over the remembered one", async () => {
    const host = await readAndLeave((reader) => {
      reader.setCurrentPage(39);
      reader.setFit("page");
    });
    const asked = new Reader(host.services);
    await asked.openPath("/a.pdf", { page: 4 });
    expect(activeEntry(asked.state)?.page).toBe(4);
    expect(asked.state.fit).toBe("page");
    asked.dispose();

    saveSession(host.storage, { tabs: [{ path: "/b.pdf", page: 1 }, { path: "/a.pdf", page: 9 }], active: 1 });
    const restored = new Reader(host.services);
    await restored.start();
    expect(activeEntry(restored.state)?.doc.path).toBe("/a.pdf");
    expect(activeEntry(restored.state)?.page).toBe(9);
    expect(restored.state).toMatchObject({ fit: "page", scrollTo: { page: 9 } });
    restored.dispose();
  });

  it("remembers the document being left when another becomes active", async () => {
    const host = await readAndLeave(async (reader) => {
      reader.setCurrentPage(12);
      await reader.openPath("/b.pdf");
    });
    expect(loadMemory(host.storage).map((e) => [e.path, e.page])).toEqual([
      ["/b.pdf", 0],
      ["/a.pdf", 12],
    ]);
  });
});

describe("preferences", () => {
  it.each(["{", "null", "[true]", '{"dark":"yes","sidebarOpen":1,"sidebarTab":"outline"}'])("ignores %s", (text) => {
    expect(loadPrefs(stored(prefsKey, text))).toEqual({});
  });

  it("come back at the next start", () => {
    const host = fakeHost();
    const reader = new Reader(host.services);
    reader.toggleDark();
    reader.toggleSidebar();
    reader.setSidebarTab("contents");
    expect(new Reader(host.services).state).toMatchObject({ dark: true, sidebarOpen: false, sidebarTab: "contents" });
  });
});
