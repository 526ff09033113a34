// "Save a copy…": the document with its filled values, written to a new file the user names.

import { errorText } from "../bridge";
import { plainFailure } from "../reader/messages";
import type { Reader } from "../reader/reader";
import type { DocumentId } from "../types";
import { formStore } from "./formStore";

/** The name offered for a filled copy of `path`: beside it, "name (filled).pdf". */
export function suggestedCopyPath(path: string): string {
  return `${path.replace(/\.pdf$/i, "")} (filled).pdf`;
}

/**
 * Asks where, then writes the copy; resolves whether it was written. A value still being typed is
 * taken first. Failures show in the banner.
 */
export async function saveCopy(reader: Reader, doc: DocumentId): Promise<boolean> {
  const entry = reader.state.documents.find((e) => e.doc.id === doc);
  if (!entry || entry.locked) {
    return false;
  }
  const store = formStore();
  const active = document.activeElement;
  if (active instanceof HTMLElement && active.closest(".form-layer")) {
    active.blur();
  }
  await store.settled();
  try {
    const path = await reader.services.invoke("choose_save_path", { suggested: suggestedCopyPath(entry.doc.path) });
    if (path === null) {
      return false;
    }
    await reader.services.invoke("save_copy", { id: doc, path });
  } catch (reason) {
    reader.update({ error: plainFailure(errorText(reason)) });
    return false;
  }
  store.markSaved(doc);
  return true;
}
