import { useState } from "preact/hooks";
import { invoke, type Invoke } from "../bridge";
import type { DocumentInfo } from "../types";
import { saveAttachment, useAttachments, type SaveOutcome } from "./attachments";
import { formatDate } from "./placement";
import { fileSizeText, userLocale } from "./units";
import "./panels.css";

export interface AttachmentListProps {
  doc: DocumentInfo;
  /** The user's locale, for sizes and dates. */
  locale?: string | undefined;
  call?: Invoke;
}

/**
 * The document's attached files: name, size and description; activating one asks where to save
 * it (the desktop's save dialog) and saves it, telling how that went.
 */
export function AttachmentList({ doc, locale = userLocale(), call = invoke }: AttachmentListProps) {
  const [busy, setBusy] = useState<number | null>(null);
  const [outcome, setOutcome] = useState<SaveOutcome>(null);
  const files = useAttachments(doc.id, call);
  if (files === null) {
    return <div class="attachments" aria-busy="true" />;
  }
  const save = async (index: number) => {
    setBusy(index);
    setOutcome(null);
    setOutcome(await saveAttachment(doc.id, doc.path, index, files[index]!, call));
    setBusy(null);
  };
  return (
    <div class="attachments">
      <ul class="attachment-list" aria-label="Attachments">
        {files.map((file, i) => (
          <li key={i}>
            <button
              type="button"
              class="attachment"
              disabled={busy !== null}
              title={`Save ${file.name || "attachment"}…`}
              onClick={() => void save(i)}
            >
              <span class="attachment-name">{file.name || "Unnamed attachment"}</span>
              <span class="attachment-meta">
                {[
                  file.size === null ? null : fileSizeText(file.size, locale),
                  file.page === null ? null : `page ${file.page + 1}`,
                  file.modified === null ? null : formatDate(file.modified, locale),
                ]
                  .filter((part) => part !== null)
                  .join(" · ")}
              </span>
              {file.description !== null && <span class="attachment-description">{file.description}</span>}
            </button>
          </li>
        ))}
      </ul>
      <p class="attachment-status" role="status">
        {busy !== null
          ? "Saving…"
          : outcome && "saved" in outcome
            ? `Saved to ${outcome.saved}`
            : outcome && "failed" in outcome
              ? outcome.failed
              : ""}
      </p>
    </div>
  );
}
