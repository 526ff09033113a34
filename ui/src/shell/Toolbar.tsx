import type { FitMode } from "../layout";
import type { Reader } from "../reader/reader";
import { activeEntry, type ReaderState } from "../reader/state";

export interface ToolbarProps {
  state: ReaderState;
  reader: Reader;
}

/** The zoom select's fourth option always shows the stored custom zoom. */
export function customZoomLabel(zoom: number): string {
  return `${Math.round(zoom * 100)}%`;
}

export function Toolbar({ state, reader }: ToolbarProps) {
  const entry = activeEntry(state);
  const commitIfEdited = () => {
    // Leaving an unchanged box must not scroll back to the top of the current page.
    if (entry && state.pageInput !== String(entry.page + 1)) {
      reader.commitPageInput();
    }
  };
  return (
    <div class="toolbar">
      <button type="button" disabled={state.opening} onClick={() => void reader.showOpenDialog()}>
        {state.opening ? "Opening…" : "Open"}
      </button>
      <button
        type="button"
        title="Page thumbnails and contents"
        disabled={!entry}
        aria-pressed={state.sidebarOpen}
        onClick={() => reader.toggleSidebar()}
      >
        Sidebar
      </button>
      <div class="spacer" />
      {entry && (
        <>
          <input
            class="page-input"
            type="text"
            aria-label="Page number"
            inputMode="numeric"
            value={state.pageInput}
            onInput={(event) => reader.setPageInput(event.currentTarget.value)}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                reader.commitPageInput();
              }
            }}
            onBlur={commitIfEdited}
          />
          <span class="page-count">of {entry.doc.page_count}</span>
          <button type="button" class="zoom-button" aria-label="Zoom out" onClick={() => reader.stepZoom(-1)}>
            −
          </button>
          <select
            aria-label="Zoom level"
            value={state.fit}
            onChange={(event) => reader.setFit(event.currentTarget.value as FitMode)}
          >
            <option value="width">Fit width</option>
            <option value="page">Fit page</option>
            <option value="actual">100%</option>
            <option value="custom">{customZoomLabel(state.zoom)}</option>
          </select>
          <button type="button" class="zoom-button" aria-label="Zoom in" onClick={() => reader.stepZoom(1)}>
            +
          </button>
          <button
            type="button"
            title="Find in document (Ctrl+F)"
            aria-pressed={state.findOpen}
            onClick={() => reader.toggleFind()}
          >
            Find
          </button>
          <button type="button" title="Print (Ctrl+P)" onClick={() => reader.openPrint()}>
            Print
          </button>
          <button
            type="button"
            title="Night mode"
            aria-pressed={state.dark}
            onClick={() => reader.toggleDark()}
          >
            {state.dark ? "Day" : "Night"}
          </button>
        </>
      )}
    </div>
  );
}
