import type { Reader } from "../reader/reader";
import type { ReaderState } from "../reader/state";
import { rotateView, setFullscreen, startPresentation, toggleCover, toggleSpreads } from "../reader/views";

export interface ViewControlsProps {
  state: ReaderState;
  reader: Reader;
}

/** The toolbar's ways of viewing the active document: turning it, spreads, presenting it. */
export function ViewControls({ state, reader }: ViewControlsProps) {
  return (
    <>
      <button type="button" class="icon-button" aria-label="Rotate left" title="Rotate left (Ctrl+Left)" onClick={() => rotateView(reader, -1)}>
        ⟲
      </button>
      <button type="button" class="icon-button" aria-label="Rotate right" title="Rotate right (Ctrl+Right)" onClick={() => rotateView(reader, 1)}>
        ⟳
      </button>
      <button
        type="button"
        title="Two pages side by side (D)"
        aria-pressed={state.spreads}
        onClick={() => toggleSpreads(reader)}
      >
        Two pages
      </button>
      {state.spreads && (
        <button
          type="button"
          title="First page alone, as a book's cover"
          aria-pressed={state.cover}
          onClick={() => toggleCover(reader)}
        >
          Cover
        </button>
      )}
      <button type="button" title="Present one page at a time (F5)" onClick={() => startPresentation(reader)}>
        Present
      </button>
      <button
        type="button"
        title="Full screen (F11)"
        aria-pressed={state.fullscreen}
        onClick={() => void setFullscreen(reader, !state.fullscreen)}
      >
        Full screen
      </button>
    </>
  );
}
