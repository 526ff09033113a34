// What the error banner says: a plain sentence first, and the back end's exact text as a second,
// smaller line that can be selected and copied into a bug report.

import { fileName } from "../paths";

export interface BannerMessage {
  text: string;
  /** The back end's own words (or the full path), or null. */
  detail: string | null;
}

// Engine texts name the kind of failure: an operating-system error kind ("kind: NotFound") or
// the engine's own failure code ("FormatError").
const openFailures: readonly [RegExp, (name: string) => string][] = [
  [/\bkind: NotFound\b/, (name) => `${name} could not be found.`],
  [/\bkind: PermissionDenied\b/, (name) => `${name} cannot be read: permission denied.`],
  [/\bkind: IsADirectory\b/, (name) => `${name} is a folder, not a PDF file.`],
  [/\bPasswordError\b/, (name) => `${name} is protected by a password.`],
  [/\b(FormatError|FileError|Unknown|SecurityError)\b/, (name) => `${name} is not a PDF file or is damaged.`],
];

/** A failed open of `path`, from the back end's error text. */
export function openFailure(path: string, engineText: string): BannerMessage {
  const name = fileName(path);
  // The path itself is not read for the kind: a file may be called "FormatError.pdf".
  const prefix = `could not open ${path}: `;
  const cause = engineText.startsWith(prefix) ? engineText.slice(prefix.length) : engineText;
  const found = openFailures.find(([pattern]) => pattern.test(cause));
  return { text: found ? found[1](name) : `${name} could not be opened.`, detail: engineText };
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
