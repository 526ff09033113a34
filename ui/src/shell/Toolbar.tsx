import { useRef } from "preact/hooks";
import { showsLabels } from "../pageLabels";
import { historyOf } from "../reader/navigation";
import type { Reader } from "../reader/reader";
import { activeEntry, type ReaderState } from "../reader/state";
import { printActive } from "../print/print";
import { focusViewer } from "./focus";
import { ViewControls } from "./ViewControls";
import { zoomChoice, zoomMenu } from "./zoomMenu";

export interface ToolbarProps {
  state: ReaderState;
  reader: Reader;
}

export function Toolbar({ state, reader }: ToolbarProps) {
  const entry = activeEntry(state);
  // Typed into since the last commit: leaving an untouched box must not scroll back to the top
  // of the current page, nor a box just committed with Enter go there twice.
  const edited = useRef(false);
  const commitIfEdited = () => {
    if (edited.current) {
      edited.current = false;
      reader.commitPageInput();
    }
  };
  const zoom = zoomMenu(state.fit, state.zoom);
  const history = historyOf(state);
  const labelled = entry !== null && showsLabels(entry.labels);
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
          <button
            type="button"
            class="history-button"
            aria-label="Back"
            title="Back (Alt+Left)"
            disabled={history.back.length === 0}
            onClick={() => reader.goInHistory("back")}
          >
            ←
          </button>
          <button
            type="button"
            class="history-button"
            aria-label="Forward"
            title="Forward (Alt+Right)"
            disabled={history.forward.length === 0}
            onClick={() => reader.goInHistory("forward")}
          >
            →
          </button>
          <input
            class="page-input"
            type="text"
            aria-label="Page number"
            inputMode={labelled ? "text" : "numeric"}
            value={state.pageInput}
            onInput={(event) => {
              edited.current = true;
              reader.setPageInput(event.currentTarget.value);
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter") {
                edited.current = false;
                reader.commitPageInput();
                focusViewer();
              } else if (event.key === "Escape") {
                event.preventDefault();
                edited.current = false;
                reader.resetPageInput();
                focusViewer();
              }
            }}
            onBlur={commitIfEdited}
          />
          <span class="page-count">
            {labelled ? `(${entry.page + 1} of ${entry.doc.page_count})` : `of ${entry.doc.page_count}`}
          </span>
          <button type="button" class="zoom-button" aria-label="Zoom out" onClick={() => reader.stepZoom(-1)}>
            −
          </button>
          <select
            aria-label="Zoom level"
            value={zoom.selected}
            onChange={(event) => {
              const choice = zoomChoice(event.currentTarget.value);
              if (typeof choice === "number") {
                reader.setZoom(choice);
              } else {
                reader.setFit(choice);
              }
            }}
          >
            {zoom.options.map((option) => (
              <option key={option.value} value={option.value}>
                {option.label}
              </option>
            ))}
          </select>
          <button type="button" class="zoom-button" aria-label="Zoom in" onClick={() => reader.stepZoom(1)}>
            +
          </button>
          <ViewControls state={state} reader={reader} />
          <button
            type="button"
            title="Find in document (Ctrl+F)"
            aria-pressed={state.findOpen}
            onClick={() => reader.toggleFind()}
          >
            Find
          </button>
          <button type="button" title="Print (Ctrl+P)" onClick={() => void printActive(reader)}>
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
