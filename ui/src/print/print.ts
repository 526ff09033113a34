// Printing goes through the desktop's print dialog, which the host opens over the window and
// which asks for everything (printer, pages, copies, paper); the page only starts it.

import type { Reader } from "../reader/reader";
import { focusViewer } from "../shell/focus";

/**
 * Prints the active document; once the print dialog and the print are done, the keyboard acts on
 * the pages again unless it went to a control meanwhile.
 */
export async function printActive(reader: Reader): Promise<void> {
  await reader.print();
  const active = document.activeElement;
  if (active === null || active === document.body) {
    focusViewer();
  }
}
