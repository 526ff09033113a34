import { describe, expect, it } from "vitest";
import {
  decideKey,
  isTextField,
  keyTable,
  parseKeys,
  presentationTable,
  tooltipOf,
  type KeyCommand,
  type KeyContext,
} from "./keyboard";

type Mods = "" | "ctrl" | "meta" | "shift" | "ctrl+shift" | "alt";

function press(key: string, mods: Mods, context: Partial<KeyContext> = {}) {
  return decideKey(
    {
      key,
      ctrlKey: mods.includes("ctrl"),
      metaKey: mods === "meta",
      shiftKey: mods.includes("shift"),
      altKey: mods === "alt",
    },
    { hasDocument: true, inTextField: false, ...context },
  );
}

describe("decideKey with a document", () => {
  it.each<[string, Mods, KeyCommand, boolean]>([
    ["o", "ctrl", "open", true],
    ["O", "ctrl+shift", "open", true],
    ["o", "meta", "open", true],
    ["Tab", "ctrl", "next-tab", true],
    ["Tab", "ctrl+shift", "previous-tab", true],
    ["PageDown", "ctrl", "next-tab", true],
    ["PageUp", "ctrl", "previous-tab", true],
    ["1", "alt", "tab-1", true],
    ["9", "alt", "tab-9", true],
    ["f", "ctrl", "find", true],
    ["p", "ctrl", "print", true],
    ["w", "meta", "close", true],
    ["F3", "", "find-next", true],
    ["F3", "shift", "find-previous", true],
    ["g", "ctrl", "find-next", true],
    ["G", "ctrl+shift", "find-previous", true],
    ["Escape", "", "escape", false],
    ["=", "ctrl", "zoom-in", true],
    ["+", "ctrl+shift", "zoom-in", true],
    ["-", "ctrl", "zoom-out", true],
    ["0", "ctrl", "fit-width", true],
    ["n", "", "next-page", false],
    ["]", "", "next-page", false],
    ["p", "", "previous-page", false],
    ["[", "", "previous-page", false],
    ["Home", "", "first-page", true],
    ["End", "ctrl", "last-page", true],
    ["a", "ctrl", "select-page-text", true],
    ["r", "", "reload", false],
    ["r", "ctrl", "reload", true],
    ["ArrowLeft", "alt", "back", true],
    ["ArrowRight", "alt", "forward", true],
    ["Enter", "alt", "properties", true],
  ])("%s with %j → %s", (key, mods, command, suppress) => {
    expect(press(key, mods)).toEqual({ command, suppress });
  });

  it("takes Alt+digit by the key's place, whatever character the layout gives", () => {
    const alt = { ctrlKey: false, metaKey: false, shiftKey: false, altKey: true };
    const context = { hasDocument: true, inTextField: false };
    expect(decideKey({ ...alt, key: "&", code: "Digit1" }, context).command).toBe("tab-1");
    expect(decideKey({ ...alt, key: "0", code: "Digit0" }, context).command).toBeNull();
  });

  it("compares single-key page shortcuts exactly and needs no Mod", () => {
    expect(press("N", "shift").command).toBeNull();
    expect(press("n", "ctrl").command).toBeNull();
    expect(press("R", "shift").command).toBeNull();
  });
});

describe("decideKey in a text field", () => {
  it("keeps Mod shortcuts, F3 and zoom, but leaves letters, Escape and Home to the field", () => {
    const inField = { inTextField: true };
    expect(press("f", "ctrl", inField).command).toBe("find");
    expect(press("w", "ctrl", inField).command).toBe("close");
    expect(press("F3", "", inField).command).toBe("find-next");
    expect(press("=", "ctrl", inField).command).toBe("zoom-in");
    expect(press("0", "ctrl", inField).command).toBe("fit-width");
    expect(press("a", "ctrl", inField)).toEqual({ command: null, suppress: false });
    expect(press("r", "ctrl", inField).command).toBe("reload");
    for (const key of ["n", "p", "r", "]", "Escape", "Home", "End"]) {
      expect(press(key, "", inField)).toEqual({ command: null, suppress: false });
    }
  });
});

describe("decideKey without a document", () => {
  const none = { hasDocument: false };
  it("still opens, and suppresses the web view's find, print and close", () => {
    expect(press("o", "ctrl", none)).toEqual({ command: "open", suppress: true });
    for (const key of ["f", "p", "w", "a", "r"]) {
      expect(press(key, "ctrl", none)).toEqual({ command: null, suppress: true });
    }
  });

  it("leaves the other keys alone", () => {
    for (const [key, mods] of [["F3", ""], ["=", "ctrl"], ["0", "ctrl"], ["n", ""], ["Escape", ""]] as const) {
      expect(press(key, mods, none)).toEqual({ command: null, suppress: false });
    }
  });
});

