// The reader's own items of the context menu: the link under the pointer, the selection, Back and
// Forward, and the view's turn.

import { pageName } from "../pageLabels";
import { historyOf } from "../reader/navigation";
import type { Reader } from "../reader/reader";
import { activeEntry } from "../reader/state";
import { rotateView } from "../reader/views";
import type { LinkTarget } from "../types";
import { selectPageText } from "../selection/readingText";
import { MenuSources, selectionLabel, type MenuItem, type MenuSource } from "./menuEntries";

/** Puts `text` on the clipboard; run from a click, as the web view allows. */
export function copyText(text: string): void {
  const onCopy = (event: ClipboardEvent) => {
    event.clipboardData?.setData("text/plain", text);
    event.preventDefault();
    event.stopImmediatePropagation();
  };
  document.addEventListener("copy", onCopy, { capture: true });
  try {
    document.execCommand("copy");
  } finally {
    document.removeEventListener("copy", onCopy, { capture: true });
  }
}

const linkItems: MenuSource<Reader> = ({ link }, reader) => {
  if (link?.kind === "uri") {
    return [{ label: "Copy link address", run: () => copyText(link.uri) }];
  }
  if (link?.kind === "page") {
    const labels = activeEntry(reader.state)?.labels;
    return [{ label: `Go to page ${pageName(link.page, labels)}`, run: () => reader.followLink(link) }];
  }
  return [];
};

const selectionItems: MenuSource<Reader> = ({ selection }, reader) => {
  const items: MenuItem[] = [];
  if (selection !== "") {
    items.push({ label: "Copy", run: () => document.execCommand("copy") });
  }
  items.push({
    label: "Select all",
    run: () => {
      const entry = activeEntry(reader.state);
      if (entry) selectPageText(entry.page);
    },
  });
  if (selection !== "") {
    items.push({
      label: `Find "${selectionLabel(selection)}"`,
      run: () => {
        reader.openFind();
        reader.setQuery(selection);
      },
    });
  }
  return items;
};

const historyItems: MenuSource<Reader> = (_facts, reader) => {
  const history = historyOf(reader.state);
  return [
    { label: "Back", run: () => reader.goInHistory("back"), disabled: history.back.length === 0 },
    { label: "Forward", run: () => reader.goInHistory("forward"), disabled: history.forward.length === 0 },
  ];
};

const turnItems: MenuSource<Reader> = (_facts, reader) => [
  { label: "Rotate left", run: () => rotateView(reader, -1) },
  { label: "Rotate right", run: () => rotateView(reader, 1) },
];

/**
 * The sources of the menu over a page. A feature adds its own with `add` (a form field's edit
 * menu first, a properties item last).
 */
export const readerMenu = new MenuSources<Reader>([linkItems, selectionItems, historyItems, turnItems]);

/** The link a link-layer element stands for, from the marks the link layer gives it. */
export function linkOf(element: Element | null): LinkTarget | null {
  const link = element?.closest<HTMLElement>("[data-link-kind]");
  if (!link) {
    return null;
  }
  const { linkKind, linkPage, linkUri } = link.dataset;
  if (linkKind === "page" && linkPage !== undefined) {
    return { kind: "page", page: Number(linkPage), at: link.dataset.linkAt ? Number(link.dataset.linkAt) : null };
  }
  return linkKind === "uri" && linkUri !== undefined ? { kind: "uri", uri: linkUri } : null;
}
