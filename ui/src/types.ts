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

/**
 * A stretch of a page's text on one baseline, for the page's text layer. (x, y) is the corner
 * where the run begins at the top of its glyphs (the top-left corner for upright text); w and h
 * are its length and height before it is turned by `angle`. All four are fractions of the
 * displayed page's width and height.
 */
export interface TextRun {
  text: string;
  x: number;
  y: number;
  w: number;
  h: number;
  /** The run's direction on the page in degrees clockwise, 0 to 359; 0 for normal text. */
  angle: number;
  /**
   * How the run follows the one before it in the page's reading text: "\n" it begins another line
   * (so does the page's first run), " " it goes on along the same line, "" it is the rest of a
   * word that the run before broke with a hyphen.
   */
  before: "\n" | " " | "";
  /** The text ends in a hyphen that breaks a word at the end of its line; reading drops it. */
  hyphen: boolean;
}

/** A page's text runs in reading order. */
export interface TextLayout {
  runs: TextRun[];
}

/** The page's text around a search hit, on one line. */
export interface HitContext {
  before: string;
  match: string;
  after: string;
}

export interface SearchHit {
  page: number;
  /** Never empty. */
  rects: HitRect[];
  /** When asked for. */
  context?: HitContext;
}

/** What following a link does. */
export type LinkTarget =
  /** A page of this document; `at`: how far down the page the destination is (0 to 1), or null. */
  | { kind: "page"; page: number; at: number | null }
  /** An address outside the document, exactly as the file gives it. */
  | { kind: "uri"; uri: string }
  /** Launching a program, another document and the like: shown, never carried out. */
  | { kind: "other" };

/** One link area of a page, in fractions of the page's size like HitRect. */
export interface PageLink extends HitRect {
  target: LinkTarget;
}

/** Each page's label ("iv"), null for a page without one; null for a document without labels. */
export type PageLabels = (string | null)[] | null;

/** The kinds of form field a widget belongs to. */
export type FieldKind = "text" | "checkbox" | "radio" | "combo" | "list" | "button" | "signature";

/** One widget of a form field, placed in fractions of the page's size like HitRect. */
export interface FormField extends HitRect {
  /** The field's full name, parent names joined with ".". */
  name: string;
  kind: FieldKind;
  page: number;
  /** "Off" or the on-state's name for checkboxes and radio buttons; the chosen option of a choice. */
  value: string;
  options: string[];
  /** This widget's on-state name (checkboxes and radio buttons). */
  export: string;
  read_only: boolean;
  required: boolean;
  multiline: boolean;
  max_length: number | null;
}
