// What the back end says about a document's annotations, attached files and itself. Every text
// comes from the file: it is shown as text, never as markup.

import type { HitRect } from "../types";

export interface Annotation extends HitRect {
  /** The subtype in lower case: "text" (a note), "highlight", "freetext", ... */
  kind: string;
  author: string | null;
  /** Line breaks as "\n". */
  contents: string | null;
  subject: string | null;
  /** ISO 8601, with the file's offset when it gives one. */
  modified: string | null;
  replies: Annotation[];
}

export interface AttachmentInfo {
  name: string;
  size: number | null;
  description: string | null;
  modified: string | null;
  /** The 0-based page of its annotation; null for the document's own attached files. */
  page: number | null;
}

export interface DocumentProperties {
  title: string | null;
  author: string | null;
  subject: string | null;
  keywords: string | null;
  creator: string | null;
  producer: string | null;
  created: string | null;
  modified: string | null;
  version: string | null;
  page_count: number;
  page_width: number | null;
  page_height: number | null;
  file_size: number;
  encrypted: boolean;
  tagged: boolean;
  linearized: boolean;
}

function isText(value: unknown): value is string | null {
  return value === null || typeof value === "string";
}

export function isAnnotation(value: unknown): value is Annotation {
  if (typeof value !== "object" || value === null) {
    return false;
  }
  const a = value as Record<string, unknown>;
  return (
    typeof a.kind === "string" &&
    [a.x, a.y, a.w, a.h].every((n) => typeof n === "number" && Number.isFinite(n)) &&
    [a.author, a.contents, a.subject, a.modified].every(isText) &&
    Array.isArray(a.replies) &&
    a.replies.every(isAnnotation)
  );
}

export function isAnnotationList(value: unknown): value is Annotation[] {
  return Array.isArray(value) && value.every(isAnnotation);
}
