// The reader's state and every operation on it. Operations read the state as it is when they
// look (never as it was when they began), and change the document list at once, so that an
// operation that follows immediately already sees the change.

import { errorText } from "../bridge";
import type { FindOptions } from "../find/options";
import { steppedZoom, zoomOfScale, type FitMode, type Size } from "../layout";
import { pageBoxText, pageOfInput } from "../pageLabels";
import { fileName, isPdfPath, samePath } from "../paths";
import type { Services } from "../services";
import type { DocumentId, LinkTarget } from "../types";
import { viewScale } from "../view/viewLayout";
import { scrollDirectly } from "./directScroll";
import { dropDocumentCaches } from "./documentCaches";
import { readDocumentParts } from "./documentParts";
import { FindDriver, type FindHost } from "./find";
import { openLaunchFiles } from "./launch";
import { openFailure, plainFailure } from "./messages";
import { openDocument } from "./openDocument";
import {
  DocumentMemory,
  keptRotation,
  readingMoved,
  readingOf,
  rememberedView,
  rememberedZoom,
  type Remembered,
} from "./memory";
import { destinationScroll, followLink, jumpPatch, stepPatch } from "./navigation";
import { lockedEntry, needsPassword } from "./passwords";
import { rotationOf, turnedTop, viewModeOf } from "./views";
import { loadPrefs, prefsDiffer, prefsOf, savePrefs } from "./prefs";
import { Reloader, shownPlace } from "./reload";
import { withTabZoom } from "./tabZoom";
import { loadSession, saveSession, sessionRecord } from "./session";
import {
  activeEntry,
  activeTab,
  currentPage,
  initialState,
  type DocumentEntry,
  type ReaderState,
  type ScrollRequest,
  type SidebarTab,
} from "./state";

export const appTitle = "Pellam PDF";

export interface OpenOptions {
  /** Make the document the active one (default true). */
  activate?: boolean;
  /** 0-based start page, clamped to the document (default: where it was last read, else 0). */
  page?: number;
  /** Leave the error banner alone, neither setting nor clearing it (default false). */
  quiet?: boolean;
}

export function windowTitle(path: string | null): string {
  return path === null ? appTitle : `${fileName(path)} - ${appTitle}`;
}

export class Reader implements FindHost {
  private current: ReaderState = initialState;
  private readonly listeners = new Set<() => void>();
  private readonly find: FindDriver;
  /** Opens documents again when their files change. */
  readonly reloads: Reloader;
  private started = false;
  private shownTitle: string | null = null;
  private viewerSize: Size = { width: 0, height: 0 };

  /** Where each document was last read, and the most recent ones. */
  readonly memory: DocumentMemory;

  constructor(readonly services: Services) {
    this.current = { ...initialState, ...loadPrefs(services.storage) };
    this.memory = new DocumentMemory(services.storage, () => readingOf(this.current, shownPlace));
    this.find = new FindDriver(this, services);
    this.reloads = new Reloader(this, services.invoke);
  }

  get state(): ReaderState {
    return this.current;
  }

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  /** Applies a change and everything that follows from it (page box, title, search, session). */
  update(patch: Partial<ReaderState>): void {
    const before = this.current;
    let next = withTabZoom(before, patch, { ...before, ...patch });
    if (next.activeId !== before.activeId) {
      // The document being left is remembered as it is shown now.
      this.memory.takeNow();
    }
    const page = currentPage(next);
    const labels = activeEntry(next)?.labels;
    if (next.activeId !== before.activeId || page !== currentPage(before) || labels !== activeEntry(before)?.labels) {
      next = { ...next, pageInput: pageBoxText(page, labels) };
    }
    this.current = next;

    this.showTitle();
    if (
      next.activeId !== before.activeId ||
      next.query !== before.query ||
      next.findOpen !== before.findOpen
    ) {
      this.find.restart();
    } else if (next.findOptions !== before.findOptions) {
      // A toggle is not typing: no pause.
      this.find.restart(0);
    }
    if (
      this.current.restored &&
      (!before.restored ||
        next.documents !== before.documents ||
        next.activeId !== before.activeId)
    ) {
      saveSession(this.services.storage, sessionRecord(this.current.documents, this.current.activeId));
    }
    if (prefsDiffer(before, next)) {
      savePrefs(this.services.storage, prefsOf(next));
    }
    if (readingMoved(before, next)) {
      this.memory.touch();
    }
    for (const listener of [...this.listeners]) {
      listener();
    }
  }

