// Records exchanged with the back end, as its commands return them.

/** Handle of an open document, issued by `open_document`; never reused within a run. */
export type DocumentId = number;

/** Size of one page in PDF points (1/72 inch). */
export interface PageSize {
  width: number;
  height: number;
}

export interface DocumentInfo {
  id: DocumentId;
  /** The path exactly as it was passed to `open_document`. */
  path: string;
  title: string | null;
  page_count: number;
  pages: PageSize[];
}

/**
 * `open_document`'s answer when asked for `page_runs`: the page sizes as runs of consecutive
 * pages of one size, `[width, height, count]`, instead of one record per page.
 */
export interface RunsDocumentInfo {
  id: DocumentId;
  path: string;
  title: string | null;
  page_count: number;
  page_runs: [number, number, number][];
}

export interface OutlineNode {
  title: string;
  /** 0-based page index, or null when the entry leads nowhere in this document. */
  page: number | null;
  children: OutlineNode[];
}

/** A match rectangle as fractions of the page's size, origin top-left, y growing downwards. */
export interface HitRect {
  x: number;
  y: number;
  w: number;
  h: number;
}

export interface SearchHit {
  page: number;
  /** Never empty. */
  rects: HitRect[];
}
