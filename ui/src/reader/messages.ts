// What the error banner says: a plain sentence first, and the back end's exact text as a second,
// smaller line that can be selected and copied into a bug report.

import { fileName } from "../paths";

export interface BannerMessage {
  text: string;
  /** The back end's own words (or the full path), or null. */
  detail: string | null;
  /**
   * The path of the document the failure is about: the banner shows on that document's tab only
   * (its id changes when it is opened again; its path does not). Absent: on every tab.
   */
  about?: string;
}

// Engine texts end in the cause, in words, with the engine's failure code in brackets where it
// has one ("file not found", "the file is not a PDF or is damaged (format error)").
const openFailures: readonly [RegExp, (name: string) => string][] = [
  [/^file not found$/, (name) => `${name} could not be found.`],
  [/^permission denied$/, (name) => `${name} cannot be read: permission denied.`],
  [/^is a folder$/, (name) => `${name} is a folder, not a PDF file.`],
  [/\(password error\)$/, (name) => `${name} is protected by a password.`],
  [/\(no PDF header\)$/, (name) => `${name} is not a PDF file`],
  [/\(security error\)$/, (name) => `${name} is protected in a way this reader does not support.`],
  [/\((format|file|unknown|page) error\)$/, (name) => `${name} is damaged and cannot be opened`],
];

/** A failed open of `path`, from the back end's error text. */
export function openFailure(path: string, engineText: string): BannerMessage {
  const name = fileName(path);
  // The path itself is not read for the kind: a file may be called "(format error).pdf".
  const prefix = `could not open ${path}: `;
  const cause = engineText.startsWith(prefix) ? engineText.slice(prefix.length) : engineText;
  const found = openFailures.find(([pattern]) => pattern.test(cause));
  return { text: found ? found[1](name) : `${name} could not be opened.`, detail: engineText };
}

/** `message`, shown on the tab of the document at `path` only; on every tab without a path. */
export function aboutDocument(message: BannerMessage, path: string | undefined): BannerMessage {
  return path === undefined ? message : { ...message, about: path };
}

/** A file named at start that cannot be opened; `reason` is the host's, e.g. "file not found". */
export function launchFailure(path: string, reason: string): BannerMessage {
  return { text: `Could not open ${fileName(path)}: ${reason}`, detail: path };
}

export function searchFailure(engineText: string): BannerMessage {
  return { text: "The search could not be finished.", detail: engineText };
}

/** A failure the host describes in words already (the file dialog). */
export function plainFailure(text: string): BannerMessage {
  return { text, detail: null };
}

/** Several failures in one banner, one line each. */
export function combined(messages: readonly BannerMessage[]): BannerMessage {
  const details = messages.flatMap((m) => (m.detail === null ? [] : [m.detail]));
  return {
    text: messages.map((m) => m.text).join("\n"),
    detail: details.length > 0 ? details.join("\n") : null,
  };
}
