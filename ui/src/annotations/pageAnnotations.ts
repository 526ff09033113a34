// The annotations of the pages in the column, for their annotation layers (see pageAnswers).

import { invoke } from "../bridge";
import type { DocumentId } from "../types";
import { PageAnswers, pagesKept } from "../viewer/pageAnswers";
import { isAnnotationList, type Annotation } from "./records";

export type FetchAnnotations = (doc: DocumentId, page: number) => Promise<Annotation[]>;

export class PageAnnotations extends PageAnswers<Annotation[]> {
  constructor(fetchAnnotations: FetchAnnotations = (doc, page) => invoke("page_annotations", { id: doc, page })) {
    super(fetchAnnotations, isAnnotationList, pagesKept);
  }
}

let shared: PageAnnotations | undefined;

export function pageAnnotations(): PageAnnotations {
  shared ??= new PageAnnotations();
  return shared;
}

/** Starts over with `annotations` (tests hand in one with a fake back end). */
export function setPageAnnotations(annotations: PageAnnotations | undefined): void {
  shared = annotations;
}