  private showTitle(): void {
    const entry = activeTab(this.current);
    const title = windowTitle(entry ? entry.doc.path : null);
    if (title === this.shownTitle) {
      return;
    }
    this.shownTitle = title;
    this.services.invoke("set_window_title", { title }).catch(() => {
      // The title simply stays as it was.
    });
  }

  // ---- documents and tabs ----

  async openPath(path: string, options: OpenOptions = {}): Promise<DocumentId | null> {
    const { activate = true, quiet = false } = options;
    const existing = this.current.documents.find((entry) => samePath(entry.doc.path, path));
    if (existing) {
      if (activate) {
        this.activateDocument(existing.doc.id);
      }
      return existing.doc.id;
    }

    this.update(
      quiet ? { opening: true, openingPath: path } : { opening: true, openingPath: path, error: null },
    );
    const remembered = this.memory.recall(path);
    const page = options.page ?? remembered?.page ?? 0;
    let doc;
    try {
      doc = await openDocument(this.services.invoke, path);
    } catch (reason) {
      const text = errorText(reason);
      if (needsPassword(text)) {
        // Not a failure: the document's tab asks for the password.
        return this.addEntry({ ...lockedEntry(path, page), ...keptRotation(remembered) }, activate, remembered);
      }
      this.update(
        quiet
          ? { opening: false, openingPath: null }
          : { opening: false, openingPath: null, error: openFailure(path, text) },
      );
      return null;
    }
    const { outline, labels } = await readDocumentParts(this.services.invoke, doc.id, doc.page_count);
    // A document without pages starts at 0 too; it has nothing to show either way.
    const start = Math.max(0, Math.min(page, doc.page_count - 1));
    return this.addEntry({ doc, outline, labels, page: start, ...keptRotation(remembered) }, activate, remembered);
  }

  /** Adds the tab; an activated document comes back in the view it was last read in. */
  private addEntry(entry: DocumentEntry, activate: boolean, remembered?: Remembered): DocumentId {
    const zoomed = remembered && { zoomed: { fit: remembered.fit, zoom: remembered.zoom } };
    this.update({
      documents: [...this.current.documents, { ...entry, ...zoomed }],
      opening: false,
      openingPath: null,
      ...(activate ? { ...this.activation(entry.doc.id, entry.page), ...rememberedView(remembered, entry.page) } : {}),
    });
    return entry.doc.id;
  }

  /** Makes a document active and scrolls to `page`, else to its stored page. */
  activateDocument(id: DocumentId, page?: number): void {
    this.update(this.activation(id, page));
  }

  private activation(id: DocumentId, page?: number): Partial<ReaderState> {
    const entry = this.current.documents.find((e) => e.doc.id === id);
    return { activeId: id, scrollTo: { page: page ?? entry?.page ?? 0 } };
  }

  closeDocument(id: DocumentId): void {
    const { documents, activeId } = this.current;
    const position = documents.findIndex((entry) => entry.doc.id === id);
    if (position < 0) {
      return;
    }
    // A tab that still waits for its password has nothing open in the back end.
    if (!documents[position]!.locked) {
      this.services.invoke("close_document", { id }).catch(() => {
        // The tab is gone already; nothing is left to undo.
      });
      dropDocumentCaches(id);
    }
    const rest = documents.filter((entry) => entry.doc.id !== id);
    if (activeId !== id) {
      this.update({ documents: rest });
      return;
    }
    // The right neighbour takes the closed tab's place; after the last tab, the new last one.
    const neighbour = rest[position] ?? rest[position - 1];
    this.update(
      neighbour
        ? { documents: rest, ...this.activation(neighbour.doc.id) }
        : { documents: rest, activeId: null, scrollTo: null },
    );
  }

  cycleTab(delta: 1 | -1): void {
    const { documents, activeId } = this.current;
    const n = documents.length;
    if (n < 2) {
      return;
    }
    const i = documents.findIndex((entry) => entry.doc.id === activeId);
    this.activateDocument(documents[(i + delta + n) % n]!.doc.id);
  }

