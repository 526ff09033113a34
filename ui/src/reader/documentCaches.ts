import { dropAttachments } from "../annotations/attachments";
import { pageAnnotations } from "../annotations/pageAnnotations";
import { formStore } from "../forms/formStore";
import type { DocumentId } from "../types";
import { pageLinks } from "../viewer/pageLinks";
import { textLayouts } from "../viewer/textLayouts";
import { dropReadyImages } from "../viewer/tileLoader";

/** Forgets everything the page keeps about a document the back end has closed. */
export function dropDocumentCaches(id: DocumentId): void {
  textLayouts().dropDocument(id);
  pageLinks().dropDocument(id);
  formStore().drop(id);
  pageAnnotations().dropDocument(id);
  dropAttachments(id);
  dropReadyImages(id);
}