describe("decideKey for the ways of viewing", () => {
  it.each<[string, Mods, Partial<KeyContext>, KeyCommand | null, boolean]>([
    ["ArrowLeft", "ctrl", {}, "rotate-left", true],
    ["ArrowRight", "ctrl", {}, "rotate-right", true],
    ["ArrowRight", "ctrl", { inTextField: true }, null, false],
    ["ArrowRight", "", {}, null, false],
    ["d", "", {}, "toggle-spreads", false],
    ["d", "", { inTextField: true }, null, false],
    ["d", "ctrl", {}, null, false],
    ["F11", "", {}, "fullscreen", true],
    ["F11", "", { hasDocument: false }, "fullscreen", true],
    ["F5", "", {}, "present", true],
    ["F5", "", { hasDocument: false }, null, true],
    // While presenting, only its own keys act, and none reaches the web view.
    [" ", "", { presenting: true }, "present-next", true],
    ["PageDown", "", { presenting: true }, "present-next", true],
    ["ArrowDown", "", { presenting: true }, "present-next", true],
    ["Backspace", "", { presenting: true }, "present-previous", true],
    ["ArrowUp", "", { presenting: true }, "present-previous", true],
    ["Home", "", { presenting: true }, "present-first", true],
    ["End", "", { presenting: true }, "present-last", true],
    ["Escape", "", { presenting: true }, "escape", true],
    ["F11", "", { presenting: true }, "fullscreen", true],
    ["f", "ctrl", { presenting: true }, null, true],
    ["ArrowRight", "ctrl", { presenting: true }, null, true],
  ])("%j with %j in %j → %s", (key, mods, context, command, suppress) => {
    expect(press(key, mods, context)).toEqual({ command, suppress });
  });
});

describe("the window's own keys", () => {
  it.each<[string, Mods, Partial<KeyContext>, KeyCommand | null, boolean]>([
    ["l", "ctrl", {}, "focus-page-box", true],
    ["l", "ctrl", { inTextField: true }, "focus-page-box", true],
    ["F9", "", {}, "toggle-sidebar", true],
    ["F9", "", { hasDocument: false }, null, true],
    ["F10", "", { hasDocument: false }, "main-menu", true],
    ["F10", "shift", {}, "context-menu", true],
    ["ContextMenu", "", {}, "context-menu", true],
    ["ContextMenu", "", { hasDocument: false }, null, true],
    ["?", "ctrl+shift", { hasDocument: false }, "shortcuts", true],
    ["q", "ctrl", { hasDocument: false }, "quit", true],
    ["q", "ctrl", { inTextField: true }, "quit", true],
    // While the menu or a dialog is open, they take the keys they need themselves.
    ["n", "", { dialogOpen: true }, null, false],
    ["w", "ctrl", { dialogOpen: true }, null, false],
  ])("%j with %j in %j → %s", (key, mods, context, command, suppress) => {
    expect(press(key, mods, context)).toEqual({ command, suppress });
  });

  it("knows digits and named keys by their place too", () => {
    const event = (key: string, code: string, mods: Partial<KeyContext> & { ctrl?: boolean; shift?: boolean }) =>
      decideKey(
        { key, code, ctrlKey: mods.ctrl ?? false, metaKey: false, shiftKey: mods.shift ?? false },
        { hasDocument: true, inTextField: false },
      ).command;
    expect(event("Unidentified", "Tab", { ctrl: true, shift: true })).toBe("previous-tab");
    expect(event("à", "Digit0", { ctrl: true })).toBe("fit-width");
    expect(event("q", "KeyA", { ctrl: true })).toBe("quit");
  });

  it("acts on every key it lists, so the shortcuts dialog tells the truth", () => {
    const check = (table: typeof keyTable, context: Partial<KeyContext>) => {
      for (const row of table) {
        for (const keys of row.keys) {
          const spec = parseKeys(keys);
          const decision = decideKey(
            { key: spec.key, ctrlKey: spec.ctrl, metaKey: false, shiftKey: spec.shift, altKey: spec.alt },
            { hasDocument: true, inTextField: false, ...context },
          );
          // Alt+1 to Alt+9 name their tab.
          const command = row.command === "nth-tab" ? `tab-${spec.key}` : row.command;
          expect([keys, decision.command]).toEqual([keys, command]);
        }
      }
    };
    check(keyTable, {});
    check(presentationTable, { presenting: true });
  });

  it("reads the keys as shown", () => {
    expect(parseKeys("Ctrl++")).toEqual({ key: "+", ctrl: true, shift: false, alt: false });
    expect(parseKeys("Ctrl+Shift+Tab")).toEqual({ key: "Tab", ctrl: true, shift: true, alt: false });
    expect(parseKeys("Alt+Left")).toEqual({ key: "ArrowLeft", ctrl: false, shift: false, alt: true });
    expect(parseKeys("Page Down")).toEqual({ key: "PageDown", ctrl: false, shift: false, alt: false });
    expect(parseKeys("Space").key).toBe(" ");
  });

  it("names the key in a control's tooltip", () => {
    expect(tooltipOf("Zoom in", "zoom-in")).toBe("Zoom in (Ctrl++)");
    expect(tooltipOf("Cover", "toggle-cover")).toBe("Cover");
  });
});

describe("isTextField", () => {
  it("counts single-line boxes and text areas, not radios or buttons", () => {
    const input = (type: string) => Object.assign(document.createElement("input"), { type });
    expect(isTextField(input("text"))).toBe(true);
    expect(isTextField(input("search"))).toBe(true);
    expect(isTextField(document.createElement("textarea"))).toBe(true);
    expect(isTextField(input("radio"))).toBe(false);
    expect(isTextField(document.createElement("button"))).toBe(false);
    expect(isTextField(null)).toBe(false);
  });
});
