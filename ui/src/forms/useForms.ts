// The reader's side of form filling: the fields of each open document are read once it opens,
// failures go to the banner, the window asks before it closes over values not yet saved.

import { useEffect, useLayoutEffect, useState } from "preact/hooks";
import { onHostEvent } from "../bridge";
import { plainFailure } from "../reader/messages";
import type { Reader } from "../reader/reader";
import type { DocumentEntry } from "../reader/state";
import type { DocumentId } from "../types";
import { closeWindow } from "./closing";
import { formStore, type CloseQuestion } from "./formStore";

export interface FormsView {
  /** Documents with values not yet saved. */
  unsaved: ReadonlySet<DocumentId>;
  question: CloseQuestion | null;
}

export function useForms(reader: Reader, documents: readonly DocumentEntry[]): FormsView {
  const store = formStore();
  const [view, setView] = useState<FormsView>({ unsaved: new Set(), question: null });

  useLayoutEffect(() => {
    store.reportError = (text) => reader.update({ error: plainFailure(text) });
    store.showPage = (doc, page) => {
      if (reader.state.activeId === doc) reader.jumpTo({ page });
    };
    const update = () => setView({ unsaved: new Set(store.documentsWithUnsaved()), question: store.question });
    update();
    const stop = store.subscribe(update);
    const stopClose = onHostEvent("close-requested", () => closeWindow(reader));
    return () => {
      stop();
      stopClose();
    };
  }, [reader, store]);

  useEffect(() => {
    for (const entry of documents) {
      if (!entry.locked) void store.load(entry.doc.id);
    }
  }, [documents, store]);

  // Closing the window from the desktop asks first while anything is unsaved.
  const guarded = view.unsaved.size > 0;
  useEffect(() => {
    reader.services.invoke("set_close_guard", { on: guarded }).catch(() => {
      // Without the guard the window closes as it always did.
    });
  }, [guarded, reader]);

  return view;
}
