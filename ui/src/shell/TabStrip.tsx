import { useLayoutEffect, useRef } from "preact/hooks";
import type { DocumentId } from "../types";
import { rovingTarget } from "./roving";
import { Icon } from "../chrome/Icon";

export interface Tab {
  id: DocumentId;
  label: string;
  path: string;
  /** A short note beside the label while something happens to the document ("Reloading…"). */
  hint?: string | null;
  /** The document holds filled form values not yet saved. */
  unsaved?: boolean;
}

export interface TabStripProps {
  tabs: readonly Tab[];
  activeId: DocumentId | null;
  onSelect: (id: DocumentId) => void;
  onClose: (id: DocumentId) => void;
  onNew: () => void;
  /** The label of a document still being opened, shown as a tab of its own. */
  pending?: string | null;
}

const middleButton = 1;

export function TabStrip({ tabs, activeId, onSelect, onClose, onNew, pending = null }: TabStripProps) {
  // The tabs are one stop of the Tab key, the active one; the arrow keys choose among them and
  // Delete closes the focused one (the close buttons are for the mouse, Ctrl+W for the keys).
  const strip = useRef<HTMLDivElement>(null);
  const focusActive = useRef(false);
  useLayoutEffect(() => {
    if (focusActive.current) {
      focusActive.current = false;
      strip.current?.querySelector<HTMLElement>('[role="tab"][aria-selected="true"]')?.focus();
    }
  });
  const onKeyDown = (event: KeyboardEvent) => {
    const index = tabs.findIndex((tab) => tab.id === activeId);
    if (!(event.target instanceof HTMLElement) || event.target.getAttribute("role") !== "tab" || index < 0) {
      return;
    }
    const target = event.key === "Delete" ? index : rovingTarget(event.key, index, tabs.length, "horizontal");
    if (target === null) {
      return;
    }
    event.preventDefault();
    focusActive.current = true;
    if (event.key === "Delete") {
      onClose(tabs[index]!.id);
    } else {
      onSelect(tabs[target]!.id);
    }
  };
  return (
    <div class="tabs" role="tablist" aria-label="Open documents" ref={strip} onKeyDown={onKeyDown}>
      {tabs.map((tab) => {
        const active = tab.id === activeId;
        return (
          <div
            key={tab.id}
            class={active ? "tab tab-active" : "tab"}
            role="presentation"
            title={tab.path}
            // The web view's own middle-button action (autoscroll, paste) is kept off the tabs.
            // Closing listens to both the release and auxclick, as engines differ in which they
            // deliver; a second close of the same id does nothing.
            onMouseDown={(event) => {
              if (event.button === middleButton) {
                event.preventDefault();
              }
            }}
            onMouseUp={(event) => {
              if (event.button === middleButton) {
                event.preventDefault();
                onClose(tab.id);
              }
            }}
            onAuxClick={(event) => {
              if (event.button === middleButton) {
                event.preventDefault();
                onClose(tab.id);
              }
            }}
          >
            <button
              type="button"
              class="tab-label"
              role="tab"
              aria-selected={active}
              tabIndex={active ? 0 : -1}
              onClick={() => onSelect(tab.id)}
            >
              {tab.label}
              {tab.unsaved && (
                <span class="tab-unsaved" title="Filled values not saved" aria-label="(not saved)">
                  {" •"}
                </span>
              )}
            </button>
            {tab.hint && (
              <span class="tab-hint" role="status">
                {tab.hint}
              </span>
            )}
            <button
              type="button"
              class="tab-close"
              aria-label={`Close ${tab.label}`}
              tabIndex={-1}
              onClick={() => onClose(tab.id)}
            >
              <Icon name="window-close" />
            </button>
          </div>
        );
      })}
      {pending !== null && (
        <div class="tab-pending" role="status">
          {pending}
        </div>
      )}
      <button
        type="button"
        class="tab-new"
        aria-label="Open another document"
        title="Open (Ctrl+O)"
        onClick={onNew}
      >
        <Icon name="list-add" />
      </button>
    </div>
  );
}
