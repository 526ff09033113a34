import { createContext } from "preact";
import { useContext, useEffect, useMemo, useRef, useState } from "preact/hooks";
import { rovingTarget } from "../shell/roving";
import type { OutlineNode } from "../types";
import { currentSection, outlinePages } from "./outlineCurrent";

export interface OutlineTreeProps {
  nodes: readonly OutlineNode[];
  onJump: (page: number, path: readonly number[]) => void;
  /** The current page: the entry of the section holding it is marked. */
  current?: number;
}

/**
 * The tree is one stop of the Tab key: the title last focused (the first at the start). Up and
 * Down move through the titles shown, Home and End to the ends, Right expands an entry or goes
 * to its first child, Left collapses it or goes to its parent.
 */
interface TabStop {
  /** The entry's position: indexes from the top level down, joined by dots ("0.2.1"). */
  key: string;
  setKey: (key: string) => void;
  /** The position of the entry of the current section, or null. */
  current: string | null;
}

const TabStopContext = createContext<TabStop>({ key: "0", setKey: () => {}, current: null });

export function OutlineTree({ nodes, onJump, current = 0 }: OutlineTreeProps) {
  const [key, setKey] = useState("0");
  const list = useRef<HTMLUListElement>(null);
  const entries = useMemo(() => outlinePages(nodes), [nodes]);
  const section = useMemo(() => currentSection(entries, current), [entries, current]);
  if (nodes.length === 0) {
    return <p class="outline-empty">This document has no outline.</p>;
  }
  const onKeyDown = (event: KeyboardEvent) => {
    const titles = [...list.current!.querySelectorAll<HTMLElement>(".outline-title")];
    const index = titles.indexOf(event.target as HTMLElement);
    const target = index < 0 ? null : rovingTarget(event.key, index, titles.length, "vertical");
    if (target !== null) {
      event.preventDefault();
      titles[target]!.focus();
    }
  };
  return (
    <TabStopContext.Provider value={{ key, setKey, current: section }}>
      <ul class="outline-list" ref={list} onKeyDown={onKeyDown}>
        <Entries nodes={nodes} depth={0} path="" onJump={onJump} />
      </ul>
    </TabStopContext.Provider>
  );
}

/** Entries drawn at first in one list; an outline can hold 100,000 entries side by side. */
export const outlineBatch = 500;

interface EntriesProps {
  nodes: readonly OutlineNode[];
  depth: number;
  /** The parent's position followed by ".", or "" at the top level. */
  path: string;
  onJump: (page: number, path: readonly number[]) => void;
}

/** The entries of one list, a batch at a time, with a button that draws the next batch. */
function Entries({ nodes, depth, path, onJump }: EntriesProps) {
  const [shown, setShown] = useState(outlineBatch);
  const rest = nodes.length - shown;
  return (
    <>
      {nodes.slice(0, shown).map((node, i) => (
        <OutlineItem key={i} node={node} depth={depth} path={`${path}${i}`} onJump={onJump} />
      ))}
      {rest > 0 && (
        <li>
          <button
            type="button"
            class="outline-more"
            style={{ marginLeft: `${22 + 14 * depth}px` }}
            onClick={() => setShown(shown + outlineBatch)}
          >
            Show {Math.min(rest, outlineBatch)} more of {rest}
          </button>
        </li>
      )}
    </>
  );
}

export interface OutlineItemProps {
  node: OutlineNode;
  depth: number;
  /** The entry's position in the tree, as in `TabStop.key`. */
  path: string;
  onJump: (page: number, path: readonly number[]) => void;
}

function titleIn(element: Element | null | undefined): HTMLElement | null {
  return element?.querySelector<HTMLElement>(":scope > .outline-row > .outline-title") ?? null;
}

/** One entry and, while expanded, its children. Only the top level starts expanded. */
export function OutlineItem({ node, depth, path, onJump }: OutlineItemProps) {
  const [expanded, setExpanded] = useState(depth === 0);
  const stop = useContext(TabStopContext);
  const item = useRef<HTMLLIElement>(null);
  const hasChildren = node.children.length > 0;
  const page = node.page;
  const isCurrent = stop.current === path;
  const holdsCurrent = stop.current?.startsWith(`${path}.`) ?? false;
  // The current section is shown: the entries above it open, and it scrolls into view.
  useEffect(() => {
    if (holdsCurrent) {
      setExpanded(true);
    } else if (isCurrent) {
      titleIn(item.current)?.scrollIntoView?.({ block: "nearest" });
    }
  }, [isCurrent, holdsCurrent]);
  const toggle = (open: boolean) => {
    setExpanded(open);
    // The tab stop never hides inside a collapsed entry.
    if (!open && stop.key.startsWith(`${path}.`)) {
      stop.setKey(path);
    }
  };
  const onKeyDown = (event: KeyboardEvent) => {
    if (event.key === "ArrowRight" && hasChildren) {
      event.preventDefault();
      if (expanded) {
        titleIn(item.current?.querySelector(":scope > .outline-list > li"))?.focus();
      } else {
        toggle(true);
      }
    } else if (event.key === "ArrowLeft") {
      event.preventDefault();
      if (hasChildren && expanded) {
        toggle(false);
      } else {
        titleIn(item.current?.parentElement?.closest("li"))?.focus();
      }
    }
  };
  return (
    <li ref={item}>
      <div class="outline-row" style={{ paddingLeft: `${8 + 14 * depth}px` }}>
        {hasChildren ? (
          <button
            type="button"
            class="twisty"
            tabIndex={-1}
            aria-label={expanded ? "Collapse" : "Expand"}
            aria-expanded={expanded}
            onClick={() => toggle(!expanded)}
          >
            {expanded ? "▾" : "▸"}
          </button>
        ) : (
          <span class="twisty" />
        )}
        <button
          type="button"
          class={isCurrent ? "outline-title outline-current" : "outline-title"}
          title={node.title}
          aria-current={isCurrent ? "location" : undefined}
          // Still focusable, so that the keys reach the entries below it.
          aria-disabled={page === null}
          aria-expanded={hasChildren ? expanded : undefined}
          tabIndex={stop.key === path ? 0 : -1}
          onFocus={() => stop.setKey(path)}
          onKeyDown={onKeyDown}
          onClick={() => {
            if (page !== null) {
              onJump(page, path.split(".").map(Number));
            }
          }}
        >
          {node.title === "" ? "Untitled" : node.title}
        </button>
      </div>
      {hasChildren && expanded && (
        <ul class="outline-list">
          <Entries nodes={node.children} depth={depth + 1} path={`${path}.`} onJump={onJump} />
        </ul>
      )}
    </li>
  );
}
