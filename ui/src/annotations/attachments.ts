// The attached files of the open documents, asked for once per document, and saving one of them
// to a file the user names.

import { useEffect, useState } from "preact/hooks";
import { errorText, invoke, type Invoke } from "../bridge";
import type { DocumentId } from "../types";
import type { AttachmentInfo } from "./records";

const listed = new Map<DocumentId, Promise<AttachmentInfo[]>>();

function isAttachmentList(value: unknown): value is AttachmentInfo[] {
  return (
    Array.isArray(value) &&
    value.every((a) => typeof a === "object" && a !== null && typeof (a as { name?: unknown }).name === "string")
  );
}

/** The document's attached files; none when the back end cannot list them. */
export function attachmentsOf(doc: DocumentId, call: Invoke = invoke): Promise<AttachmentInfo[]> {
  let list = listed.get(doc);
  if (!list) {
    list = call("document_attachments", { id: doc }).then(
      (value) => (isAttachmentList(value) ? value : []),
      () => [],
    );
    listed.set(doc, list);
  }
  return list;
}

/** Forgets a closed document's list. */
export function dropAttachments(doc: DocumentId): void {
  listed.delete(doc);
}

/** The document's attached files once known; null until then. */
export function useAttachments(doc: DocumentId, call: Invoke = invoke): AttachmentInfo[] | null {
  const [list, setList] = useState<{ doc: DocumentId; files: AttachmentInfo[] } | null>(null);
  useEffect(() => {
    let current = true;
    void attachmentsOf(doc, call).then((files) => {
      if (current) setList({ doc, files });
    });
    return () => {
      current = false;
    };
  }, [doc]);
  return list?.doc === doc ? list.files : null;
}

/**
 * The name the save dialog suggests: the attached file's own name without any folders (a name
 * from the file never chooses where to write), in the document's folder.
 */
export function suggestedPath(documentPath: string, name: string): string {
  const last = name.split(/[\\/]/).pop() ?? "";
  const own = /^\.*$/.test(last.trim()) ? "" : last;
  const folder = documentPath.includes("/") ? documentPath.slice(0, documentPath.lastIndexOf("/") + 1) : "";
  return folder + (own === "" ? "attachment" : own);
}

export type SaveOutcome = { saved: string } | { failed: string } | null;

/** Asks where to save attached file `index` and saves it; null when the user cancels. */
export async function saveAttachment(
  doc: DocumentId,
  documentPath: string,
  index: number,
  attachment: AttachmentInfo,
  call: Invoke = invoke,
): Promise<SaveOutcome> {
  try {
    const path = await call("choose_save_path", {
      suggested: suggestedPath(documentPath, attachment.name),
      title: "Save Attachment",
    });
    if (path === null) {
      return null;
    }
    await call("save_attachment", { id: doc, index, path });
    return { saved: path };
  } catch (reason) {
    return { failed: errorText(reason) };
  }
}
