// The form fields of the open documents: their widgets as the back end last described them, the
// values the user set and has not saved, and a revision per page that changes each time a value
// changes how the page looks (its image URL carries it, so no stale image is ever shown). Values
// are written to the back end, which keeps them in its copy of the document; scripts never run.

import { errorText, invoke, type Invoke } from "../bridge";
import type { DocumentId, FormField } from "../types";

const kinds = new Set(["text", "checkbox", "radio", "combo", "list", "button", "signature"]);

function isField(value: unknown): value is FormField {
  if (typeof value !== "object" || value === null) {
    return false;
  }
  const f = value as Record<string, unknown>;
  return (
    typeof f.name === "string" &&
    typeof f.kind === "string" &&
    kinds.has(f.kind) &&
    typeof f.page === "number" &&
    [f.x, f.y, f.w, f.h].every((n) => typeof n === "number" && Number.isFinite(n)) &&
    typeof f.value === "string" &&
    Array.isArray(f.options) &&
    f.options.every((o) => typeof o === "string") &&
    typeof f.export === "string" &&
    typeof f.read_only === "boolean" &&
    typeof f.required === "boolean" &&
    typeof f.multiline === "boolean" &&
    (f.max_length === null || typeof f.max_length === "number")
  );
}

export function isFieldList(value: unknown): value is FormField[] {
  return Array.isArray(value) && value.every(isField);
}

/** Documents about to close with values not yet saved; `window`: the whole window closes. */
export interface CloseQuestion {
  docs: DocumentId[];
  window: boolean;
}

interface DocumentForm {
  /** Every widget in the document's order; empty until the back end has answered. */
  fields: FormField[];
  /** Widgets by page. */
  byPage: Map<number, FormField[]>;
  revisions: Map<number, number>;
  /** Values set since the document was opened or last saved, by field name, in the order set. */
  unsaved: Map<string, string>;
}

const noFields: readonly FormField[] = [];

function byPage(fields: readonly FormField[]): Map<number, FormField[]> {
  const pages = new Map<number, FormField[]>();
  for (const field of fields) {
    const list = pages.get(field.page);
    if (list) {
      list.push(field);
    } else {
      pages.set(field.page, [field]);
    }
  }
  return pages;
}

export class FormStore {
  private readonly forms = new Map<DocumentId, DocumentForm>();
  private readonly listeners = new Set<() => void>();
  /** Shows a failure in the reader's banner. */
  reportError: (text: string) => void = () => {};
  /** Brings a page of a document into view. */
  showPage: (doc: DocumentId, page: number) => void = () => {};
  /** Documents whose unsaved values wait for the user's word before they close. */
  question: CloseQuestion | null = null;
  private readonly inFlight = new Set<Promise<boolean>>();
  /** A widget to focus once its page is drawn. */
  private focusRequest: { doc: DocumentId; page: number; at: number } | null = null;

  constructor(private readonly call: Invoke = invoke) {}

  subscribe(listener: () => void): () => void {
    this.listeners.add(listener);
    return () => {
      this.listeners.delete(listener);
    };
  }

  private changed(): void {
    for (const listener of [...this.listeners]) {
      listener();
    }
  }

  private form(doc: DocumentId): DocumentForm {
    let form = this.forms.get(doc);
    if (!form) {
      form = { fields: [], byPage: new Map(), revisions: new Map(), unsaved: new Map() };
      this.forms.set(doc, form);
    }
    return form;
  }

  /**
   * Asks the back end for the document's fields, once; `restore` are values to set again (those of
   * the same file before it was reloaded), in order.
   */
  async load(doc: DocumentId, restore?: ReadonlyMap<string, string>): Promise<void> {
    if (this.forms.has(doc)) {
      return;
    }
    const form = this.form(doc);
    let fields: unknown;
    try {
      fields = await this.call("document_form_fields", { id: doc });
    } catch {
      return; // A document whose form cannot be read is shown without live fields.
    }
    if (this.forms.get(doc) !== form || !isFieldList(fields)) {
      return;
    }
    form.fields = fields;
    form.byPage = byPage(fields);
    this.changed();
    for (const [name, value] of restore ?? []) {
      // A field the document no longer has, or that no longer takes the value, is left as it is.
      if (form.fields.some((f) => f.name === name && f.value !== value)) {
        await this.send(doc, name, value, /*report=*/ false);
      }
    }
  }

  fields(doc: DocumentId): readonly FormField[] {
    return this.forms.get(doc)?.fields ?? noFields;
  }

