// The window's keyboard shortcuts: one table of rows, each naming its keys as the user sees them
// ("Ctrl+O"), the command they run and when they act. The key-down listener decides from the
// table, and the shortcuts dialog lists it, so the two can never tell different stories.
//
// The rows are tried in order and the first that matches decides; `suppress` says whether the
// web view's own reaction to the key is prevented.

export type KeyCommand =
  | "open"
  | "next-tab"
  | "previous-tab"
  | "find"
  | "print"
  | "save-copy"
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
  | "toggle-cover"
  | "toggle-sidebar"
  | "toggle-night"
  | "focus-page-box"
  | "main-menu"
  | "shortcuts"
  | "about"
  | "quit"
  | "fullscreen"
  | "present"
  | "present-next"
  | "present-previous"
  | "present-first"
  | "present-last"
  | "properties"
  | "context-menu"
  /** Alt+1 to Alt+9 in the table; the decision names the tab (`NthTab`). */
  | "nth-tab"
  | NthTab;

export type TabDigit = 1 | 2 | 3 | 4 | 5 | 6 | 7 | 8 | 9;
/** The n-th tab, as Alt+1 to Alt+9 ask for it. */
export type NthTab = `tab-${TabDigit}`;

export interface KeyInput {
  key: string;
  ctrlKey: boolean;
  metaKey: boolean;
  shiftKey: boolean;
  altKey?: boolean;
  /** The key's place on the keyboard ("Digit1", "Tab"), whatever character it gives. */
  code?: string;
}

export interface KeyContext {
  hasDocument: boolean;
  /** The key comes from a single-line input box or a text area. */
  inTextField: boolean;
  /** A presentation runs: its keys step through the pages, and the others do nothing. */
  presenting?: boolean;
  /** A dialog of the window is open: it handles its own keys, and the window's rest. */
  dialogOpen?: boolean;
}

export interface KeyDecision {
  command: KeyCommand | null;
  suppress: boolean;
}

export type KeyGroup = "Documents" | "Moving around" | "Find" | "View" | "Presentation" | "Application";

export interface KeyRow {
  command: KeyCommand;
  /**
   * The keys as shown to the user, and as matched: "Ctrl" stands for Ctrl or Command, "Shift"
   * and "Alt" must be held when named. A modifier that is not named must not be held, except
   * that Shift is not looked at for a single character (it is in the character already, and
   * Ctrl letters compare in lower case) nor Alt for a key without Alt in any row.
   */
  keys: readonly string[];
  /** What the keys do, for the shortcuts dialog. */
  does: string;
  /** The keys as the shortcuts dialog shows them, when a run of them reads better as one. */
  shownKeys?: readonly string[];
  group: KeyGroup;
  /** Acts only with an active document. */
  needsDocument?: true;
  /** Without a document the web view's own reaction is still prevented. */
  suppressWithoutDocument?: true;
  /** A text field keeps the key for itself. */
  notInTextField?: true;
  /** When the row acts, the web view still reacts too. */
  keepDefault?: true;
  /** Modifiers that the keys do not name are not looked at. */
  anyModifiers?: true;
}

const ignore: KeyDecision = { command: null, suppress: false };

const singleLineTypes = new Set(["text", "search", "number", "email", "url", "tel", "password"]);

export function isTextField(target: EventTarget | null): boolean {
  if (target instanceof HTMLTextAreaElement) {
    return true;
  }
  return target instanceof HTMLInputElement && singleLineTypes.has(target.type);
}

