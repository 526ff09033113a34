// Closing documents that hold filled values not yet saved: the user is asked first, and saving a
// copy of each comes before it closes.

import { errorText } from "../bridge";
import { plainFailure } from "../reader/messages";
import type { Reader } from "../reader/reader";
import { formStore } from "./formStore";
import { saveCopy } from "./saveCopy";
import type { DocumentId } from "../types";

/** Closes a tab, asking first when it holds values not yet saved. */
export function closeTab(reader: Reader, doc: DocumentId): void {
  const store = formStore();
  if (store.hasUnsaved(doc)) {
    store.ask({ docs: [doc], window: false });
  } else {
    reader.closeDocument(doc);
  }
}

/** The window is to close: at once, or after asking when values are not saved. */
export function closeWindow(reader: Reader): void {
  const docs = formStore().documentsWithUnsaved();
  if (docs.length > 0) {
    formStore().ask({ docs, window: true });
  } else {
    void reallyCloseWindow(reader);
  }
}

async function reallyCloseWindow(reader: Reader): Promise<void> {
  try {
    await reader.services.invoke("close_window", {});
  } catch (reason) {
    reader.update({ error: plainFailure(errorText(reason)) });
  }
}

export type CloseAnswer = "save" | "discard" | "cancel";

/** Carries out the user's answer to the question asked. */
export async function answerClose(reader: Reader, answer: CloseAnswer): Promise<void> {
  const store = formStore();
  const question = store.question;
  store.ask(null);
  if (!question || answer === "cancel") {
    return;
  }
  if (answer === "save") {
    for (const doc of question.docs) {
      if (!(await saveCopy(reader, doc))) {
        return; // Cancelled or failed: the document stays open with its values.
      }
    }
  }
  if (question.window) {
    void reallyCloseWindow(reader);
  } else {
    for (const doc of question.docs) {
      reader.closeDocument(doc);
    }
  }
}