  fieldsOnPage(doc: DocumentId, page: number): readonly FormField[] {
    return this.forms.get(doc)?.byPage.get(page) ?? noFields;
  }

  /** The page's revision: 0 until a value on it changes. */
  revision(doc: DocumentId, page: number): number {
    return this.forms.get(doc)?.revisions.get(page) ?? 0;
  }

  /** The value of field `name` as last known. */
  value(doc: DocumentId, name: string): string | undefined {
    return this.forms.get(doc)?.fields.find((f) => f.name === name)?.value;
  }

  hasUnsaved(doc: DocumentId): boolean {
    return (this.forms.get(doc)?.unsaved.size ?? 0) > 0;
  }

  /** The values set and not saved, for opening the same file again. */
  unsavedValues(doc: DocumentId): ReadonlyMap<string, string> {
    return new Map(this.forms.get(doc)?.unsaved ?? []);
  }

  /**
   * Sets a field's value in the back end. On success the field's widgets take the answer and
   * their pages a new revision; a failure is shown in the banner and the field keeps its value.
   * Resolves whether the value was taken.
   */
  setValue(doc: DocumentId, name: string, value: string): Promise<boolean> {
    const pending = this.send(doc, name, value);
    this.inFlight.add(pending);
    void pending.finally(() => this.inFlight.delete(pending));
    return pending;
  }

  /** Waits until every value sent so far is answered. */
  async settled(): Promise<void> {
    while (this.inFlight.size > 0) {
      await Promise.allSettled([...this.inFlight]);
    }
  }

  private async send(doc: DocumentId, name: string, value: string, report = true): Promise<boolean> {
    const form = this.forms.get(doc);
    if (!form || this.value(doc, name) === value) {
      return form !== undefined;
    }
    let answer: unknown;
    try {
      answer = await this.call("set_form_value", { id: doc, name, value });
    } catch (reason) {
      if (this.forms.get(doc) === form && report) {
        this.reportError(errorText(reason));
        this.changed();
      }
      return false;
    }
    if (this.forms.get(doc) !== form || !isFieldList(answer)) {
      return false;
    }
    const widgets = [...answer];
    form.fields = form.fields.map((f) => (f.name === name ? (widgets.shift() ?? f) : f));
    form.byPage = byPage(form.fields);
    for (const page of new Set(answer.map((f) => f.page))) {
      form.revisions.set(page, (form.revisions.get(page) ?? 0) + 1);
    }
    form.unsaved.delete(name);
    form.unsaved.set(name, value);
    this.changed();
    return true;
  }

  /** Focuses the widget at `at` on `page` once that page's fields are drawn, and shows the page. */
  requestFocus(doc: DocumentId, page: number, at: number): void {
    this.focusRequest = { doc, page, at };
    this.showPage(doc, page);
  }

  /** Called as a page's fields are drawn in `layer`: focuses the widget asked for there, if any. */
  focusWaiting(doc: DocumentId, page: number, layer: HTMLElement | null): void {
    const request = this.focusRequest;
    if (!layer || !request || request.doc !== doc || request.page !== page) {
      return;
    }
    const control = layer.querySelector<HTMLElement>(`[data-field="${doc}:${page}:${request.at}"]`);
    if (control) {
      this.focusRequest = null;
      control.focus({ preventScroll: true });
      control.scrollIntoView({ block: "nearest", inline: "nearest" });
    }
  }

  /** The document's values were saved: nothing of it is unsaved any more. */
  markSaved(doc: DocumentId): void {
    const form = this.forms.get(doc);
    if (form && form.unsaved.size > 0) {
      form.unsaved.clear();
      this.changed();
    }
  }

  /** Asks the user what becomes of unsaved values (or stops asking, with null). */
  ask(question: CloseQuestion | null): void {
    this.question = question;
    this.changed();
  }

  /** The documents with values not yet saved. */
  documentsWithUnsaved(): DocumentId[] {
    return [...this.forms.keys()].filter((doc) => this.hasUnsaved(doc));
  }

  /** Document `to` is `from` read anew: the values not yet saved are set in it again. */
  carryOver(from: DocumentId, to: DocumentId): void {
    const values = this.unsavedValues(from);
    void this.load(to, values);
  }

  /** Forgets a closed document. */
  drop(doc: DocumentId): void {
    if (this.forms.delete(doc)) {
      this.changed();
    }
  }
}

let shared: FormStore | undefined;

export function formStore(): FormStore {
  shared ??= new FormStore();
  return shared;
}

/** Starts over with `store` (tests hand in one with a fake back end). */
export function setFormStore(store: FormStore | undefined): void {
  shared = store;
}
