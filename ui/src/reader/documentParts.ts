// What the reader asks for besides an opened document's pages: its outline and its page labels.
// A document whose outline or labels cannot be read opens all the same, without them.

import type { Invoke } from "../bridge";
import type { DocumentId, OutlineNode, PageLabels } from "../types";

export interface DocumentParts {
  /** Empty when the outline could not be read. */
  outline: OutlineNode[];
  labels: PageLabels;
}

function isLabels(value: unknown, count: number): value is PageLabels {
  return (
    value === null ||
    (Array.isArray(value) && value.length === count && value.every((l) => l === null || typeof l === "string"))
  );
}

export async function readDocumentParts(invoke: Invoke, id: DocumentId, pageCount: number): Promise<DocumentParts> {
  const [outline, labels] = await Promise.all([
    invoke("document_outline", { id }).catch(() => []),
    invoke("page_labels", { id }).catch(() => null),
  ]);
  return { outline: Array.isArray(outline) ? outline : [], labels: isLabels(labels, pageCount) ? labels : null };
}
