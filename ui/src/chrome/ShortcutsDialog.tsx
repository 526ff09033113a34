// "Keyboard shortcuts": every row of the key table, grouped, drawn from the table itself.

import { keyGroups } from "../keyboard";
import { Dialog } from "./Dialog";

/** "Ctrl+Shift+G" as its keys, each in its own cap; "Ctrl++" keeps its plus key. */
export function keyCaps(keys: string): string[] {
  if (keys.endsWith("++")) {
    return [...keys.slice(0, -2).split("+"), "+"];
  }
  return keys.split("+");
}

export function ShortcutsDialog({ onClose }: { onClose: () => void }) {
  return (
    <Dialog title="Keyboard shortcuts" kind="shortcuts" onClose={onClose}>
      <div class="shortcut-groups">
        {keyGroups().map(({ group, rows }) => (
          <section class="shortcut-group" key={group} aria-label={group}>
            <h3>{group}</h3>
            <dl>
              {rows.map((row) => (
                <div class="shortcut" key={`${row.command} ${row.keys.join()}`}>
                  <dt>{row.does}</dt>
                  <dd>
                    {(row.shownKeys ?? row.keys).map((keys, index) => (
                      <span class="shortcut-keys" key={keys}>
                        {index > 0 && <span class="shortcut-or"> or </span>}
                        {keyCaps(keys).map((cap, at) => (
                          <>
                            {at > 0 && "+"}
                            <kbd>{cap}</kbd>
                          </>
                        ))}
                      </span>
                    ))}
                  </dd>
                </div>
              ))}
            </dl>
          </section>
        ))}
      </div>
    </Dialog>
  );
}
