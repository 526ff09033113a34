// The stored session: which documents were open, at which page, and which one was active.

import type { KeyValueStore } from "../services";
import type { DocumentId } from "../types";
import type { DocumentEntry } from "./state";

export const sessionKey = "pellam.session.v1";

export interface SessionTab {
  path: string;
  page: number;
}

export interface SessionRecord {
  tabs: SessionTab[];
  /** Position in `tabs` of the active document, -1 for none. */
  active: number;
}

function emptySession(): SessionRecord {
  return { tabs: [], active: -1 };
}

function readTab(value: unknown): SessionTab | null {
  if (typeof value !== "object" || value === null) {
    return null;
  }
  const { path, page } = value as Record<string, unknown>;
  if (typeof path !== "string") {
    return null;
  }
  return { path, page: Number.isInteger(page) ? (page as number) : 0 };
}

/** Reads the stored record; anything unreadable or of the wrong shape counts as empty. */
export function loadSession(storage: KeyValueStore | null): SessionRecord {
  try {
    const text = storage?.getItem(sessionKey);
    if (!text) {
      return emptySession();
    }
    const value: unknown = JSON.parse(text);
    if (typeof value !== "object" || value === null) {
      return emptySession();
    }
    const { tabs, active } = value as Record<string, unknown>;
    if (!Array.isArray(tabs)) {
      return emptySession();
    }
    return {
      tabs: tabs.map(readTab).filter((tab): tab is SessionTab => tab !== null),
      active: typeof active === "number" ? active : -1,
    };
  } catch {
    return emptySession();
  }
}

/** Writes the record; a storage that is full or unavailable is ignored. */
export function saveSession(storage: KeyValueStore | null, record: SessionRecord): void {
  const text = JSON.stringify({
    tabs: record.tabs.map(({ path, page }) => ({ path, page })),
    active: record.active,
  });
  try {
    storage?.setItem(sessionKey, text);
  } catch {
    // Nothing to report: the reader works on without a stored session.
  }
}

export function sessionRecord(documents: DocumentEntry[], activeId: DocumentId | null): SessionRecord {
  return {
    tabs: documents.map((entry) => ({ path: entry.doc.path, page: entry.page })),
    active: documents.findIndex((entry) => entry.doc.id === activeId),
  };
}
