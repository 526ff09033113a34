// What the main menu offers. Each entry runs a command of the key table, so a menu item and its
// key always do the same thing, and the menu shows the key beside the item. A feature adds its
// item with one line in its section.

import type { KeyCommand } from "../keyboard";
import { historyOf } from "../reader/navigation";
import { activeEntry, type ReaderState } from "../reader/state";

export interface MenuAction {
  command: KeyCommand;
  label: string;
  /** Usable only with an active document. */
  needsDocument?: true;
  /** For a setting that is on or off: whether it is on. */
  checked?: (state: ReaderState) => boolean;
  /** Usable only when this holds (beyond having a document). */
  enabled?: (state: ReaderState) => boolean;
}

/** The main menu's sections, top to bottom; a line separates them. */
export const menuSections: readonly (readonly MenuAction[])[] = [
  [
    { command: "open", label: "Open…" },
    { command: "save-copy", label: "Save a copy…", needsDocument: true },
    { command: "print", label: "Print…", needsDocument: true },
    { command: "properties", label: "Document properties", needsDocument: true },
  ],
  [
    { command: "rotate-left", label: "Rotate left", needsDocument: true },
    { command: "rotate-right", label: "Rotate right", needsDocument: true },
    { command: "toggle-spreads", label: "Two pages", needsDocument: true, checked: (s) => s.spreads },
    {
      command: "toggle-cover",
      label: "Cover",
      needsDocument: true,
      checked: (s) => s.cover,
      enabled: (s) => s.spreads,
    },
    { command: "present", label: "Presentation", needsDocument: true },
    { command: "fullscreen", label: "Full screen", checked: (s) => s.fullscreen },
    { command: "toggle-night", label: "Night mode", checked: (s) => s.dark },
  ],
  [
    { command: "shortcuts", label: "Keyboard shortcuts" },
    { command: "about", label: "About Pellam PDF" },
  ],
];

/**
 * Toolbar buttons that go into the menu when the window is too narrow for them, and are not
 * there anyway; listed at the menu's top while they are away.
 */
export const overflowActions: Readonly<Record<string, readonly MenuAction[]>> = {
  history: [
    { command: "back", label: "Back", needsDocument: true, enabled: (s) => historyOf(s).back.length > 0 },
    {
      command: "forward",
      label: "Forward",
      needsDocument: true,
      enabled: (s) => historyOf(s).forward.length > 0,
    },
  ],
  zoom: [
    { command: "zoom-out", label: "Zoom out", needsDocument: true },
    { command: "zoom-in", label: "Zoom in", needsDocument: true },
  ],
};

export function isEnabled(action: MenuAction, state: ReaderState): boolean {
  if (action.needsDocument && activeEntry(state) === null) {
    return false;
  }
  return action.enabled?.(state) ?? true;
}
