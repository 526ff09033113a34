import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installHostEventReceiver } from "../bridge";
import { memoryKey } from "../reader/memory";
import { activeEntry } from "../reader/state";
import { documentTabs, startApp } from "../testing/appHarness";
import { installDomFakes } from "../testing/domFakes";
import { pages } from "../testing/fakeHost";
import { folderOf } from "./RecentDocuments";

beforeEach(() => {
  installDomFakes();
  installHostEventReceiver();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

function remember(...entries: [path: string, page: number, read: number][]) {
  return JSON.stringify(entries.map(([path, page, read]) => ({ path, page, fit: "width", zoom: 1, read })));
}

function rows() {
  const list = screen.getByRole("region", { name: "Recent documents" });
  return within(list)
    .getAllByRole("listitem")
    .map((row) => row.textContent);
}

describe("recent documents", () => {
  it("lists the latest ten with name, folder and page; a file that is gone is greyed and removable", async () => {
    const stored = Array.from({ length: 12 }, (_, i): [string, number, number] => [`/docs/${i}.pdf`, i, i]);
    const { host, reader } = await startApp(
      Object.fromEntries(stored.filter(([, i]) => i !== 10).map(([path]) => [path, { pages: pages(20) }])),
      { setup: (host) => host.storage.setItem(memoryKey, remember(...stored)) },
    );
    await waitFor(() => expect(screen.getByText("not found")).toBeTruthy());
    expect(rows()).toEqual([
      "11.pdf/docspage 12",
      "10.pdf/docsnot found×",
      ...[9, 8, 7, 6, 5, 4, 3, 2].map((i) => `${i}.pdf/docspage ${i + 1}`),
    ]);
    expect(host.commands("files_exist")).toHaveLength(1);
    expect((screen.getByTitle("/docs/10.pdf") as HTMLButtonElement).disabled).toBe(true);

    fireEvent.click(screen.getByRole("button", { name: "Remove 10.pdf from the list" }));
    expect(rows()[1]).toBe("9.pdf/docspage 10");
    expect(host.storage.getItem(memoryKey)).not.toContain("/docs/10.pdf");

    fireEvent.click(screen.getByTitle("/docs/9.pdf"));
    await waitFor(() => expect(documentTabs()).toHaveLength(1));
    expect(activeEntry(reader.state)?.page).toBe(9);
  });

  it("shows nothing before anything was read", async () => {
    await startApp();
    expect(screen.queryByRole("region", { name: "Recent documents" })).toBeNull();
  });

  it.each([
    ["/home/ann/a.pdf", "/home/ann"],
    ["/a.pdf", "/"],
    ["C:\\Docs\\a.pdf", "C:\\Docs"],
    ["a.pdf", ""],
  ])("the folder of %s is %s", (path, folder) => {
    expect(folderOf(path)).toBe(folder);
  });
});

describe("files handed over by a later start", () => {
  it("open as the launch files do, the first active at its page", async () => {
    const { host, reader } = await startApp({ "/a.pdf": { pages: pages(9) }, "/b.pdf": { pages: pages(3) } });
    host.launchPath = "/a.pdf";
    host.otherLaunchFiles = { paths: ["/b.pdf"], problems: [], page: 4 };
    window.__pellamHostEvent!("files-opened", {});
    await waitFor(() => expect(documentTabs()).toHaveLength(2));
    expect(activeEntry(reader.state)).toMatchObject({ doc: { path: "/a.pdf" }, page: 3 });
  });
});
