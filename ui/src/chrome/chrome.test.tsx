import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installHostEventReceiver } from "../bridge";
import { keyTable, presentationTable } from "../keyboard";
import { measureViewer, openFromDialog, startApp } from "../testing/appHarness";
import { installDomFakes, type DomFakes } from "../testing/domFakes";
import { pages } from "../testing/fakeHost";
import { shownSections } from "./MainMenu";
import { keyCaps } from "./ShortcutsDialog";
import { movedCount } from "./toolbarFit";

let dom: DomFakes;

beforeEach(() => {
  dom = installDomFakes();
  installHostEventReceiver();
});

afterEach(() => {
  cleanup();
  vi.unstubAllGlobals();
});

async function withDocument() {
  const ctx = await startApp({ "/a.pdf": { pages: pages(5) } });
  await openFromDialog(ctx.host, "/a.pdf");
  measureViewer(dom);
  return ctx;
}

const key = (init: KeyboardEventInit) => fireEvent.keyDown(document.activeElement ?? window, init);
const menuItems = () => Array.from(screen.getByRole("menu").querySelectorAll<HTMLElement>('[role^="menuitem"]'));
const names = () => menuItems().map((item) => item.querySelector(".menu-label")!.textContent);

describe("toolbar", () => {
  it("has icon buttons with names and tooltips that name their keys, and no words", async () => {
    await withDocument();
    const buttons = Array.from(document.querySelectorAll<HTMLButtonElement>(".toolbar > button"));
    expect(buttons.length).toBeGreaterThanOrEqual(9);
    for (const button of buttons) {
      expect(button.getAttribute("aria-label")).toBeTruthy();
      expect(button.title).toBeTruthy();
      expect(button.textContent!.trim()).toBe("");
      expect(button.querySelector("svg")).not.toBeNull();
    }
    expect(screen.getByRole("button", { name: "Find" }).title).toBe("Find in document (Ctrl+F)");
    expect(screen.getByRole("button", { name: "Main menu" }).title).toBe("Main menu (F10)");
  });
});

describe("main menu", () => {
  it("opens with F10, moves with the arrows and closes with Escape", async () => {
    await withDocument();
    key({ key: "F10" });
    expect(screen.getByRole("menu", { name: "Main menu" })).toBeTruthy();
    expect(names()).toEqual([
      "Open…",
      "Save a copy…",
      "Print…",
      "Document properties",
      "Rotate left",
      "Rotate right",
      "Two pages",
      "Cover",
      "Presentation",
      "Full screen",
      "Night mode",
      "Keyboard shortcuts",
      "About Pellam PDF",
    ]);
    expect(document.activeElement).toBe(menuItems()[0]);
    key({ key: "ArrowUp" });
    expect(document.activeElement).toBe(menuItems().at(-1));
    key({ key: "ArrowDown" });
    key({ key: "ArrowDown" });
    expect(document.activeElement).toBe(menuItems()[1]);
    // Page keys do not reach the pages while the menu is open.
    key({ key: "End" });
    expect(document.activeElement).toBe(menuItems().at(-1));
    key({ key: "Escape" });
    expect(screen.queryByRole("menu")).toBeNull();
    expect(document.activeElement).toBe(screen.getByRole("button", { name: "Main menu" }));
  });

  it("runs what is chosen, shows settings checked and keys beside the items", async () => {
    const { reader } = await withDocument();
    fireEvent.click(screen.getByRole("button", { name: "Main menu" }));
    const two = screen.getByRole("menuitemcheckbox", { name: /Two pages/ });
    expect(two.getAttribute("aria-checked")).toBe("false");
    expect(two.querySelector(".menu-key")!.textContent).toBe("d");
    // Cover means something only with two pages.
    expect(screen.getByRole("menuitemcheckbox", { name: /Cover/ }).getAttribute("aria-disabled")).toBe("true");
    fireEvent.click(two);
    expect(reader.state.spreads).toBe(true);
    expect(screen.queryByRole("menu")).toBeNull();
    fireEvent.click(screen.getByRole("button", { name: "Main menu" }));
    expect(screen.getByRole("menuitemcheckbox", { name: /Two pages/ }).getAttribute("aria-checked")).toBe("true");
    fireEvent.click(screen.getByRole("menuitemcheckbox", { name: /Cover/ }));
    expect(reader.state.cover).toBe(false);
  });

  it("closes at a click elsewhere, and offers only what works without a document", async () => {
    await startApp();
    fireEvent.click(screen.getByRole("button", { name: "Main menu" }));
    const disabled = menuItems()
      .filter((item) => item.getAttribute("aria-disabled") === "true")
      .map((item) => item.querySelector(".menu-label")!.textContent);
    expect(disabled).toEqual(["Save a copy…", "Print…", "Document properties", "Rotate left", "Rotate right", "Two pages", "Cover", "Presentation"]);
    fireEvent.pointerDown(document.body);
    expect(screen.queryByRole("menu")).toBeNull();
  });

  it("lists toolbar buttons that had no room first", () => {
    const labels = (moved: Parameters<typeof shownSections>[0]) =>
      shownSections(moved).map((section) => section.map((action) => action.label));
    expect(labels(new Set(["print", "open"]))[0]).toEqual(["Open…", "Save a copy…", "Print…", "Document properties"]);
    expect(labels(new Set(["print", "open", "night", "history"]))[0]).toEqual(["Back", "Forward"]);
  });
});

