// The Menu key and Shift+F10 open the context menu: the key table's command reaches the menu
// that is shown, through this one listener.

let listener: (() => void) | null = null;

/** The menu listens for its key; returns the function that stops it. */
export function onMenuKey(open: () => void): () => void {
  listener = open;
  return () => {
    if (listener === open) {
      listener = null;
    }
  };
}

/** The key asks for the menu. */
export function openMenuByKey(): void {
  listener?.();
}
