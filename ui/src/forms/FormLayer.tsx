import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import type { DocumentId, FormField } from "../types";
import { formStore, type FormStore } from "./formStore";
import { fieldKey, focusField, nextField } from "./fieldOrder";
import "./forms.css";

export interface FormLayerProps {
  doc: DocumentId;
  index: number;
  /** The page's height in CSS pixels, upright, which sets the size of typed text. */
  pageHeight: number;
  /** The page image shown is older than the page's latest values: fields show their own. */
  stale: boolean;
}

/** What `read` gives from the form store, kept up to date as the store changes. */
function useFormStore<T>(read: (store: FormStore) => T, deps: readonly unknown[]): T {
  const store = formStore();
  const [value, setValue] = useState(() => read(store));
  useLayoutEffect(() => {
    const update = () => setValue(() => read(store));
    update();
    return store.subscribe(update);
  }, [store, ...deps]);
  return value;
}

/** The fields of a page. */
export function usePageFields(doc: DocumentId, index: number): readonly FormField[] {
  return useFormStore((store) => store.fieldsOnPage(doc, index), [doc, index]);
}

/** The page's form revision. */
export function usePageRevision(doc: DocumentId, index: number): number {
  return useFormStore((store) => store.revision(doc, index), [doc, index]);
}

interface ControlProps {
  doc: DocumentId;
  field: FormField;
  /** Where it is among the page's widgets, which names it for keyboard moves. */
  at: number;
  fontSize: number;
  stale: boolean;
}

/** Tab and Shift+Tab go to the next field in the document's order, across pages. */
function onFieldKey(event: KeyboardEvent, doc: DocumentId, field: FormField, at: number): void {
  if (event.key === "Tab" && !event.ctrlKey && !event.altKey && !event.metaKey) {
    const next = nextField(formStore().fields(doc), field.page, at, event.shiftKey ? -1 : 1);
    if (next) {
      event.preventDefault();
      focusField(doc, next.page, next.at);
    }
  } else if (event.key === "Escape") {
    // Leaves the field (a typed value is kept); the window's own Escape comes after.
    (event.currentTarget as HTMLElement).blur();
  }
}

function TextControl({ doc, field, at, fontSize, stale }: ControlProps) {
  const [text, setText] = useState(field.value);
  const [editing, setEditing] = useState(false);
  // The value on its way to the back end: the field keeps showing it until the answer.
  const [sending, setSending] = useState(false);
  // A value set elsewhere (a reload, another widget of the field) shows unless typing goes on.
  useEffect(() => {
    if (!editing && !sending) setText(field.value);
  }, [field.value, editing, sending]);

  const commit = async (value: string) => {
    setEditing(false);
    setSending(true);
    const taken = await formStore().setValue(doc, field.name, value);
    setSending(false);
    if (!taken) {
      setText(formStore().value(doc, field.name) ?? field.value);
    }
  };
  const common = {
    class: `form-text${editing || sending || stale || text !== field.value ? " form-live" : ""}`,
    value: text,
    readOnly: field.read_only,
    "aria-label": field.name,
    "aria-required": field.required,
    "data-field": fieldKey(doc, field.page, at),
    style: { fontSize: `${fontSize}px` },
    onFocus: () => setEditing(true),
    onInput: (event: Event) => setText((event.currentTarget as HTMLInputElement).value),
    onBlur: (event: FocusEvent) => void commit((event.currentTarget as HTMLInputElement).value),
    onKeyDown: (event: KeyboardEvent) => {
      if (event.key === "Enter" && !field.multiline) {
        void commit((event.currentTarget as HTMLInputElement).value);
        setEditing(true);
      }
      onFieldKey(event, doc, field, at);
    },
    ...(field.max_length !== null ? { maxLength: field.max_length } : {}),
  };
  return field.multiline ? <textarea {...common} /> : <input type="text" {...common} />;
}

function ToggleControl({ doc, field, at }: ControlProps) {
  const on = field.value !== "Off" && field.value === field.export;
  return (
    <input
      type={field.kind === "radio" ? "radio" : "checkbox"}
      class="form-toggle"
      name={field.kind === "radio" ? `form-${doc}-${field.name}` : undefined}
      checked={on}
      disabled={field.read_only}
      aria-label={field.kind === "radio" ? `${field.name}: ${field.export}` : field.name}
      aria-required={field.required}
      data-field={fieldKey(doc, field.page, at)}
      onClick={(event) => {
        // The engine decides; the control shows what it answers.
        event.preventDefault();
        const value = field.kind === "checkbox" && on ? "Off" : field.export;
        if (!on || field.kind === "checkbox") void formStore().setValue(doc, field.name, value);
      }}
      onKeyDown={(event) => onFieldKey(event, doc, field, at)}
    />
  );
}

function ChoiceControl({ doc, field, at, fontSize }: ControlProps) {
  const list = field.kind === "list";
  return (
    <select
      class={list ? "form-choice form-list" : "form-choice"}
      value={field.value}
      disabled={field.read_only}
      size={list ? Math.max(2, Math.min(field.options.length, 8)) : undefined}
      aria-label={field.name}
      aria-required={field.required}
      data-field={fieldKey(doc, field.page, at)}
      style={{ fontSize: `${fontSize}px` }}
      onChange={(event) => {
        const select = event.currentTarget;
        void formStore()
          .setValue(doc, field.name, select.value)
          .then((taken) => {
            if (!taken) select.value = formStore().value(doc, field.name) ?? field.value;
          });
      }}
      onKeyDown={(event) => onFieldKey(event, doc, field, at)}
    >
      {!list && !field.options.includes(field.value) && <option value={field.value}>{field.value}</option>}
      {field.options.map((option) => (
        <option key={option} value={option}>
          {option}
        </option>
      ))}
    </select>
  );
}

/**
 * The page's form fields as controls over its image: typing, ticking and choosing happen in the
 * page at once, and each value goes to the back end when the field is left (a tick or a choice at
 * once). Until the page's image with the new value has come, a text field shows its own text.
 */
export function FormLayer({ doc, index, pageHeight, stale }: FormLayerProps) {
  const fields = usePageFields(doc, index);
  const layer = useRef<HTMLDivElement>(null);
  // A field asked for by Tab from another page takes the focus once its page is drawn.
  useLayoutEffect(() => {
    formStore().focusWaiting(doc, index, layer.current);
  }, [fields, doc, index]);
  if (fields.length === 0) {
    return null;
  }
  return (
    <div class="form-layer" ref={layer}>
      {fields.map((field, at) => {
        if (field.kind === "button" || field.kind === "signature") {
          return null;
        }
        const height = field.h * pageHeight;
        const fontSize = Math.max(6, Math.min(field.multiline ? 14 : height * 0.7, 40));
        const props = { doc, field, at, fontSize, stale };
        return (
          <div
            key={`${field.name}-${at}`}
            class={`form-field${field.required ? " form-required" : ""}${field.read_only ? " form-read-only" : ""}`}
            style={{
              left: `${field.x * 100}%`,
              top: `${field.y * 100}%`,
              width: `${field.w * 100}%`,
              height: `${field.h * 100}%`,
            }}
            title={field.read_only ? `${field.name} (read-only)` : field.required ? `${field.name} (required)` : field.name}
          >
            {field.kind === "text" ? (
              <TextControl {...props} />
            ) : field.kind === "checkbox" || field.kind === "radio" ? (
              <ToggleControl {...props} />
            ) : (
              <ChoiceControl {...props} />
            )}
          </div>
        );
      })}
    </div>
  );
}
