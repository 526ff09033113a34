import { act, cleanup, fireEvent, screen, waitFor } from "@testing-library/preact";
import { afterEach, beforeEach, describe, expect, it } from "vitest";
import type { Invoke } from "../bridge";
import { installHostEventReceiver } from "../bridge";
import { documentTabs, openFromDialog, startApp } from "../testing/appHarness";
import { installDomFakes } from "../testing/domFakes";
import { pages } from "../testing/fakeHost";
import { activeEntry } from "./state";

beforeEach(() => {
  installDomFakes();
  installHostEventReceiver();
});

afterEach(() => {
  cleanup();
});

describe("reloading in the window", () => {
  it("shows the hint in the tab while the host's notice is handled, and R reloads by hand", async () => {
    // Reopens wait until the test lets them through.
    let release: (() => void) | null = null;
    const letThrough = () => {
      const waiting = release!;
      release = null;
      act(() => waiting());
    };
    const { host, reader } = await startApp(
      { "/a.pdf": { pages: pages(3) } },
      {
        setup: (fake) => {
          const answer = fake.services.invoke;
          const held: Invoke = async (name, args) => {
            if (name === "open_document" && fake.calls.some((c) => c.name === "open_document")) {
              await new Promise<void>((resolve) => (release = resolve));
            }
            return answer(name, args);
          };
          fake.services.invoke = held;
        },
      },
    );
    await openFromDialog(host, "/a.pdf");
    const first = activeEntry(reader.state)!.doc.id;

    act(() => window.__pellamHostEvent!("file-changed", { path: "/a.pdf" }));
    await waitFor(() => expect(screen.getByText("Reloading…")).toBeTruthy());
    expect(documentTabs().map((t) => t.textContent)).toEqual(["a.pdf"]);
    letThrough();
    await waitFor(() => expect(screen.queryByText("Reloading…")).toBeNull());
    const second = activeEntry(reader.state)!.doc.id;
    expect(second).not.toBe(first);

    fireEvent.keyDown(document.body, { key: "r" });
    await waitFor(() => expect(release).not.toBeNull());
    letThrough();
    await waitFor(() => expect(activeEntry(reader.state)!.doc.id).not.toBe(second));
    expect(host.commands("close_document")).toEqual([{ id: first }, { id: second }]);
  });
});
