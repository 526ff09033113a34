import { useAttachments } from "../annotations/attachments";
import { AttachmentList } from "../annotations/AttachmentList";
import { ResultsList } from "../find/ResultsList";
import type { FindResults } from "../reader/findResults";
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
  /** The document's page labels, which name the thumbnails and the results. */
  labels?: PageLabels | undefined;
  dark: boolean;
  hitPages: PageSet;
  onJump: (page: number) => void;
  /** An outline entry leading to `page` was chosen; `path` is its index at each level. */
  onOutlineJump: (page: number, path: readonly number[]) => void;
  /** The search's results; the Results tab exists while there are some. */
  results: FindResults;
  currentHit: number;
  onShowResult: (index: number) => void;
}

const allTabs: readonly [SidebarTab, string][] = [
  ["pages", "Pages"],
  ["contents", "Contents"],
  ["results", "Results"],
  ["attachments", "Attachments"],
];

export function Sidebar(props: SidebarProps) {
  const { doc, outline, onTab, current, labels, dark, hitPages, onJump, onOutlineJump } = props;
  const { results, currentHit, onShowResult } = props;
  // The Results tab while a search has results; the Attachments tab for a document with attached
  // files. A chosen tab that is not there gives way to the thumbnails.
  const hasResults = results.count > 0;
  const attachments = useAttachments(doc.id);
  const hasAttachments = attachments !== null && attachments.length > 0;
  const sidebarTabs = allTabs.filter(
    ([name]) => (name !== "results" || hasResults) && (name !== "attachments" || hasAttachments),
  );
  const tab = sidebarTabs.some(([name]) => name === props.tab) ? props.tab : "pages";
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
      {tab === "attachments" ? (
        <AttachmentList key={doc.id} doc={doc} />
      ) : tab === "results" ? (
        <ResultsList results={results} current={currentHit} labels={labels} onShow={onShowResult} />
      ) : tab === "pages" ? (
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
