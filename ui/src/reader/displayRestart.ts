// Once the last document has closed, the page asks the host to start its display (the web
// process) afresh: what a reading session left there (decoded images, the script heap, code paged
// in) goes back to the system. Only while nothing is under way that the new page would lose: no
// dialog, menu, banner or open in progress, no call waiting for its answer (the host's open
// dialog), no text field in use. The window keeps its picture
// until the new page says it is drawn (`display_shown`), and the new page brings back what the
// old one stored (recent documents, preferences).

import { callsWaiting, type Invoke } from "../bridge";
import { isTextField } from "../keyboard";
import type { Reader } from "./reader";
import type { ReaderState } from "./state";

/** How long the window stays idle, with nothing open, before the display restarts. */
export const restartDelayMs = 1500;

/** Whether a new page would bring back everything this state shows. */
export function restartable(state: ReaderState): boolean {
  return (
    state.restored &&
    state.documents.length === 0 &&
    !state.opening &&
    state.openingPath === null &&
    state.error === null &&
    state.dialog === null &&
    !state.menuOpen &&
    state.presenting === null &&
    // The new page would not know the window is full screen.
    !state.fullscreen
  );
}

function busy(): boolean {
  return callsWaiting() > 0 || isTextField(document.activeElement);
}

/**
 * Asks for a restart after the last document closes and the window has stayed restartable for
 * `delayMs`; a change meanwhile waits again, an open cancels it. Returns the function that stops
 * watching.
 */
export function restartDisplayWhenEmpty(
  reader: Reader,
  invoke: Invoke,
  { delayMs = restartDelayMs, waiting = busy }: { delayMs?: number; waiting?: () => boolean } = {},
): () => void {
  let hadDocuments = reader.state.documents.length > 0;
  let timer: ReturnType<typeof setTimeout> | undefined;
  const stopWaiting = () => {
    clearTimeout(timer);
    timer = undefined;
  };
  const wait = () => {
    stopWaiting();
    timer = setTimeout(() => {
      timer = undefined;
      if (reader.state.documents.length > 0) {
        return;
      }
      if (!restartable(reader.state) || waiting()) {
        wait();
        return;
      }
      hadDocuments = false;
      invoke("restart_display", {}).catch(() => {
        // The display simply stays as it is.
      });
    }, delayMs);
  };
  const unsubscribe = reader.subscribe(() => {
    if (reader.state.documents.length > 0) {
      hadDocuments = true;
      stopWaiting();
    } else if (hadDocuments) {
      wait();
    }
  });
  return () => {
    unsubscribe();
    stopWaiting();
  };
}

/**
 * Tells the host once the page shows what it is for (the restored window, or the document being
 * opened), after that picture has been painted. Returns the function that stops watching.
 */
export function announceShown(reader: Reader, invoke: Invoke): () => void {
  let told = false;
  const tell = () => {
    const { restored, openingPath } = reader.state;
    if (told || (!restored && openingPath === null)) {
      return;
    }
    told = true;
    unsubscribe();
    // The frame callback runs before the paint; a task queued from it, after.
    requestAnimationFrame(() =>
      setTimeout(() => {
        invoke("display_shown", {}).catch(() => {
          // The host shows the window after a while anyway.
        });
      }),
    );
  };
  const unsubscribe = reader.subscribe(tell);
  tell();
  return unsubscribe;
}

/** Both of the above, for the page's lifetime. */
export function followDisplayRestart(reader: Reader, invoke: Invoke): () => void {
  const stopShown = announceShown(reader, invoke);
  const stopRestart = restartDisplayWhenEmpty(reader, invoke);
  return () => {
    stopShown();
    stopRestart();
  };
}
