// The runs each text layer on the pages shows, so that a point of a page finds its place in the
// text from the runs' geometry (see textPoint) and that place its node in the layer.

import type { TextRun } from "../types";
import { textLayerClass } from "./readingText";
import type { TextPosition } from "./textPoint";

interface LayerText {
  runs: readonly TextRun[];
  /** The page's width ÷ height. */
  aspect: number;
  /** The runs' spans in the layer, found when first needed. */
  spans?: Element[];
}

const layers = new WeakMap<Element, LayerText>();

/** Tells what `layer` shows; called again whenever its runs change. */
export function registerTextLayer(layer: Element, runs: readonly TextRun[], aspect: number): void {
  layers.set(layer, { runs, aspect });
}

/** What the text layer of `page` shows, when it has one. */
export function pageText(page: Element): (LayerText & { layer: Element }) | null {
  const layer = page.querySelector(`.${textLayerClass}`);
  const text = layer ? layers.get(layer) : undefined;
  return layer && text ? { ...text, layer } : null;
}

/** A place in the document's nodes: a text node of a run and an offset in it. */
export interface NodePoint {
  node: Node;
  offset: number;
}

/** The node and offset of a place in `layer`'s text. */
export function nodePoint(layer: Element, position: TextPosition): NodePoint | null {
  const text = layers.get(layer);
  if (!text) {
    return null;
  }
  text.spans ??= [...layer.querySelectorAll(":scope > span")];
  const node = text.spans[position.run]?.firstChild;
  if (!node) {
    return null;
  }
  return { node, offset: Math.min(position.offset, node.textContent?.length ?? 0) };
}