describe("toolbar in a narrow window", () => {
  it.each([
    [1000, 0],
    [580, 0],
    [579, 1],
    [540, 1],
    [539, 2],
    [300, 5],
    [100, 5],
  ])("with %i px free moves %i groups", (available, moved) => {
    // 300 px stay; the movable groups are 40, 40, 40, 80 and 80 px wide.
    expect(movedCount(available, 300, [40, 40, 40, 80, 80])).toBe(moved);
  });
});

describe("dialogs", () => {
  it("lists every key of the key table, grouped, after Ctrl+?", async () => {
    await withDocument();
    key({ key: "?", ctrlKey: true, shiftKey: true });
    const dialog = screen.getByRole("dialog", { name: "Keyboard shortcuts" });
    for (const row of [...keyTable, ...presentationTable]) {
      const group = within(dialog).getByRole("region", { name: row.group });
      const entry = within(group)
        .getAllByText(row.does, { selector: "dt" })
        .map((term) => term.closest(".shortcut")!)
        .find((shortcut) => (row.shownKeys ?? row.keys).every((keys) => shortcut.textContent!.includes(keys)));
      expect(entry, `${row.does}: ${row.keys.join(" or ")}`).toBeTruthy();
    }
    expect(document.activeElement).toBe(within(dialog).getByRole("button", { name: "Close" }));
    // The window's keys wait while it is open.
    key({ key: "F10" });
    expect(screen.queryByRole("menu")).toBeNull();
    key({ key: "Escape" });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("splits keys into caps, the plus key kept", () => {
    expect(keyCaps("Ctrl+Shift+G")).toEqual(["Ctrl", "Shift", "G"]);
    expect(keyCaps("Ctrl++")).toEqual(["Ctrl", "+"]);
    expect(keyCaps("Page Down")).toEqual(["Page Down"]);
  });

  it("shows the version the program reports in About", async () => {
    await startApp();
    fireEvent.click(screen.getByRole("button", { name: "Main menu" }));
    fireEvent.click(screen.getByRole("menuitem", { name: "About Pellam PDF" }));
    const dialog = screen.getByRole("dialog", { name: "About Pellam PDF" });
    await waitFor(() => expect(within(dialog).getByText("Version 9.8.7")).toBeTruthy());
    expect(within(dialog).getByText(/Adwaita/)).toBeTruthy();
    act(() => {
      fireEvent.click(within(dialog).getByRole("button", { name: "Close" }));
    });
    expect(screen.queryByRole("dialog")).toBeNull();
  });

  it("quits with Ctrl+Q through the host", async () => {
    const { host } = await startApp();
    key({ key: "q", ctrlKey: true });
    await waitFor(() => expect(host.commands("quit")).toHaveLength(1));
  });
});
