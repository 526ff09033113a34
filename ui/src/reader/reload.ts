// Documents whose file changes on disk. The host says when a file has changed (once its writer is
// done) or gone; a changed document is opened again from its path under a new id and takes the
// old one's place in the same tab, at the same page and the same place within it. The old id is
// closed only then, so until the new one is in the tab keeps showing what it had.
//
// A document that was opened with a password is opened again without one: the reader keeps no
// password, so such a tab becomes a locked tab that asks for it again.

import { errorText, onHostEvent, type Invoke } from "../bridge";
import { fileName } from "../paths";
import type { DocumentId, DocumentInfo } from "../types";
import { dropDocumentCaches } from "./documentCaches";
import { keptRotation } from "./memory";
import type { BannerMessage } from "./messages";
import { readDocumentParts, type DocumentParts } from "./documentParts";
import type { History } from "./history";
import { formStore } from "../forms/formStore";
import { openDocument } from "./openDocument";
import { lockedEntry, needsPassword } from "./passwords";
import { activeEntry, type DocumentEntry, type ReaderState, type ScrollRequest } from "./state";

export const reloadingHint = "Reloading…";
/** The pauses before the reopens that follow a failed one; after the last the banner says why. */
export const retryDelaysMs: readonly number[] = [1000, 2000, 4000];

export function reloadFailure(path: string, engineText: string): BannerMessage {
  return { text: `Could not reload ${fileName(path)}: ${engineText}`, detail: null, about: path };
}

export function removedMessage(path: string): BannerMessage {
  return { text: `${fileName(path)} was removed or renamed`, detail: path, about: path };
}

/** What the reader lends to reloading. */
export interface ReloadHost {
  readonly state: ReaderState;
  update(patch: Partial<ReaderState>): void;
}

/**
 * Where the view stands in page `page`: the fraction of the page's height that lies one third of
 * the way down the view (a scroll request's `at`, which puts that point back there), or undefined
 * when the page is not shown.
 */
export type PlaceProbe = (page: number) => number | undefined;

export const shownPlace: PlaceProbe = (page) => {
  const view = document.querySelector<HTMLElement>(".stage .viewer");
  const box = view?.querySelector<HTMLElement>(`.page[data-page="${page + 1}"]`);
  if (!view || !box) {
    return undefined;
  }
  const pageRect = box.getBoundingClientRect();
  if (pageRect.height <= 0) {
    return undefined;
  }
  return (view.getBoundingClientRect().top + view.clientHeight / 3 - pageRect.top) / pageRect.height;
};

/** The reopening of one path: how many attempts have failed, and what waits. */
interface Reopening {
  failures: number;
  retry: ReturnType<typeof setTimeout> | undefined;
  running: boolean;
  /** A newer change came while an attempt was running: its result is stale. */
  again: boolean;
}

/** The old tab's history, its places held within the new document's pages. */
function keptHistory(old: DocumentEntry, next: DocumentEntry): { history?: History } {
  if (!old.history) {
    return {};
  }
  const last = Math.max(0, next.doc.page_count - 1);
  const within = (list: History["back"]) => list.map((p) => (p.page > last ? { page: last } : p));
  return { history: { back: within(old.history.back), forward: within(old.history.forward) } };
}

export class Reloader {
  private readonly reopening = new Map<string, Reopening>();

  constructor(
    private readonly host: ReloadHost,
    private readonly invoke: Invoke,
    private readonly probe: PlaceProbe = shownPlace,
  ) {}

  /** The file at `path` has changed, or the user asks for it again: reopen it now. */
  reload(path: string): void {
    if (!this.entryOf(path)) {
      return;
    }
    let job = this.reopening.get(path);
    if (!job) {
      job = { failures: 0, retry: undefined, running: false, again: false };
      this.reopening.set(path, job);
    }
    clearTimeout(job.retry);
    job.retry = undefined;
    job.failures = 0;
    if (job.running) {
      job.again = true;
      return;
    }
    void this.attempt(path, job);
  }

  /** Reloads the active document, unless its tab waits for a password. */
  reloadActive(): void {
    const entry = activeEntry(this.host.state);
    if (entry) {
      this.reload(entry.doc.path);
    }
  }

  /** The file at `path` is gone: the banner says so and the tab stays as it is. */
  removed(path: string): void {
    if (!this.entryOf(path)) {
      return;
    }
    this.stop(path);
    this.setHint(path, false);
    this.host.update({ error: removedMessage(path) });
  }

  /** Stops every retry that waits. */
  dispose(): void {
    for (const path of [...this.reopening.keys()]) {
      this.stop(path);
    }
  }

  /** The opened (not locked) entry of `path` as it is now. */
  private entryOf(path: string): DocumentEntry | undefined {
    return this.host.state.documents.find((entry) => entry.doc.path === path && !entry.locked);
  }

