import { afterEach, describe, expect, it, vi } from "vitest";
import { BRIDGE_MISSING, installHostEventReceiver, invoke, onHostEvent } from "./bridge";
import { tileBase } from "./tiles";

afterEach(() => {
  delete window.webkit;
});

function installHandler(postMessage: (message: unknown) => Promise<unknown>) {
  window.webkit = { messageHandlers: { pellam: { postMessage } } };
}

describe("invoke", () => {
  it("rejects with a clear message when there is no host", async () => {
    await expect(invoke("take_launch_path", {})).rejects.toBe(BRIDGE_MISSING);
  });

  it("sends the command and its arguments and resolves with the reply", async () => {
    const postMessage = vi.fn(async () => ({ id: 1 }));
    installHandler(postMessage);
    await expect(invoke("open_document", { path: "/a.pdf" })).resolves.toEqual({ id: 1 });
    expect(postMessage).toHaveBeenCalledWith({ command: "open_document", args: { path: "/a.pdf" } });
  });

  it.each([
    ["a string", "document 3 is not open"],
    ["an Error", new Error("document 3 is not open")],
    ["an error-like object", { name: "Error", message: "document 3 is not open" }],
  ])("turns %s into the plain message", async (_, reason) => {
    installHandler(() => Promise.reject(reason));
    await expect(invoke("document_outline", { id: 3 })).rejects.toBe("document 3 is not open");
  });
});

describe("host events", () => {
  it("delivers well-formed events by name and drops malformed ones", () => {
    installHostEventReceiver();
    const drops: string[][] = [];
    const phases: string[] = [];
    const stopDrops = onHostEvent("file-drop", ({ paths }) => drops.push(paths));
    const stopDrags = onHostEvent("file-drag", ({ phase }) => phases.push(phase));
    const send = window.__pellamHostEvent!;
    send("file-drag", { phase: "enter" });
    send("file-drop", { paths: ["/a.pdf", "/b.txt"] });
    send("file-drop", { paths: "/a.pdf" });
    send("file-drop", { paths: [1] });
    send("file-drag", { phase: "over" });
    send("unknown", { paths: [] });
    stopDrops();
    send("file-drop", { paths: ["/c.pdf"] });
    stopDrags();
    expect(drops).toEqual([["/a.pdf", "/b.txt"]]);
    expect(phases).toEqual(["enter"]);
  });
});

describe("tileBase", () => {
  it("uses the http form only on Windows", () => {
    expect(tileBase("Mozilla/5.0 (Windows NT 10.0; Win64; x64) AppleWebKit/537.36")).toBe("http://pdftile.localhost");
    expect(tileBase("Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15")).toBe("pdftile://localhost");
    expect(tileBase("Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)")).toBe("pdftile://localhost");
  });
});
