// What the reader's context menu offers, as plain data: a list of sources, each giving the items
// that fit where the menu was asked for. Features add their own source (a form field its edit
// menu, annotations their properties); an item whose feature is absent is simply not offered.

import type { LinkTarget } from "../types";

/** Where the menu was asked for, and what was there. */
export interface MenuFacts {
  /** The page text selected, its white space collapsed; empty without a selection. */
  selection: string;
  /** The link under the pointer, as the link layer marks it; null elsewhere. */
  link: LinkTarget | null;
  /** The element the menu was asked for on, for sources that look for their own (a form field). */
  target: Element | null;
}

export interface MenuItem {
  label: string;
  run: () => void;
  /** Offered but greyed out (Back with nowhere to go back to); enabled when absent. */
  disabled?: boolean;
}

/** The items of one group of the menu; the groups are set apart by separators. */
export type MenuSource<Host> = (facts: MenuFacts, host: Host) => readonly MenuItem[];

/** An ordered list of sources; `add` puts a feature's source first or last. */
export class MenuSources<Host> {
  private readonly sources: MenuSource<Host>[];

  constructor(sources: readonly MenuSource<Host>[]) {
    this.sources = [...sources];
  }

  add(source: MenuSource<Host>, where: "first" | "last" = "last"): () => void {
    if (where === "first") {
      this.sources.unshift(source);
    } else {
      this.sources.push(source);
    }
    return () => {
      const index = this.sources.indexOf(source);
      if (index >= 0) {
        this.sources.splice(index, 1);
      }
    };
  }

  /** The menu's groups for `facts`, the empty ones left out. */
  groups(facts: MenuFacts, host: Host): MenuItem[][] {
    return this.sources.map((source) => [...source(facts, host)]).filter((group) => group.length > 0);
  }
}

/** The first `limit` characters of a selection, for the Find item's label. */
export function selectionLabel(selection: string, limit = 30): string {
  const characters = [...selection];
  return characters.length > limit ? `${characters.slice(0, limit).join("")}…` : selection;
}