/** The window's keys, in the order they are tried. */
export const keyTable: readonly KeyRow[] = [
  { command: "open", keys: ["Ctrl+O"], does: "Open a document", group: "Documents" },
  { command: "previous-tab", keys: ["Ctrl+Shift+Tab", "Ctrl+Page Up"], does: "Previous tab", group: "Documents" },
  { command: "next-tab", keys: ["Ctrl+Tab", "Ctrl+Page Down"], does: "Next tab", group: "Documents" },
  {
    command: "nth-tab",
    keys: ["Alt+1", "Alt+2", "Alt+3", "Alt+4", "Alt+5", "Alt+6", "Alt+7", "Alt+8", "Alt+9"],
    shownKeys: ["Alt+1…9"],
    does: "First to ninth tab",
    group: "Documents",
  },
  {
    command: "find",
    keys: ["Ctrl+F"],
    does: "Find in the document",
    group: "Find",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "print",
    keys: ["Ctrl+P"],
    does: "Print",
    group: "Documents",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "save-copy",
    keys: ["Ctrl+Shift+S"],
    does: "Save a copy with the filled form values",
    group: "Documents",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "close",
    keys: ["Ctrl+W"],
    does: "Close the document",
    group: "Documents",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "find-previous",
    keys: ["Shift+F3", "Ctrl+Shift+G"],
    does: "Previous result",
    group: "Find",
    needsDocument: true,
    anyModifiers: true,
  },
  {
    command: "find-next",
    keys: ["F3", "Ctrl+G"],
    does: "Next result",
    group: "Find",
    needsDocument: true,
    anyModifiers: true,
  },
  {
    command: "escape",
    keys: ["Escape"],
    does: "Close the find bar, leave full screen",
    group: "Find",
    needsDocument: true,
    notInTextField: true,
    keepDefault: true,
    anyModifiers: true,
  },
  { command: "zoom-in", keys: ["Ctrl++", "Ctrl+="], does: "Zoom in", group: "View", needsDocument: true },
  { command: "zoom-out", keys: ["Ctrl+-"], does: "Zoom out", group: "View", needsDocument: true },
  { command: "fit-width", keys: ["Ctrl+0"], does: "Fit width", group: "View", needsDocument: true },
  {
    command: "select-page-text",
    keys: ["Ctrl+A"],
    does: "Select the page's text",
    group: "Moving around",
    needsDocument: true,
    suppressWithoutDocument: true,
    notInTextField: true,
  },
  {
    command: "reload",
    keys: ["Ctrl+R"],
    does: "Reload the document",
    group: "Documents",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "focus-page-box",
    keys: ["Ctrl+L"],
    does: "Go to a page (the page box)",
    group: "Moving around",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "back",
    keys: ["Alt+Left"],
    does: "Back",
    group: "Moving around",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "forward",
    keys: ["Alt+Right"],
    does: "Forward",
    group: "Moving around",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  { command: "fullscreen", keys: ["F11"], does: "Full screen", group: "View", anyModifiers: true },
  {
    command: "present",
    keys: ["F5"],
    does: "Presentation",
    group: "Presentation",
    needsDocument: true,
    suppressWithoutDocument: true,
    anyModifiers: true,
  },
  {
    command: "toggle-sidebar",
    keys: ["F9"],
    does: "Show or hide the sidebar",
    group: "View",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  {
    command: "properties",
    keys: ["Alt+Enter"],
    does: "Document properties",
    group: "Documents",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  { command: "main-menu", keys: ["F10"], does: "Open the main menu", group: "Application" },
  {
    command: "context-menu",
    keys: ["Menu", "Shift+F10"],
    does: "Open the context menu",
    group: "View",
    needsDocument: true,
    suppressWithoutDocument: true,
  },
  { command: "shortcuts", keys: ["Ctrl+?"], does: "Keyboard shortcuts", group: "Application" },
  { command: "quit", keys: ["Ctrl+Q"], does: "Quit", group: "Application" },
  // The rows below act on the view, and only outside a text field, where the same keys move
  // by words or type letters.
  {
    command: "rotate-left",
    keys: ["Ctrl+Left"],
    does: "Rotate left",
    group: "View",
    needsDocument: true,
    notInTextField: true,
  },
  {
    command: "rotate-right",
    keys: ["Ctrl+Right"],
    does: "Rotate right",
    group: "View",
    needsDocument: true,
    notInTextField: true,
  },
  {
    command: "toggle-spreads",
    keys: ["d"],
    does: "Two pages side by side",
    group: "View",
    needsDocument: true,
    notInTextField: true,
    keepDefault: true,
  },
  {
    command: "reload",
    keys: ["r"],
    does: "Reload the document",
    group: "Documents",
    needsDocument: true,
    notInTextField: true,
    keepDefault: true,
  },
  pageRow("next-page", ["n", "]"], "Next page", { keepDefault: true }),
  pageRow("previous-page", ["p", "["], "Previous page", { keepDefault: true }),
  // The column goes to either end at once: the web view's own Home and End would then glide on
  // from there over a few frames.
  pageRow("first-page", ["Home"], "First page", { anyModifiers: true }),
  pageRow("last-page", ["End"], "Last page", { anyModifiers: true }),
];

/** A key that turns pages: a letter or a plain key, which a text field keeps for itself. */
function pageRow(
  command: KeyCommand,
  keys: string[],
  does: string,
  more: Pick<KeyRow, "keepDefault" | "anyModifiers">,
): KeyRow {
  return { command, keys, does, group: "Moving around", needsDocument: true, notInTextField: true, ...more };
}

/** The keys of a running presentation; nothing else reaches the column behind it. */
export const presentationTable: readonly KeyRow[] = (
  [
    ["present-next", ["Space", "Right", "Down", "Page Down", "Enter"], "Next page"],
    ["present-previous", ["Left", "Up", "Page Up", "Backspace"], "Previous page"],
    ["present-first", ["Home"], "First page"],
    ["present-last", ["End"], "Last page"],
    ["escape", ["Escape", "F5"], "End the presentation"],
  ] as const
).map(([command, keys, does]) => ({ command, keys, does, group: "Presentation" }));

// ---- matching ----

/** Names shown for keys whose event name reads less well, and back. */
const shownNames: Readonly<Record<string, string>> = {
  Space: " ",
  Left: "ArrowLeft",
  Right: "ArrowRight",
  Up: "ArrowUp",
  Down: "ArrowDown",
  "Page Up": "PageUp",
  "Page Down": "PageDown",
  Menu: "ContextMenu",
};

interface KeySpec {
  key: string;
  ctrl: boolean;
  shift: boolean;
  alt: boolean;
}

export function parseKeys(text: string): KeySpec {
  // "Ctrl++" names the plus key; every other "+" separates.
  const plusKey = text.endsWith("++");
  const parts = (plusKey ? text.slice(0, -2) : text).split("+").filter((part) => part !== "");
  const name = plusKey ? "+" : (parts.pop() ?? "");
  return {
    key: shownNames[name] ?? name,
    ctrl: parts.includes("Ctrl"),
    shift: parts.includes("Shift"),
    alt: parts.includes("Alt"),
  };
}

const specs = new Map<string, KeySpec>();

function specOf(text: string): KeySpec {
  let spec = specs.get(text);
  if (!spec) {
    spec = parseKeys(text);
    specs.set(text, spec);
  }
  return spec;
}

/**
 * Where on the keyboard a key is, for keys that are known by their place too: digits (a layout
 * may need Shift for them, or give another character with Alt) and named keys (the web view
 * names no Tab key while Shift is held, only its place).
 */
function placeOf(key: string): string | null {
  if (/^[0-9]$/.test(key)) return `Digit${key}`;
  return key.length > 1 ? key : null;
}

function matches(text: string, event: KeyInput, anyModifiers: boolean): boolean {
  const spec = specOf(text);
  const mod = event.ctrlKey || event.metaKey;
  const single = spec.key.length === 1;
  // With Ctrl a letter compares in lower case, so Shift does not change it.
  const folded = single && spec.ctrl;
  const sameKey = (folded ? event.key.toLowerCase() : event.key) === (folded ? spec.key.toLowerCase() : spec.key);
  if (!sameKey && (event.code === undefined || event.code !== placeOf(spec.key))) {
    return false;
  }
  if (spec.ctrl && !mod) return false;
  if (spec.shift && !event.shiftKey) return false;
  if (spec.alt && !event.altKey) return false;
  if (anyModifiers) return true;
  if (!spec.ctrl && mod) return false;
  if (!spec.shift && !single && event.shiftKey) return false;
  if (!spec.alt && event.altKey && altKeys.has(spec.key)) return false;
  return true;
}

// Alt is looked at only for keys that some row names with Alt.
const altKeys = new Set(
  keyTable.flatMap((row) => row.keys.map(specOf).filter((spec) => spec.alt).map((spec) => spec.key)),
);

function rowFor(table: readonly KeyRow[], event: KeyInput): KeyRow | undefined {
  return table.find((row) => row.keys.some((keys) => matches(keys, event, row.anyModifiers === true)));
}

function decidePresentationKey(event: KeyInput): KeyDecision {
  const row = rowFor(presentationTable, event);
  // Nothing else reaches the column hidden behind the presentation, nor the window (F11 aside).
  const command = row?.command ?? (event.key === "F11" ? "fullscreen" : null);
  return { command, suppress: true };
}

/** The tab Alt+1 to Alt+9 names, by the digit's place when the layout gives another character. */
function nthTab(event: KeyInput): NthTab {
  const digit = /^Digit([1-9])$/.exec(event.code ?? "")?.[1] ?? event.key;
  return `tab-${digit}` as NthTab;
}

export function decideKey(event: KeyInput, context: KeyContext): KeyDecision {
  if (context.dialogOpen) {
    return ignore;
  }
  if (context.presenting) {
    return decidePresentationKey(event);
  }
  const row = rowFor(keyTable, event);
  if (!row || (row.notInTextField && context.inTextField)) {
    return ignore;
  }
  if (row.needsDocument && !context.hasDocument) {
    return { command: null, suppress: row.suppressWithoutDocument === true };
  }
  const command = row.command === "nth-tab" ? nthTab(event) : row.command;
  return { command, suppress: row.keepDefault !== true };
}

// ---- for the chrome ----

/** The first keys of a command, as shown ("Ctrl+O"), or null when no key runs it. */
export function shortcutOf(command: KeyCommand): string | null {
  return keyTable.find((row) => row.command === command)?.keys[0] ?? null;
}

/** A control's tooltip: what it does, and its key when it has one ("Zoom in (Ctrl++)"). */
export function tooltipOf(label: string, command: KeyCommand): string {
  const keys = shortcutOf(command);
  return keys === null ? label : `${label} (${keys})`;
}

export interface KeyGroupList {
  group: KeyGroup;
  rows: readonly KeyRow[];
}

const groupOrder: readonly KeyGroup[] = ["Documents", "Moving around", "Find", "View", "Presentation", "Application"];

/**
 * Every row of the window's and the presentation's tables, grouped for the shortcuts dialog; rows
 * of one command (Ctrl+R and r) are shown as one.
 */
export function keyGroups(): KeyGroupList[] {
  const rows: KeyRow[] = [];
  for (const row of [...keyTable, ...presentationTable]) {
    const same = rows.findIndex((shown) => shown.command === row.command && shown.group === row.group);
    if (same < 0) {
      rows.push(row);
    } else {
      rows[same] = { ...rows[same]!, keys: [...rows[same]!.keys, ...row.keys] };
    }
  }
  return groupOrder
    .map((group) => ({ group, rows: rows.filter((row) => row.group === group) }))
    .filter((list) => list.rows.length > 0);
}
