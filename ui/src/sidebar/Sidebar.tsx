import type { SidebarTab } from "../reader/state";
import type { DocumentInfo, OutlineNode } from "../types";
import { OutlineTree } from "./OutlineTree";
import { ThumbnailList } from "./ThumbnailList";

export interface SidebarProps {
  doc: DocumentInfo;
  outline: readonly OutlineNode[];
  tab: SidebarTab;
  onTab: (tab: SidebarTab) => void;
  current: number;
  dark: boolean;
  hitPages: ReadonlySet<number>;
  onJump: (page: number) => void;
}

export function Sidebar({ doc, outline, tab, onTab, current, dark, hitPages, onJump }: SidebarProps) {
  return (
    <aside class="sidebar">
      <div class="sidebar-tabs" role="tablist" aria-label="Sidebar">
        <button type="button" role="tab" aria-selected={tab === "pages"} onClick={() => onTab("pages")}>
          Pages
        </button>
        <button
          type="button"
          role="tab"
          aria-selected={tab === "contents"}
          onClick={() => onTab("contents")}
        >
          Contents
        </button>
      </div>
      {tab === "pages" ? (
        <ThumbnailList
          key={doc.id}
          doc={doc}
          current={current}
          dark={dark}
          hitPages={hitPages}
          onJump={onJump}
        />
      ) : (
        <div class="outline" key={doc.id}>
          <OutlineTree nodes={outline} onJump={onJump} />
        </div>
      )}
    </aside>
  );
}