  async showOpenDialog(): Promise<void> {
    let chosen: string[] | string | null;
    try {
      chosen = await this.services.invoke("open_file_dialog", {});
    } catch (reason) {
      this.update({ error: plainFailure(errorText(reason)) });
      return;
    }
    const paths = chosen === null ? [] : typeof chosen === "string" ? [chosen] : chosen;
    await this.openInTurn(paths);
  }

  /** Opens the dropped files that are PDFs, in the order given. */
  async openDropped(paths: readonly string[]): Promise<void> {
    await this.openInTurn(paths.filter(isPdfPath));
  }

  private async openInTurn(paths: readonly string[]): Promise<void> {
    for (const path of paths) {
      await this.openPath(path);
    }
  }

  // ---- start-up ----

  /** Restores the previous session, then opens the launch files. Runs once per reader. */
  async start(): Promise<void> {
    if (this.started) {
      return;
    }
    this.started = true;
    this.showTitle();
    await this.restoreSession();
    await openLaunchFiles(this, this.services);
    this.update({ restored: true });
  }

  private async restoreSession(): Promise<void> {
    const record = loadSession(this.services.storage);
    let chosen: DocumentId | null = null;
    for (const [i, tab] of record.tabs.entries()) {
      const id = await this.openPath(tab.path, { activate: false, page: tab.page, quiet: true });
      if (id !== null && (chosen === null || i === record.active)) {
        chosen = id;
      }
    }
    if (chosen !== null) {
      // At the top of the session's page, in the fit and zoom the document was last read in.
      const entry = this.current.documents.find((e) => e.doc.id === chosen);
      this.update({ ...this.activation(chosen), ...rememberedZoom(entry && this.memory.recall(entry.doc.path)) });
    }
  }

  /** Stops work that would outlive the view. */
  dispose(): void {
    this.find.cancel();
    this.reloads.dispose();
    this.memory.dispose();
  }

  // ---- pages and zoom ----

  /** Scrolls to `page`: its top, or the place `where` says. */
  goToPage(page: number, where: Omit<ScrollRequest, "page"> = {}): void {
    const request = { page, ...where };
    const entry = activeEntry(this.current);
    // With no request waiting, the column showing the document moves at once.
    if (entry && this.current.scrollTo === null && scrollDirectly(entry.doc.id, request)) {
      return;
    }
    this.update({ scrollTo: request });
  }

  /** Scrolls to `to` as a jump: Back returns to where the reader was. */
  jumpTo(to: ScrollRequest): void {
    this.update(jumpPatch(this.current, to, shownPlace));
  }

  /** Back or Forward in the active tab's history; nothing when there is nowhere to go. */
  goInHistory(direction: "back" | "forward"): void {
    const patch = stepPatch(this.current, direction, shownPlace);
    if (patch) {
      this.update(patch);
    }
  }

  followLink(target: LinkTarget): void {
    followLink(this, this.services.invoke, target, (to) => this.jumpTo(to));
  }

  /** Follows outline entry `path` of the active document, at its destination's place when it has one. */
  async followOutline(page: number, path: readonly number[]): Promise<void> {
    const entry = activeEntry(this.current);
    if (!entry) {
      return;
    }
    const target = await this.services.invoke("outline_target", { id: entry.doc.id, path: [...path] }).catch(() => null);
    if (activeEntry(this.current)?.doc.id !== entry.doc.id) {
      return;
    }
    this.jumpTo(destinationScroll(page, target?.page === page ? target.at : undefined));
  }

  scrollHandled(request: ScrollRequest): void {
    // Cleared without redrawing the window: the column keeps what it has carried out, and the
    // request's place is now the one shown.
    if (this.current.scrollTo === request) {
      this.current = { ...this.current, scrollTo: null };
      this.memory.touch();
    }
  }

  setCurrentPage(page: number): void {
    const entry = activeEntry(this.current);
    if (!entry || entry.page === page) {
      return;
    }
    this.update({
      documents: this.current.documents.map((e) => (e === entry ? { ...e, page } : e)),
    });
  }

  setPageInput(text: string): void {
    this.update({ pageInput: text });
  }

  /** The page box shows the current page again. */
  resetPageInput(): void {
    this.update({ pageInput: pageBoxText(currentPage(this.current), activeEntry(this.current)?.labels) });
  }

