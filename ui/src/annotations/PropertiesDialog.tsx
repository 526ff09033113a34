import { useEffect, useState } from "preact/hooks";
import { errorText, invoke, type Invoke } from "../bridge";
import { Dialog } from "../chrome/Dialog";
import type { DocumentInfo } from "../types";
import { formatDate } from "./placement";
import type { DocumentProperties } from "./records";
import { fileSizeText, pageSizeText, unitForLocale, userLocale } from "./units";
import "./panels.css";

export interface PropertiesDialogProps {
  doc: DocumentInfo;
  onClose: () => void;
  /** The user's locale, for sizes and dates. */
  locale?: string | undefined;
  call?: Invoke;
}

const none = "—";

function yesNo(flag: boolean): string {
  return flag ? "Yes" : "No";
}

/** The rows of the dialog: label and value in words, as the user reads them. */
export function propertyRows(doc: DocumentInfo, p: DocumentProperties, locale: string | undefined): [string, string][] {
  const text = (value: string | null) => (value === null || value.trim() === "" ? none : value);
  const date = (value: string | null) => (value === null ? none : formatDate(value, locale));
  const size =
    p.page_width !== null && p.page_height !== null
      ? pageSizeText(p.page_width, p.page_height, unitForLocale(locale), locale)
      : none;
  const bytes = new Intl.NumberFormat(locale).format(p.file_size);
  return [
    ["Title", text(p.title)],
    ["Author", text(p.author)],
    ["Subject", text(p.subject)],
    ["Keywords", text(p.keywords)],
    ["Created", date(p.created)],
    ["Modified", date(p.modified)],
    ["Application", text(p.creator)],
    ["PDF producer", text(p.producer)],
    ["PDF version", text(p.version)],
    ["Pages", new Intl.NumberFormat(locale).format(p.page_count)],
    ["Page size", size],
    ["File", doc.path],
    ["File size", p.file_size < 1024 ? fileSizeText(p.file_size, locale) : `${fileSizeText(p.file_size, locale)} (${bytes} bytes)`],
    ["Encrypted", yesNo(p.encrypted)],
    ["Tagged", yesNo(p.tagged)],
    ["Fast web view", yesNo(p.linearized)],
  ];
}

/**
 * The document's properties in a dialog of the window: its information, version, pages, page
 * size, file and flags. Escape or Close ends it, and the keyboard goes back to the pages.
 */
export function PropertiesDialog({ doc, onClose, locale = userLocale(), call = invoke }: PropertiesDialogProps) {
  const [answer, setAnswer] = useState<{ properties: DocumentProperties } | { error: string } | null>(null);

  useEffect(() => {
    let current = true;
    setAnswer(null);
    call("document_properties", { id: doc.id }).then(
      (properties) => current && setAnswer({ properties }),
      (reason) => current && setAnswer({ error: errorText(reason) }),
    );
    return () => {
      current = false;
    };
  }, [doc.id]);

  return (
    <Dialog title="Document Properties" kind="properties" onClose={onClose}>
      {answer === null ? (
        <p class="properties-note" role="status">
          Reading the document…
        </p>
      ) : "error" in answer ? (
        <p class="properties-error" role="alert">
          {answer.error}
        </p>
      ) : (
        <dl class="properties">
          {propertyRows(doc, answer.properties, locale).map(([label, value]) => (
            <div key={label} class="property">
              <dt>{label}</dt>
              <dd>{value}</dd>
            </div>
          ))}
        </dl>
      )}
    </Dialog>
  );
}
