import { useEffect, useState } from "preact/hooks";
import { samePath } from "../paths";
import type { BannerMessage } from "../reader/messages";
import { activeTab, type ReaderState } from "../reader/state";

/**
 * The banner the active tab shows: a failure about a document on that document's tab only, any
 * other on every tab until it is dismissed or the next open replaces it.
 */
export function bannerOf(state: ReaderState): BannerMessage | null {
  const { error } = state;
  if (error === null || error.about === undefined) {
    return error;
  }
  const tab = activeTab(state);
  return tab && samePath(tab.doc.path, error.about) ? error : null;
}

export interface ErrorBannerProps {
  state: ReaderState;
  onDismiss: () => void;
}

/**
 * The error banner of the active tab. In full screen and in the presentation it stays out of the
 * way: a small indicator takes its place and brings it back when clicked.
 */
export function ErrorBanner({ state, onDismiss }: ErrorBannerProps) {
  const message = bannerOf(state);
  const tucked = state.fullscreen || state.presenting !== null;
  const [asked, setAsked] = useState(false);
  useEffect(() => setAsked(false), [message, tucked]);
  if (message === null) {
    return null;
  }
  if (tucked && !asked) {
    return (
      <button
        type="button"
        class="error-indicator"
        title={message.text}
        aria-label={`Show the error: ${message.text}`}
        onClick={() => setAsked(true)}
      >
        !
      </button>
    );
  }
  return <Banner message={message} onDismiss={onDismiss} overlay={tucked} />;
}

/** The sentence, a "Dismiss" button, and the exact text collapsed behind "Details". */
function Banner({ message, onDismiss, overlay }: { message: BannerMessage; onDismiss: () => void; overlay: boolean }) {
  return (
    <div
      class={overlay ? "error error-overlay" : "error"}
      role="alert"
      onKeyDown={(event) => {
        if (event.key === "Escape") {
          // The banner goes, and nothing behind it (find bar, full screen) closes with it.
          event.preventDefault();
          event.stopPropagation();
          onDismiss();
        }
      }}
    >
      <div class="error-body">
        <p class="error-text">{message.text}</p>
        {message.detail !== null && (
          <details class="error-details">
            <summary>Details</summary>
            <p class="error-detail">{message.detail}</p>
          </details>
        )}
      </div>
      <button type="button" class="error-dismiss" onClick={onDismiss}>
        Dismiss
      </button>
    </div>
  );
}