  /** Goes to the page typed into the page box: a page label first, then a page number. */
  commitPageInput(): void {
    const entry = activeEntry(this.current);
    if (!entry) {
      return;
    }
    const page = pageOfInput(this.current.pageInput, entry.labels, entry.doc.page_count);
    if (page !== null) {
      this.update({ pageInput: pageBoxText(page, entry.labels) });
      this.jumpTo({ page });
    } else {
      this.update({ pageInput: pageBoxText(entry.page, entry.labels) });
    }
  }

  /** The viewer's content size, measured by the page; a fit mode's zoom steps from it. */
  setViewerSize(size: Size): void {
    this.viewerSize = size;
  }

  /** The zoom the view shows: the custom zoom, or the effective zoom of a fit mode. */
  shownZoom(): number {
    const { fit, zoom } = this.current;
    const entry = activeEntry(this.current);
    const pages = entry?.doc.pages ?? [];
    return fit === "custom" ? zoom : zoomOfScale(viewScale(fit, zoom, pages, this.viewerSize, viewModeOf(this.current)));
  }

  stepZoom(direction: 1 | -1): void {
    const zoom = steppedZoom(this.shownZoom(), direction);
    if (zoom !== null) {
      this.update({ zoom, fit: "custom" });
    }
  }

  setZoom(zoom: number): void {
    this.update({ zoom, fit: "custom" });
  }

  /** Fit page shows the current page whole: it starts at the top of the view. */
  setFit(fit: FitMode): void {
    const entry = activeEntry(this.current);
    this.update(fit === "page" && entry ? { fit, scrollTo: { page: entry.page } } : { fit });
  }

  toggleDark(): void {
    this.update({ dark: !this.current.dark });
  }

  /** In full screen the sidebar shows for the time being; the preference is left as it was. */
  toggleSidebar(): void {
    const { fullscreen, fullscreenSidebar, sidebarOpen } = this.current;
    this.update(fullscreen ? { fullscreenSidebar: !fullscreenSidebar } : { sidebarOpen: !sidebarOpen });
  }

  setSidebarTab(sidebarTab: SidebarTab): void {
    this.update({ sidebarTab });
  }

  clearError(): void {
    this.update({ error: null });
  }

  // ---- find ----

  openFind(): void {
    this.update({ findOpen: true, focusToken: this.current.focusToken + 1 });
  }

  closeFind(): void {
    this.update({ findOpen: false });
  }

  toggleFind(): void {
    if (this.current.findOpen) {
      this.closeFind();
    } else {
      this.openFind();
    }
  }

  setQuery(query: string): void {
    this.update({ query });
  }

  setFindOptions(findOptions: FindOptions): void {
    this.update({ findOptions });
  }

  /** Steps through the results, wrapping at either end. */
  stepResult(delta: 1 | -1): void {
    const { results, currentHit } = this.current;
    const n = results.count;
    if (n === 0) {
      return;
    }
    // Before any result is shown, Next shows the first and Previous the last.
    const next = currentHit < 0 ? (delta > 0 ? 0 : n - 1) : (currentHit + delta + n) % n;
    this.showResult(next);
  }

  /** Shows result `index`: marks it current and brings the top of the match into view. */
  showResult(index: number): void {
    const { results } = this.current;
    if (index < 0 || index >= results.count) {
      return;
    }
    const to = { page: results.page(index), at: turnedTop(results, index, rotationOf(this.current)) };
    // A result on another page is a jump; stepping through the results of one page is not.
    if (to.page !== currentPage(this.current)) {
      this.update({ currentHit: index, ...jumpPatch(this.current, to, shownPlace) });
    } else {
      this.update({ currentHit: index, scrollTo: to });
    }
  }

  // ---- print ----

  /**
   * Opens the desktop's print dialog for the active document, which asks for everything (pages,
   * the current page among them, copies, paper); the host prints what is chosen there. A print
   * that fails shows its error.
   */
  async print(): Promise<void> {
    const entry = activeEntry(this.current);
    if (!entry) {
      return;
    }
    try {
      await this.services.invoke("print_document", { id: entry.doc.id, current_page: entry.page });
    } catch (reason) {
      this.update({ error: plainFailure(errorText(reason)) });
    }
  }
}

const readers = new WeakMap<Services, Reader>();

/** One reader per host connection, so a root view set up twice shares state and start-up. */
export function readerFor(services: Services): Reader {
  let reader = readers.get(services);
  if (!reader) {
    reader = new Reader(services);
    readers.set(services, reader);
  }
  return reader;
}
