// Documents that need a password. Such a document gets its tab at once, as a locked entry: a
// stand-in with the path and the page to start at, and an id of the page's own (negative, so it
// can never name a document of the back end). Its view asks for the password; the password is
// handed to the back end for that one open and kept nowhere else.

import { errorText } from "../bridge";
import type { Invoke } from "../bridge";
import type { DocumentId } from "../types";
import { keptRotation } from "./memory";
import { aboutDocument, openFailure } from "./messages";
import { readDocumentParts } from "./documentParts";
import { openDocument } from "./openDocument";
import type { DocumentEntry, ReaderState } from "./state";

/** The back end's answer to an open without a password of a document that needs one. */
export function needsPassword(engineText: string): boolean {
  return engineText.startsWith("password required: ");
}

function isWrongPassword(engineText: string): boolean {
  return engineText.startsWith("wrong password: ");
}

let lastLockedId = 0;

/** The tab of a document that waits for its password; `page` is kept until it opens. */
export function lockedEntry(path: string, page: number): DocumentEntry {
  lastLockedId -= 1;
  return {
    doc: { id: lastLockedId, path, title: null, page_count: 0, pages: [] },
    outline: [],
    page: Math.max(0, page),
    locked: true,
  };
}

/** What the reader lends to an unlock. */
export interface PasswordHost {
  readonly state: ReaderState;
  update(patch: Partial<ReaderState>): void;
}

/**
 * "opened": the document took the tab's place; "wrong": the password does not open it; "failed":
 * it cannot be opened at all (the banner says why); "closed": the tab went away meanwhile.
 */
export type UnlockOutcome = "opened" | "wrong" | "failed" | "closed";

/** Opens the locked document `id` with `password`, in its tab's place. */
export async function unlockDocument(
  host: PasswordHost,
  invoke: Invoke,
  id: DocumentId,
  password: string,
): Promise<UnlockOutcome> {
  const locked = host.state.documents.find((entry) => entry.doc.id === id && entry.locked);
  if (!locked) {
    return "closed";
  }
  const { path } = locked.doc;
  let doc;
  try {
    doc = await openDocument(invoke, path, password);
  } catch (reason) {
    const text = errorText(reason);
    if (isWrongPassword(text) || needsPassword(text)) {
      return "wrong";
    }
    host.update({ error: aboutDocument(openFailure(path, text), path) });
    return "failed";
  }
  const { outline, labels } = await readDocumentParts(invoke, doc.id, doc.page_count);
  // The tab may have been closed, or others opened or moved, while the back end worked.
  const { documents, activeId } = host.state;
  const position = documents.findIndex((entry) => entry.doc.id === id);
  if (position < 0) {
    invoke("close_document", { id: doc.id }).catch(() => {
      // Nobody holds the document; a failed close leaves nothing to undo.
    });
    return "closed";
  }
  const page = Math.max(0, Math.min(documents[position]!.page, doc.page_count - 1));
  const opened: DocumentEntry = { doc, outline, labels, page, ...keptRotation(documents[position]) };
  host.update({
    documents: documents.map((entry, i) => (i === position ? opened : entry)),
    ...(activeId === id ? { activeId: doc.id, scrollTo: { page } } : {}),
  });
  return "opened";
}
