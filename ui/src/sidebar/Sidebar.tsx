import type { SidebarTab } from "../reader/state";
import { rovingTarget } from "../shell/roving";
import type { DocumentInfo, OutlineNode, PageLabels } from "../types";
import { OutlineTree } from "./OutlineTree";
import { ThumbnailList } from "./ThumbnailList";
import type { PageSet } from "../viewer/hits";

export interface SidebarProps {
  doc: DocumentInfo;
  outline: readonly OutlineNode[];
  tab: SidebarTab;
  onTab: (tab: SidebarTab) => void;
  current: number;
  /** The document's page labels, which name the thumbnails. */
  labels?: PageLabels | undefined;
  dark: boolean;
  hitPages: PageSet;
  onJump: (page: number) => void;
  /** An outline entry leading to `page` was chosen; `path` is its index at each level. */
  onOutlineJump: (page: number, path: readonly number[]) => void;
}

const sidebarTabs: readonly [SidebarTab, string][] = [
  ["pages", "Pages"],
  ["contents", "Contents"],
];

export function Sidebar({ doc, outline, tab, onTab, current, labels, dark, hitPages, onJump, onOutlineJump }: SidebarProps) {
  // One stop of the Tab key, the chosen tab; Left and Right choose the other.
  const onKeyDown = (event: KeyboardEvent) => {
    const index = sidebarTabs.findIndex(([name]) => name === tab);
    const target = rovingTarget(event.key, index, sidebarTabs.length, "horizontal");
    if (target !== null) {
      event.preventDefault();
      onTab(sidebarTabs[target]![0]);
      const buttons = (event.currentTarget as HTMLElement).querySelectorAll<HTMLElement>('[role="tab"]');
      buttons[target]?.focus();
    }
  };
  return (
    <aside class="sidebar">
      <div class="sidebar-tabs" role="tablist" aria-label="Sidebar" onKeyDown={onKeyDown}>
        {sidebarTabs.map(([name, label]) => (
          <button
            key={name}
            type="button"
            role="tab"
            aria-selected={tab === name}
            tabIndex={tab === name ? 0 : -1}
            onClick={() => onTab(name)}
          >
            {label}
          </button>
        ))}
      </div>
      {tab === "pages" ? (
        <ThumbnailList
          key={doc.id}
          doc={doc}
          current={current}
          labels={labels}
          dark={dark}
          hitPages={hitPages}
          onJump={onJump}
        />
      ) : (
        <div class="outline" key={doc.id}>
          <OutlineTree nodes={outline} onJump={onOutlineJump} current={current} />
        </div>
      )}
    </aside>
  );
}
