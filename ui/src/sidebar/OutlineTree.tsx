import { useState } from "preact/hooks";
import type { OutlineNode } from "../types";

export interface OutlineTreeProps {
  nodes: readonly OutlineNode[];
  onJump: (page: number) => void;
}

export function OutlineTree({ nodes, onJump }: OutlineTreeProps) {
  if (nodes.length === 0) {
    return <p class="outline-empty">This document has no outline.</p>;
  }
  return (
    <ul class="outline-list">
      {nodes.map((node, i) => (
        <OutlineItem key={i} node={node} depth={0} onJump={onJump} />
      ))}
    </ul>
  );
}

export interface OutlineItemProps {
  node: OutlineNode;
  depth: number;
  onJump: (page: number) => void;
}

/** One entry and, while expanded, its children. Only the top level starts expanded. */
export function OutlineItem({ node, depth, onJump }: OutlineItemProps) {
  const [expanded, setExpanded] = useState(depth === 0);
  const hasChildren = node.children.length > 0;
  const page = node.page;
  return (
    <li>
      <div class="outline-row" style={{ paddingLeft: `${8 + 14 * depth}px` }}>
        {hasChildren ? (
          <button
            type="button"
            class="twisty"
            aria-label={expanded ? "Collapse" : "Expand"}
            aria-expanded={expanded}
            onClick={() => setExpanded(!expanded)}
          >
            {expanded ? "▾" : "▸"}
          </button>
        ) : (
          <span class="twisty" />
        )}
        <button
          type="button"
          class="outline-title"
          title={node.title}
          disabled={page === null}
          onClick={() => {
            if (page !== null) {
              onJump(page);
            }
          }}
        >
          {node.title === "" ? "Untitled" : node.title}
        </button>
      </div>
      {hasChildren && expanded && (
        <ul class="outline-list">
          {node.children.map((child, i) => (
            <OutlineItem key={i} node={child} depth={depth + 1} onJump={onJump} />
          ))}
        </ul>
      )}
    </li>
  );
}
