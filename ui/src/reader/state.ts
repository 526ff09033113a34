// The reader's root state: open documents, tabs, and the view settings shared by all documents.

import type { FitMode } from "../layout";
import type { Rotation } from "../view/rotation";
import { defaultFindOptions, type FindOptions } from "../find/options";
import type { DocumentId, DocumentInfo, OutlineNode, PageLabels } from "../types";
import { FindResults } from "./findResults";
import type { History } from "./history";
import type { BannerMessage } from "./messages";

export interface DocumentEntry {
  doc: DocumentInfo;
  /** Empty when the outline could not be read. */
  outline: OutlineNode[];
  /** 0-based current page of this document. */
  page: number;
  /** The document's page labels; absent or null when it has none. */
  labels?: PageLabels;
  /** Where Back and Forward go in this tab; absent until its first jump. */
  history?: History;
  /**
   * The document waits for its password: `doc` is a stand-in with the path and an id of the
   * page's own, and `page` is where it will start (see passwords.ts).
   */
  locked?: true;
  /** The document's file changed and it is being opened again (see reload.ts). */
  reloading?: true;
  /** The view's turn, clockwise; absent: upright. */
  rotation?: Rotation;
  /** The fit and zoom of the tab while another is active (see tabZoom.ts); absent: the defaults. */
  zoomed?: { fit: FitMode; zoom: number };
}

/**
 * A scroll the viewer still has to carry out. Each request is a new object, so asking for the
 * same page twice scrolls twice.
 */
export interface ScrollRequest {
  page: number;
  /** Fraction of the page's height to bring to one third of the view; absent: page top. */
  at?: number;
  /**
   * Where in the view `at` is brought instead, as a fraction of the view's height from its top:
   * a link's destination goes near the top, so that the heading below it is seen at once.
   */
  viewAt?: number;
}

export type SidebarTab = "pages" | "contents" | "results" | "attachments";

/** A dialog of the window's own (printing has its own state). */
export type ChromeDialog = "shortcuts" | "about" | "properties";

export interface ReaderState {
  documents: DocumentEntry[];
  activeId: DocumentId | null;
  opening: boolean;
  /** The path being opened, until its document is in (or has failed). */
  openingPath: string | null;
  error: BannerMessage | null;
  fit: FitMode;
  zoom: number;
  dark: boolean;
  sidebarOpen: boolean;
  sidebarTab: SidebarTab;
  scrollTo: ScrollRequest | null;
  pageInput: string;
  findOpen: boolean;
  focusToken: number;
  query: string;
  findOptions: FindOptions;
  results: FindResults;
  currentHit: number;
  searching: boolean;
  capped: boolean;
  restored: boolean;
  /** Pages side by side in pairs, the first alone when `cover` is on. */
  spreads: boolean;
  cover: boolean;
  /** The window is full screen (as the host last told). */
  fullscreen: boolean;
  /** The sidebar was asked for since the window went full screen. */
  fullscreenSidebar: boolean;
  /** The page shown by the presentation, or null when none runs. */
  presenting: number | null;
  /** The main menu is open. */
  menuOpen: boolean;
  dialog: ChromeDialog | null;
}

export const initialState: ReaderState = {
  documents: [],
  activeId: null,
  opening: false,
  openingPath: null,
  error: null,
  fit: "width",
  zoom: 1,
  dark: false,
  sidebarOpen: true,
  sidebarTab: "pages",
  scrollTo: null,
  pageInput: "1",
  findOpen: false,
  focusToken: 0,
  query: "",
  findOptions: defaultFindOptions,
  results: FindResults.empty,
  currentHit: -1,
  searching: false,
  capped: false,
  restored: false,
  spreads: false,
  cover: true,
  fullscreen: false,
  fullscreenSidebar: false,
  presenting: null,
  menuOpen: false,
  dialog: null,
};

/** The active document, unless its tab still waits for a password. */
export function activeEntry(state: ReaderState): DocumentEntry | null {
  const entry = activeTab(state);
  return entry?.locked ? null : entry;
}

/** The entry of the active tab, opened or locked. */
export function activeTab(state: ReaderState): DocumentEntry | null {
  return state.documents.find((entry) => entry.doc.id === state.activeId) ?? null;
}

export function currentPage(state: ReaderState): number {
  return activeEntry(state)?.page ?? 0;
}
