// Which outline entry holds the current page: the entry leading to the latest page at or before
// it; of several leading to that page, the last in reading order (a section over its chapter).

import type { OutlineNode } from "../types";

/** Each entry with a page, in reading order: its position ("0.2.1", as the tree keys it) and page. */
export function outlinePages(nodes: readonly OutlineNode[]): [string, number][] {
  const found: [string, number][] = [];
  // Depth first without recursion: outlines from files can nest deeply.
  const stack: [OutlineNode, string][] = [];
  const push = (list: readonly OutlineNode[], prefix: string) => {
    for (let i = list.length - 1; i >= 0; i--) {
      stack.push([list[i]!, `${prefix}${i}`]);
    }
  };
  push(nodes, "");
  for (let next = stack.pop(); next; next = stack.pop()) {
    const [node, key] = next;
    if (node.page !== null) {
      found.push([key, node.page]);
    }
    push(node.children, `${key}.`);
  }
  return found;
}

/** The position of the entry that holds `page`, or null when every entry leads further on. */
export function currentSection(entries: readonly [string, number][], page: number): string | null {
  let best: [string, number] | null = null;
  for (const entry of entries) {
    if (entry[1] <= page && (best === null || entry[1] >= best[1])) {
      best = entry;
    }
  }
  return best?.[0] ?? null;
}
