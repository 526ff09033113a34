// The context menu's "Document properties" item, last in the menu over the pages.

import { readerMenu } from "../menu/readerMenu";
import type { MenuSource } from "../menu/menuEntries";
import { showDialog } from "../reader/chrome";
import type { Reader } from "../reader/reader";
import { activeEntry } from "../reader/state";

const propertiesItems: MenuSource<Reader> = (_facts, reader) =>
  activeEntry(reader.state) ? [{ label: "Document properties", run: () => showDialog(reader, "properties") }] : [];

/** Adds the item to the menu; returns the function that takes it away again. */
export function addPropertiesMenuItem(): () => void {
  return readerMenu.add(propertiesItems, "last");
}
