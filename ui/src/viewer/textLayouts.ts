// The text layouts of the pages in the column, for their text layers (see pageAnswers).

import { invoke } from "../bridge";
import type { DocumentId, TextLayout } from "../types";
import { PageAnswers, pagesKept, type ScrollWatch } from "./pageAnswers";

export type { ScrollWatch } from "./pageAnswers";
export type FetchLayout = (doc: DocumentId, page: number) => Promise<TextLayout>;

function isLayout(value: unknown): value is TextLayout {
  return typeof value === "object" && value !== null && Array.isArray((value as TextLayout).runs);
}

export class TextLayouts extends PageAnswers<TextLayout> {
  constructor(
    fetchLayout: FetchLayout = (doc, page) => invoke("page_text_layout", { id: doc, page }),
    capacity = pagesKept,
    watchScroll?: ScrollWatch,
  ) {
    super(fetchLayout, isLayout, capacity, watchScroll);
  }
}

let shared: TextLayouts | undefined;

export function textLayouts(): TextLayouts {
  shared ??= new TextLayouts();
  return shared;
}

/** Starts over with `layouts` (tests hand in one with a fake back end). */
export function setTextLayouts(layouts: TextLayouts | undefined): void {
  shared = layouts;
}
