// The links of the pages in the column, for their link layers (see pageAnswers).

import { invoke } from "../bridge";
import type { DocumentId, PageLink } from "../types";
import { PageAnswers, pagesKept, type ScrollWatch } from "./pageAnswers";

export type FetchLinks = (doc: DocumentId, page: number) => Promise<PageLink[]>;

const kinds = new Set(["page", "uri", "other"]);

function isLink(value: unknown): value is PageLink {
  if (typeof value !== "object" || value === null) {
    return false;
  }
  const { x, y, w, h, target } = value as Record<string, unknown>;
  const box = [x, y, w, h].every((n) => typeof n === "number" && Number.isFinite(n));
  const kind = typeof target === "object" && target !== null ? (target as { kind?: unknown }).kind : undefined;
  return box && typeof kind === "string" && kinds.has(kind);
}

function isLinkList(value: unknown): value is PageLink[] {
  return Array.isArray(value) && value.every(isLink);
}

export class PageLinks extends PageAnswers<PageLink[]> {
  constructor(
    fetchLinks: FetchLinks = (doc, page) => invoke("page_links", { id: doc, page }),
    capacity = pagesKept,
    watchScroll?: ScrollWatch,
  ) {
    super(fetchLinks, isLinkList, capacity, watchScroll);
  }
}

let shared: PageLinks | undefined;

export function pageLinks(): PageLinks {
  shared ??= new PageLinks();
  return shared;
}

/** Starts over with `links` (tests hand in one with a fake back end). */
export function setPageLinks(links: PageLinks | undefined): void {
  shared = links;
}
