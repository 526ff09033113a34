// The empty state's list of the documents read most recently: a click opens one where it was left.
// Files that are gone are greyed, say so, and can be taken off the list.

import { useEffect, useState } from "preact/hooks";
import type { Invoke } from "../bridge";
import { fileName } from "../paths";
import type { DocumentMemory, Remembered } from "../reader/memory";

export const recentCount = 10;

/** The folder part of a path: everything before its file name. */
export function folderOf(path: string): string {
  const cut = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
  return cut < 0 ? "" : path.slice(0, cut) || path.slice(0, 1);
}

export interface RecentDocumentsProps {
  memory: DocumentMemory;
  invoke: Invoke;
  onOpen: (path: string) => void;
}

export function RecentDocuments({ memory, invoke, onOpen }: RecentDocumentsProps) {
  const [recent, setRecent] = useState<Remembered[]>(() => memory.recent(recentCount));
  const [missing, setMissing] = useState<ReadonlySet<string>>(new Set());

  // Which files are gone is asked once each time the list is shown.
  useEffect(() => {
    const paths = recent.map((entry) => entry.path);
    if (paths.length === 0) {
      return;
    }
    let live = true;
    invoke("files_exist", { paths }).then(
      (exist) => {
        if (live && Array.isArray(exist)) {
          setMissing(new Set(paths.filter((_, i) => exist[i] === false)));
        }
      },
      () => {
        // Unknown: every entry is offered, and one that is gone fails to open with a message.
      },
    );
    return () => {
      live = false;
    };
  }, [memory]);

  if (recent.length === 0) {
    return null;
  }
  const remove = (path: string) => {
    memory.forget(path);
    setRecent(memory.recent(recentCount));
  };
  return (
    <section class="recent" aria-label="Recent documents">
      <h2>Recent documents</h2>
      <ul>
        {recent.map(({ path, page }) => {
          const gone = missing.has(path);
          const name = fileName(path);
          return (
            <li key={path} class={gone ? "recent-item recent-missing" : "recent-item"}>
              <button class="recent-open" title={path} disabled={gone} onClick={() => onOpen(path)}>
                <span class="recent-name">{name}</span>
                <span class="recent-folder">{folderOf(path)}</span>
                <span class="recent-page">{gone ? "not found" : `page ${page + 1}`}</span>
              </button>
              {gone && (
                <button
                  class="recent-remove"
                  aria-label={`Remove ${name} from the list`}
                  title="Remove from the list"
                  onClick={() => remove(path)}
                >
                  ×
                </button>
              )}
            </li>
          );
        })}
      </ul>
    </section>
  );
}
