// Whether the document properties dialog is open: opened by Alt+Enter and by the main menu's
// entry (openDocumentProperties is the action to call), closed by the dialog itself.

import { useEffect, useState } from "preact/hooks";

let open = false;
const listeners = new Set<() => void>();

function set(next: boolean): void {
  if (open !== next) {
    open = next;
    listeners.forEach((listener) => listener());
  }
}

/** Opens the properties of the active document. */
export function openDocumentProperties(): void {
  set(true);
}

export function closeDocumentProperties(): void {
  set(false);
}

export function useDocumentPropertiesOpen(): boolean {
  const [shown, setShown] = useState(open);
  useEffect(() => {
    const listener = () => setShown(open);
    listeners.add(listener);
    listener();
    return () => {
      listeners.delete(listener);
    };
  }, []);
  return shown;
}
