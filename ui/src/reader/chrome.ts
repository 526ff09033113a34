// The window's own operations around the documents: its main menu, its dialogs, quitting.
// Operations on the reader's state, like the ways of viewing in views.ts.

import { errorText } from "../bridge";
import { plainFailure } from "./messages";
import type { Reader } from "./reader";
import type { ChromeDialog } from "./state";

export function setMenuOpen(reader: Reader, menuOpen: boolean): void {
  if (reader.state.menuOpen !== menuOpen) {
    reader.update({ menuOpen });
  }
}

/** Shows one of the window's dialogs (closing the menu that may have led to it), or none. */
export function showDialog(reader: Reader, dialog: ChromeDialog | null): void {
  reader.update({ dialog, menuOpen: false });
}

/** Ends the program; what the user had open is in the saved session already. */
export async function quit(reader: Reader): Promise<void> {
  try {
    await reader.services.invoke("quit", {});
  } catch (reason) {
    reader.update({ error: plainFailure(errorText(reason)) });
  }
}

/** Windows narrower than this show the sidebar over the pages (the style sheet says the same). */
export const narrowWindow = "(max-width: 799px)";

/** In a narrow window the sidebar lies over the pages like a drawer: touching the pages closes it. */
export function closeOverlaySidebar(reader: Reader): void {
  if (reader.state.sidebarOpen && typeof matchMedia === "function" && matchMedia(narrowWindow).matches) {
    reader.toggleSidebar();
  }
}
