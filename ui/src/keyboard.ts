// The window's keyboard shortcuts, as a pure mapping from a key event to a command. The rows are
// tried in order and the first that matches decides; `suppress` says whether the web view's own
// reaction to the key is prevented.

export type KeyCommand =
  | "open"
  | "next-tab"
  | "previous-tab"
  | "find"
  | "print"
  | "close"
  | "find-next"
  | "find-previous"
  | "escape"
  | "zoom-in"
  | "zoom-out"
  | "fit-width"
  | "next-page"
  | "previous-page"
  | "first-page"
  | "last-page"
  | "select-page-text"
  | "reload"
  | "back"
  | "forward"
  | "rotate-left"
  | "rotate-right"
  | "toggle-spreads"
  | "fullscreen"
  | "present"
  | "present-next"
  | "present-previous"
  | "present-first"
  | "present-last";

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey?: boolean;
}

export interface KeyContext {
  hasDocument: boolean;
  /** The key comes from a single-line input box or a text area. */
  inTextField: boolean;
  /** A presentation runs: its keys step through the pages, and the others do nothing. */
  presenting?: boolean;
}

export interface KeyDecision {
  command: KeyCommand | null;
  suppress: boolean;
}

const ignore: KeyDecision = { command: null, suppress: false };

const singleLineTypes = new Set(["text", "search", "number", "email", "url", "tel", "password"]);

export function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) {
    return true;
  }
  return target instanceof HTMLInputElement && singleLineTypes.has(target.type);
}

const presentationKeys: Readonly<Record<string, KeyCommand>> = {
  " ": "present-next",
  ArrowRight: "present-next",
  ArrowDown: "present-next",
  PageDown: "present-next",
  Enter: "present-next",
  ArrowLeft: "present-previous",
  ArrowUp: "present-previous",
  PageUp: "present-previous",
  Backspace: "present-previous",
  Home: "present-first",
  End: "present-last",
  Escape: "escape",
  F5: "escape",
};

function decidePresentationKey(event: KeyInput): KeyDecision {
  const command = event.ctrlKey || event.metaKey ? undefined : presentationKeys[event.key];
  // Nothing else reaches the column hidden behind the presentation, nor the window (F11 aside).
  return { command: command ?? (event.key === "F11" ? "fullscreen" : null), suppress: true };
}

export function decideKey(event: KeyInput, context: KeyContext): KeyDecision {
  if (context.presenting) {
    return decidePresentationKey(event);
  }
  const mod = event.ctrlKey || event.metaKey;
  const key = event.key;
  const letter = key.toLowerCase();
  const doc = context.hasDocument;
  // Rows that need a document act only with one; some keep the web view from reacting anyway.
  const needsDocument = (command: KeyCommand, suppressWithout: boolean): KeyDecision =>
    doc ? { command, suppress: true } : { command: null, suppress: suppressWithout };

  if (mod && letter === "o") {
    return { command: "open", suppress: true };
  }
  if (mod && key === "Tab") {
    return { command: event.shiftKey ? "previous-tab" : "next-tab", suppress: true };
  }
  if (mod && letter === "f") {
    return needsDocument("find", true);
  }
  if (mod && letter === "p") {
    return needsDocument("print", true);
  }
  if (mod && letter === "w") {
    return needsDocument("close", true);
  }
  if (key === "F3" || (mod && letter === "g")) {
    return needsDocument(event.shiftKey ? "find-previous" : "find-next", false);
  }
  if (key === "Escape") {
    return doc && !context.inTextField ? { command: "escape", suppress: false } : ignore;
  }
  if (mod && (key === "=" || key === "+")) {
    return needsDocument("zoom-in", false);
  }
  if (mod && key === "-") {
    return needsDocument("zoom-out", false);
  }
  if (mod && key === "0") {
    return needsDocument("fit-width", false);
  }
  // Select all: the current page's text, never the window's controls; a text field keeps its own.
  if (mod && letter === "a" && !context.inTextField) {
    return needsDocument("select-page-text", true);
  }
  if (mod && letter === "r") {
    return needsDocument("reload", true);
  }
  // Back and Forward in the tab's history, wherever the focus is: the web view's own history
  // never moves.
  if (event.altKey && !mod && (key === "ArrowLeft" || key === "ArrowRight")) {
    return needsDocument(key === "ArrowLeft" ? "back" : "forward", true);
  }
  if (key === "F11") {
    return { command: "fullscreen", suppress: true };
  }
  if (key === "F5") {
    return needsDocument("present", true);
  }
  if (!doc || context.inTextField) {
    return ignore;
  }
  // In a text field these move by words; they act on the view only outside one.
  if (mod && !event.shiftKey && (key === "ArrowLeft" || key === "ArrowRight")) {
    return { command: key === "ArrowLeft" ? "rotate-left" : "rotate-right", suppress: true };
  }
  if (!mod && !event.shiftKey && letter === "d") {
    return { command: "toggle-spreads", suppress: false };
  }
  if (!mod && !event.shiftKey && key === "r") {
    return { command: "reload", suppress: false };
  }
  if (!mod && (key === "n" || key === "]")) {
    return { command: "next-page", suppress: false };
  }
  if (!mod && (key === "p" || key === "[")) {
    return { command: "previous-page", suppress: false };
  }
  if (key === "Home") {
    return { command: "first-page", suppress: false };
  }
  if (key === "End") {
    return { command: "last-page", suppress: false };
  }
  return ignore;
}
