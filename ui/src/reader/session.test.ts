import { describe, expect, it } from "vitest";
import { fakeHost, MemoryStore, pages } from "../testing/fakeHost";
import { Reader } from "./reader";
import { loadSession, saveSession, sessionKey } from "./session";
import { activeEntry } from "./state";

function stored(text: string) {
  const store = new MemoryStore();
  store.setItem(sessionKey, text);
  return store;
}

describe("loadSession", () => {
  it.each([
    ["", { tabs: [], active: -1 }],
    ["not json", { tabs: [], active: -1 }],
    ["null", { tabs: [], active: -1 }],
    ["[]", { tabs: [], active: -1 }],
    ['{"tabs":3,"active":0}', { tabs: [], active: -1 }],
    ['{"tabs":[],"active":"1"}', { tabs: [], active: -1 }],
    ['{"tabs":[{"path":"/a.pdf","page":3}],"active":1.5}', { tabs: [{ path: "/a.pdf", page: 3 }], active: 1.5 }],
    [
      '{"tabs":[{"path":"/a.pdf","page":2.5},{"path":"/b.pdf","page":"3"},{"path":"/c.pdf"},{"path":"/d.pdf","page":-4}],"active":0}',
      {
        tabs: [
          { path: "/a.pdf", page: 0 },
          { path: "/b.pdf", page: 0 },
          { path: "/c.pdf", page: 0 },
          { path: "/d.pdf", page: -4 },
        ],
        active: 0,
      },
    ],
    [
      '{"tabs":[1,null,"/x.pdf",{"path":7},{"page":1},["/y.pdf"],{"path":"/z.pdf","page":1,"extra":true}]}',
      { tabs: [{ path: "/z.pdf", page: 1 }], active: -1 },
    ],
  ])("%s", (text, record) => {
    expect(loadSession(stored(text))).toEqual(record);
  });

  it("counts missing or unreadable storage as empty", () => {
    expect(loadSession(null)).toEqual({ tabs: [], active: -1 });
    expect(loadSession(new MemoryStore())).toEqual({ tabs: [], active: -1 });
    const broken = {
      getItem: () => {
        throw new Error("denied");
      },
      setItem: () => {},
    };
    expect(loadSession(broken)).toEqual({ tabs: [], active: -1 });
  });
});

describe("saveSession", () => {
  it("writes compact JSON and ignores a storage that refuses", () => {
    const store = new MemoryStore();
    saveSession(store, { tabs: [{ path: "C:\\a.pdf", page: 2 }], active: 0 });
    expect(store.getItem(sessionKey)).toBe('{"tabs":[{"path":"C:\\\\a.pdf","page":2}],"active":0}');
    const full = {
      getItem: () => null,
      setItem: () => {
        throw new Error("quota exceeded");
      },
    };
    expect(() => saveSession(full, { tabs: [], active: -1 })).not.toThrow();
  });
});

describe("restore", () => {
  async function restore(record: unknown, files: Record<string, number>, launchPath: string | null = null) {
    const host = fakeHost(Object.fromEntries(Object.entries(files).map(([p, n]) => [p, { pages: pages(n) }])));
    host.storage.setItem(sessionKey, JSON.stringify(record));
    host.launchPath = launchPath;
    const reader = new Reader(host.services);
    await reader.start();
    const saved = () => JSON.parse(host.storage.getItem(sessionKey)!);
    return { host, reader, saved, active: () => activeEntry(reader.state) };
  }

  it("skips a tab that fails to open and still activates the stored active tab", async () => {
    const { reader, active, saved } = await restore(
      { tabs: [{ path: "/gone.pdf", page: 0 }, { path: "/b.pdf", page: 1 }, { path: "/c.pdf", page: 7 }], active: 2 },
      { "/b.pdf": 5, "/c.pdf": 5 },
    );
    expect(reader.state.documents.map((e) => [e.doc.path, e.page])).toEqual([
      ["/b.pdf", 1],
      ["/c.pdf", 4],
    ]);
    expect(active()?.doc.path).toBe("/c.pdf");
    expect(reader.state.scrollTo).toEqual({ page: 4 });
    expect(reader.state.error).toBeNull();
    expect(saved()).toEqual({ tabs: [{ path: "/b.pdf", page: 1 }, { path: "/c.pdf", page: 4 }], active: 1 });
  });

  it.each([-1, undefined, "x", 9])("activates the first tab that opens when active is %j", async (stored) => {
    const { active } = await restore(
      { tabs: [{ path: "/a.pdf", page: -4 }, { path: "/b.pdf", page: 0 }], active: stored },
      { "/a.pdf": 3, "/b.pdf": 3 },
    );
    expect(active()?.doc.path).toBe("/a.pdf");
    expect(active()?.page).toBe(0);
  });

  it("opens two stored tabs differing only in case once", async () => {
    const { reader, saved } = await restore(
      { tabs: [{ path: "/A.pdf", page: 1 }, { path: "/a.PDF", page: 2 }], active: 1 },
      { "/A.pdf": 3, "/a.PDF": 3 },
    );
    expect(reader.state.documents.map((e) => [e.doc.path, e.page])).toEqual([["/A.pdf", 1]]);
    expect(saved()).toEqual({ tabs: [{ path: "/A.pdf", page: 1 }], active: 0 });
  });

  it("activates a restored tab named by the launch path without opening it again", async () => {
    const { host, active } = await restore(
      { tabs: [{ path: "/a.pdf", page: 2 }, { path: "/b.pdf", page: 0 }], active: 1 },
      { "/a.pdf": 3, "/b.pdf": 3 },
      "/A.PDF",
    );
    expect(host.commands("open_document")).toHaveLength(2);
    expect(active()?.doc.path).toBe("/a.pdf");
  });

  it("keeps the restored tabs and choice when the launch path fails", async () => {
    const { reader, active } = await restore(
      { tabs: [{ path: "/a.pdf", page: 0 }, { path: "/b.pdf", page: 0 }], active: 1 },
      { "/a.pdf": 3, "/b.pdf": 3 },
      "/gone.pdf",
    );
    expect(reader.state.error?.text).toBe("gone.pdf could not be found.");
    expect(reader.state.documents).toHaveLength(2);
    expect(active()?.doc.path).toBe("/b.pdf");
  });

  it("saves every change once restored, down to the empty record", async () => {
    const { reader, saved, host } = await restore({ tabs: [{ path: "/a.pdf", page: 0 }], active: 0 }, { "/a.pdf": 3 });
    reader.setCurrentPage(2);
    expect(saved()).toEqual({ tabs: [{ path: "/a.pdf", page: 2 }], active: 0 });
    reader.closeDocument(reader.state.activeId!);
    expect(host.storage.getItem(sessionKey)).toBe('{"tabs":[],"active":-1}');
  });
});
