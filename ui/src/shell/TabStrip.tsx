import type { DocumentId } from "../types";

export interface Tab {
  id: DocumentId;
  label: string;
  path: string;
}

export interface TabStripProps {
  tabs: readonly Tab[];
  activeId: DocumentId | null;
  onSelect: (id: DocumentId) => void;
  onClose: (id: DocumentId) => void;
  onNew: () => void;
}

const middleButton = 1;

export function TabStrip({ tabs, activeId, onSelect, onClose, onNew }: TabStripProps) {
  return (
    <div class="tabs" role="tablist" aria-label="Open documents">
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
              onClick={() => onSelect(tab.id)}
            >
              {tab.label}
            </button>
            <button
              type="button"
              class="tab-close"
              aria-label={`Close ${tab.label}`}
              onClick={() => onClose(tab.id)}
            >
              ×
            </button>
          </div>
        );
      })}
      <button
        type="button"
        class="tab-new"
        aria-label="Open another document"
        title="Open (Ctrl+O)"
        onClick={onNew}
      >
        +
      </button>
    </div>
  );
}