  private stop(path: string): void {
    clearTimeout(this.reopening.get(path)?.retry);
    this.reopening.delete(path);
  }

  private async attempt(path: string, job: Reopening): Promise<void> {
    if (!this.entryOf(path)) {
      this.reopening.delete(path);
      return;
    }
    job.running = true;
    this.setHint(path, true);
    let doc: DocumentInfo | undefined;
    let parts: DocumentParts = { outline: [], labels: null };
    let failure = "";
    try {
      doc = await openDocument(this.invoke, path);
      parts = await readDocumentParts(this.invoke, doc.id, doc.page_count);
    } catch (reason) {
      failure = errorText(reason);
    }
    job.running = false;
    const current = this.reopening.get(path) === job;
    if (!current || job.again) {
      // Stopped (the file was removed) or overtaken by a newer change: this result is not used.
      if (doc) {
        this.close(doc.id);
      }
      if (current) {
        job.again = false;
        void this.attempt(path, job);
      }
      return;
    }
    if (doc) {
      this.reopening.delete(path);
      this.swap(path, { doc, ...parts, page: 0 });
    } else if (needsPassword(failure)) {
      this.reopening.delete(path);
      this.lock(path);
    } else {
      this.failed(path, job, failure);
    }
  }

  private failed(path: string, job: Reopening, failure: string): void {
    const delay = retryDelaysMs[job.failures];
    job.failures++;
    if (delay !== undefined) {
      job.retry = setTimeout(() => {
        job.retry = undefined;
        void this.attempt(path, job);
      }, delay);
      return;
    }
    this.reopening.delete(path);
    this.setHint(path, false);
    this.host.update({ error: reloadFailure(path, failure) });
  }

  /** Puts `next` in the place of the entry of `path`, at its page and place; closes the old id. */
  private swap(path: string, next: DocumentEntry): void {
    const { documents, activeId, error } = this.host.state;
    const position = documents.findIndex((entry) => entry.doc.path === path && !entry.locked);
    if (position < 0) {
      // The tab was closed meanwhile.
      this.close(next.doc.id);
      return;
    }
    const old = documents[position]!;
    // A document that lost pages lands on its last one.
    const page = Math.max(0, Math.min(old.page, next.doc.page_count - 1));
    const active = activeId === old.doc.id;
    const at = active && page === old.page ? this.probe(page) : undefined;
    const scrollTo: ScrollRequest = at === undefined ? { page } : { page, at };
    const removedBanner = error !== null && error.text === removedMessage(path).text;
    this.host.update({
      // Back and Forward still lead through the document; a place beyond its pages goes to its last.
      documents: documents.map((entry, i) =>
        i === position ? { ...next, page, ...keptHistory(old, next), ...keptRotation(old) } : entry,
      ),
      ...(active ? { activeId: next.doc.id, scrollTo } : {}),
      ...(removedBanner ? { error: null } : {}),
    });
    // Filled values not yet saved are set again in the document read anew.
    formStore().carryOver(old.doc.id, next.doc.id);
    this.close(old.doc.id);
  }

  /** The file now needs a password (or needed one all along): its tab asks for it. */
  private lock(path: string): void {
    const { documents, activeId } = this.host.state;
    const position = documents.findIndex((entry) => entry.doc.path === path && !entry.locked);
    if (position < 0) {
      return;
    }
    const old = documents[position]!;
    const locked = { ...lockedEntry(path, old.page), ...keptRotation(old) };
    this.host.update({
      documents: documents.map((entry, i) => (i === position ? locked : entry)),
      ...(activeId === old.doc.id ? { activeId: locked.doc.id, scrollTo: null } : {}),
    });
    this.close(old.doc.id);
  }

  private close(id: DocumentId): void {
    this.invoke("close_document", { id }).catch(() => {
      // Nothing holds the document any more; a failed close leaves nothing to undo.
    });
    dropDocumentCaches(id);
  }

  private setHint(path: string, reloading: boolean): void {
    const { documents } = this.host.state;
    const entry = documents.find((e) => e.doc.path === path && !e.locked);
    if (!entry || (entry.reloading === true) === reloading) {
      return;
    }
    const { reloading: _was, ...rest } = entry;
    const marked: DocumentEntry = reloading ? { ...rest, reloading: true } : rest;
    this.host.update({ documents: documents.map((e) => (e === entry ? marked : e)) });
  }
}

/** Hands the host's file notices to `reloader`; returns the function that stops listening. */
export function followFileChanges(reloader: Reloader): () => void {
  const stopChanged = onHostEvent("file-changed", ({ path }) => reloader.reload(path));
  const stopRemoved = onHostEvent("file-removed", ({ path }) => reloader.removed(path));
  return () => {
    stopChanged();
    stopRemoved();
  };
}
