// What the reader needs from its surroundings, gathered so that a test can hand in fakes.

import { invoke, type Invoke } from "./bridge";

/** The part of the web view's local storage the session uses. */
export interface KeyValueStore {
  getItem(key: string): string | null;
  setItem(key: string, value: string): void;
}

export interface Services {
  invoke: Invoke;
  /** null when the web view gives the page no storage. */
  storage: KeyValueStore | null;
  userAgent: string;
}

function pageStorage(): KeyValueStore | null {
  try {
    return window.localStorage;
  } catch {
    return null;
  }
}

let shared: Services | undefined;

/** The page's real surroundings; one object per page load, so the reader state is shared too. */
export function hostServices(): Services {
  shared ??= {
    invoke,
    storage: pageStorage(),
    userAgent: navigator.userAgent,
  };
  return shared;
}
