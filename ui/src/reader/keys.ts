import { closeTab } from "../forms/closing";
import { saveCopy } from "../forms/saveCopy";
import type { KeyCommand } from "../keyboard";
import { openMenuByKey } from "../menu/menuKey";
import { printActive } from "../print/print";
import { selectPageText } from "../selection/readingText";
import { focusPageBox } from "../shell/focus";
import { quit, setMenuOpen, showDialog } from "./chrome";
import type { Reader } from "./reader";
import { activeEntry, activeTab } from "./state";
import {
  endPresentation,
  rotateView,
  setFullscreen,
  startPresentation,
  stepPresentation,
  toggleCover,
  toggleSpreads,
} from "./views";

/** Carries out a keyboard command on the reader's current state. */
export function runKeyCommand(reader: Reader, command: KeyCommand): void {
  const state = reader.state;
  const entry = activeEntry(state);
  switch (command) {
    case "open":
      void reader.showOpenDialog();
      return;
    case "next-tab":
    case "previous-tab":
      reader.cycleTab(command === "next-tab" ? 1 : -1);
      return;
    case "find":
      reader.openFind();
      return;
    case "tab-1":
    case "tab-2":
    case "tab-3":
    case "tab-4":
    case "tab-5":
    case "tab-6":
    case "tab-7":
    case "tab-8":
    case "tab-9": {
      const tab = state.documents[Number(command.slice("tab-".length)) - 1];
      if (tab) reader.activateDocument(tab.doc.id);
      return;
    }
    case "print":
      void printActive(reader);
      return;
    case "save-copy":
      if (entry) void saveCopy(reader, entry.doc.id);
      return;
    case "find-next":
    case "find-previous":
      if (state.findOpen) {
        reader.stepResult(command === "find-next" ? 1 : -1);
      } else {
        reader.openFind();
      }
      return;
    case "escape":
      // The innermost thing open ends first: the presentation, the find bar, then full screen.
      if (state.presenting !== null) {
        endPresentation(reader);
      } else if (state.findOpen) {
        reader.closeFind();
      } else if (state.fullscreen) {
        void setFullscreen(reader, false);
      }
      return;
    case "fullscreen":
      void setFullscreen(reader, !state.fullscreen);
      return;
    case "main-menu":
      setMenuOpen(reader, !state.menuOpen);
      return;
    case "shortcuts":
    case "about":
    case "properties":
      showDialog(reader, command);
      return;
    case "quit":
      void quit(reader);
      return;
    case "toggle-night":
      reader.toggleDark();
      return;
    case "present-next":
    case "present-previous":
    case "present-first":
    case "present-last":
      stepPresentation(reader, command.slice("present-".length) as "next" | "previous" | "first" | "last");
      return;
    case "zoom-in":
    case "zoom-out":
      reader.stepZoom(command === "zoom-in" ? 1 : -1);
      return;
    case "fit-width":
      reader.setFit("width");
      return;
    case "close": {
      // Also the tab of a document that waits for its password.
      const tab = activeTab(state);
      if (tab) closeTab(reader, tab.doc.id);
      return;
    }
  }
  if (!entry) {
    return;
  }
  const last = entry.doc.page_count - 1;
  switch (command) {
    case "next-page":
      if (last >= 0) reader.goToPage(Math.min(last, entry.page + 1));
      return;
    case "previous-page":
      if (last >= 0) reader.goToPage(Math.max(0, entry.page - 1));
      return;
    case "first-page":
      if (last >= 0) reader.goToPage(0);
      return;
    case "last-page":
      // The foot of the last page at the foot of the view: the end of the column.
      if (last >= 0) reader.goToPage(last, { at: 1, viewAt: 1 });
      return;
    case "select-page-text":
      selectPageText(entry.page);
      return;
    case "reload":
      reader.reloads.reloadActive();
      return;
    case "back":
    case "forward":
      reader.goInHistory(command);
      return;
    case "rotate-left":
    case "rotate-right":
      rotateView(reader, command === "rotate-left" ? -1 : 1);
      return;
    case "toggle-spreads":
      toggleSpreads(reader);
      return;
    case "toggle-cover":
      toggleCover(reader);
      return;
    case "toggle-sidebar":
      reader.toggleSidebar();
      return;
    case "focus-page-box":
      focusPageBox();
      return;
    case "present":
      startPresentation(reader);
      return;
    case "context-menu":
      openMenuByKey();
      return;
  }
}
