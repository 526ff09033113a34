// Preferences that outlast a run: night mode, the sidebar and how find matches. (The window's size and whether it is
// maximised are kept by the host, which needs them before the page exists.)

import { findOptionsOf } from "../find/options";
import type { KeyValueStore } from "../services";
import type { ReaderState, SidebarTab } from "./state";

export const prefsKey = "pellam.prefs.v1";

export type Prefs = Pick<ReaderState, "dark" | "sidebarOpen" | "sidebarTab" | "findOptions">;

// The results tab exists only while a search has some, so a run never starts on it; a document
// without attached files shows the thumbnails in place of the attachments tab.
const sidebarTabs: readonly string[] = ["pages", "contents", "attachments"] satisfies SidebarTab[];

/** The stored preferences; each one that is missing or not what it should be is left out. */
export function loadPrefs(storage: KeyValueStore | null): Partial<Prefs> {
  try {
    const text = storage?.getItem(prefsKey);
    const value: unknown = text ? JSON.parse(text) : null;
    if (typeof value !== "object" || value === null || Array.isArray(value)) {
      return {};
    }
    const { dark, sidebarOpen, sidebarTab, findOptions } = value as Record<string, unknown>;
    return {
      ...(typeof dark === "boolean" ? { dark } : {}),
      ...(typeof sidebarOpen === "boolean" ? { sidebarOpen } : {}),
      ...(typeof sidebarTab === "string" && sidebarTabs.includes(sidebarTab)
        ? { sidebarTab: sidebarTab as SidebarTab }
        : {}),
      ...(findOptions !== undefined ? { findOptions: findOptionsOf(findOptions) } : {}),
    };
  } catch {
    return {};
  }
}

export function prefsOf({ dark, sidebarOpen, sidebarTab, findOptions }: ReaderState): Prefs {
  return { dark, sidebarOpen, sidebarTab, findOptions };
}

export function prefsDiffer(a: ReaderState, b: ReaderState): boolean {
  return (
    a.dark !== b.dark ||
    a.sidebarOpen !== b.sidebarOpen ||
    a.sidebarTab !== b.sidebarTab ||
    a.findOptions !== b.findOptions
  );
}

export function savePrefs(storage: KeyValueStore | null, prefs: Prefs): void {
  try {
    storage?.setItem(prefsKey, JSON.stringify(prefs));
  } catch {
    // Not kept: the next start uses the defaults.
  }
}
