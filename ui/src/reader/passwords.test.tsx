import { cleanup, fireEvent, screen, waitFor, within } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { installHostEventReceiver } from "../bridge";
import { openFromDialog, startApp } from "../testing/appHarness";
import { installDomFakes } from "../testing/domFakes";
import { fakeHost, pages, type FakeFile } from "../testing/fakeHost";
import { unlockDocument } from "./passwords";
import { Reader } from "./reader";
import { sessionKey } from "./session";
import { activeEntry, activeTab } from "./state";

const secret = "s3cret-pässwört";
const locked: FakeFile = { pages: pages(12), password: secret };

function setup(files: Record<string, FakeFile>) {
  const host = fakeHost(files);
  const reader = new Reader(host.services);
  const unlock = (id: number, password: string) => unlockDocument(reader, host.services.invoke, id, password);
  return { host, reader, unlock };
}

describe("a document that needs a password", () => {
  it("gets a tab that asks, without a banner, and opens in that tab's place", async () => {
    const { host, reader, unlock } = setup({ "/a.pdf": { pages: pages(2) }, "/locked.pdf": locked });
    await reader.openPath("/a.pdf");
    const id = await reader.openPath("/locked.pdf", { page: 30 });
    await reader.openPath("/a.pdf", { activate: false });
    expect(reader.state.error).toBeNull();
    expect(activeTab(reader.state)?.doc).toMatchObject({ id, path: "/locked.pdf" });
    // Nothing reads or searches a document that is not open.
    expect(activeEntry(reader.state)).toBeNull();

    expect(await unlock(id!, "guess")).toBe("wrong");
    expect(activeTab(reader.state)?.locked).toBe(true);
    expect(await unlock(id!, secret)).toBe("opened");
    const entry = activeEntry(reader.state)!;
    expect(reader.state.documents.map((e) => e.doc.path)).toEqual(["/a.pdf", "/locked.pdf"]);
    expect(entry.doc.page_count).toBe(12);
    expect(entry.page).toBe(11);
    expect(reader.state.scrollTo).toEqual({ page: 11 });
    expect(host.commands("open_document").at(-1)).toEqual({ path: "/locked.pdf", page_runs: true, password: secret });
    expect(reader.state.error).toBeNull();
  });

  it("comes back from the stored session as a tab that asks again, and no password is stored", async () => {
    const first = setup({ "/a.pdf": { pages: pages(2) }, "/locked.pdf": locked });
    await first.reader.start();
    await first.reader.openPath("/a.pdf");
    const id = await first.reader.openPath("/locked.pdf");
    await first.unlock(id!, secret);
    first.reader.setCurrentPage(5);
    const stored = first.host.storage.getItem(sessionKey)!;
    expect(stored).toBe('{"tabs":[{"path":"/a.pdf","page":0},{"path":"/locked.pdf","page":5}],"active":1}');

    const again = setup({ "/a.pdf": { pages: pages(2) }, "/locked.pdf": locked });
    again.host.storage.setItem(sessionKey, stored);
    await again.reader.start();
    expect(again.reader.state.documents.map((e) => [e.doc.path, e.page, e.locked ?? false])).toEqual([
      ["/a.pdf", 0, false],
      ["/locked.pdf", 5, true],
    ]);
    expect(activeTab(again.reader.state)?.doc.path).toBe("/locked.pdf");
    // The locked tab is saved as it was, so a restart before typing the password loses nothing.
    expect(again.host.storage.getItem(sessionKey)).toBe(stored);
  });

  it("follows the duplicate rule and sends nothing to the back end when its tab closes", async () => {
    const { host, reader, unlock } = setup({ "/Locked.pdf": locked, "/locked.pdf": locked });
    const id = await reader.openPath("/Locked.pdf");
    expect(await reader.openPath("/LOCKED.PDF")).toBe(id);
    expect(host.commands("open_document")).toHaveLength(1);
    reader.closeDocument(id!);
    expect(reader.state.documents).toEqual([]);
    expect(host.commands("close_document")).toEqual([]);
    expect(await unlock(id!, secret)).toBe("closed");
  });

  it("closes what an unlock opened when its tab was closed meanwhile", async () => {
    const { host, reader, unlock } = setup({ "/locked.pdf": locked });
    const id = await reader.openPath("/locked.pdf");
    const pending = unlock(id!, secret);
    reader.closeDocument(id!);
    expect(await pending).toBe("closed");
    expect(reader.state.documents).toEqual([]);
    expect(host.commands("close_document")).toHaveLength(1);
  });

  it("reports an open that fails for another reason in the banner", async () => {
    const { host, reader, unlock } = setup({ "/locked.pdf": locked });
    const id = await reader.openPath("/locked.pdf");
    host.files.delete("/locked.pdf");
    expect(await unlock(id!, secret)).toBe("failed");
    expect(reader.state.error?.text).toBe("locked.pdf could not be found.");
    expect(activeTab(reader.state)?.locked).toBe(true);
  });
});

describe("the password form", () => {
  beforeEach(() => {
    installDomFakes();
    installHostEventReceiver();
  });
  afterEach(() => {
    cleanup();
    vi.unstubAllGlobals();
  });

  async function showForm() {
    const app = await startApp({ "/docs/locked.pdf": locked, "/docs/a.pdf": { pages: pages(1) } });
    await openFromDialog(app.host, "/docs/a.pdf", "/docs/locked.pdf");
    const form = await waitFor(() => document.querySelector<HTMLFormElement>(".password-prompt")!);
    const field = within(form).getByLabelText("Password") as HTMLInputElement;
    return { ...app, form, field };
  }

  it("asks with the file name and a focused field; a wrong password is cleared with a message", async () => {
    const { form, field, reader } = await showForm();
    expect(within(form).getByRole("heading").textContent).toBe("locked.pdf");
    expect(field.type).toBe("password");
    await waitFor(() => expect(document.activeElement).toBe(field));
    expect(document.querySelector(".viewer")).toBeNull();

    fireEvent.input(field, { target: { value: "guess" } });
    fireEvent.submit(form);
    await waitFor(() => expect(within(form).getByRole("alert").textContent).toBe("Wrong password, try again"));
    expect(field.value).toBe("");
    expect(reader.state.error).toBeNull();

    field.value = secret;
    fireEvent.click(within(form).getByRole("button", { name: "Open" }));
    await waitFor(() => expect(document.querySelector(".viewer")).not.toBeNull());
    expect(document.querySelector(".password-prompt")).toBeNull();
  });

  it.each([
    ["Cancel", (form: HTMLElement) => fireEvent.click(within(form).getByRole("button", { name: "Cancel" }))],
    ["Ctrl+W", (_form: HTMLElement, field: HTMLElement) => fireEvent.keyDown(field, { key: "w", ctrlKey: true })],
  ])("closes the tab on %s", async (_name, close) => {
    const { form, field, reader } = await showForm();
    close(form, field);
    expect(reader.state.documents.map((e) => e.doc.path)).toEqual(["/docs/a.pdf"]);
    expect(screen.queryByRole("form")).toBeNull();
    expect(document.querySelector(".password-prompt")).toBeNull();
  });
});
