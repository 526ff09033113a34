// A zoom step shows the pages on screen scaled until their images at the new width have been
// rendered, sent and decoded. Once the view has been still for a moment, the pages a step in and
// a step out would show are loaded ahead at those widths, so that a step shows them sharp at once.
// Only while the view is still, at most two pages a step, and let go once the view has moved on.

import { useEffect, useRef } from "preact/hooks";
import { cssPixelsPerPoint, steppedZoom, zoomOfScale, type Size } from "../layout";
import { tileUrl } from "../tiles";
import type { DocumentInfo } from "../types";
import type { SpreadLayout } from "../view/spreads";
import { offsetsShowing, pagesInView, pointAtCentre, viewLayout, type ViewMode } from "../view/viewLayout";
import { pageImageWidth } from "../visibility";
import { usesRegions } from "./regionGrid";
import { dropReadyImage, prefetchTile, type TileLoad } from "./tileLoader";

/** The view must be still this long before the zoom steps are loaded ahead. */
export const zoomAheadStillMs = 400;

/** The scales one zoom step in and one step out from `scale` (in first), as the zoom keys set them. */
export function zoomStepScales(scale: number): number[] {
  const shown = zoomOfScale(scale);
  return [steppedZoom(shown, 1), steppedZoom(shown, -1)]
    .filter((zoom): zoom is number => zoom !== null)
    .map((zoom) => zoom * cssPixelsPerPoint);
}

export interface ZoomAheadView {
  doc: DocumentInfo;
  scale: number;
  /** The layout drawn at `scale`, and where the view is in it. */
  layout: SpreadLayout;
  offset: number;
  left: number;
  dark: boolean;
  mode: ViewMode;
  size: Size;
  /** Device pixels per CSS pixel. */
  ratio: number;
}

/** Pages on screen after a step that are loaded ahead (the view keeps the point at its centre). */
const maxPagesAhead = 2;

/**
 * The image addresses the pages on screen after one zoom step in and one step out will ask for,
 * the page seen most first. A page that would be drawn in regions is left out: its regions depend
 * on where the view will be.
 */
export function zoomAheadUrls(view: ZoomAheadView): string[] {
  const { doc, layout, dark, mode, size, ratio } = view;
  const centre = pointAtCentre(layout, view.left, view.offset, size);
  if (!centre) {
    return [];
  }
  return zoomStepScales(view.scale).flatMap((scale) => {
    const next = viewLayout(doc.pages, scale, size.width, mode);
    const kept = offsetsShowing(centre.point, next, centre.atX, centre.atY);
    if (!kept) {
      return [];
    }
    const top = Math.max(0, Math.min(kept.top, next.totalHeight - size.height));
    const seen = pagesInView(next, mode.spreads, { top, left: Math.max(0, kept.left), width: size.width, height: size.height });
    const pages = [seen.current];
    for (let page = seen.first; page <= seen.last && pages.length < maxPagesAhead; page++) {
      if (page !== seen.current) {
        pages.push(page);
      }
    }
    return pages.flatMap((page) => {
      const width = pageImageWidth(next.pages[page]!.width, ratio);
      return mode.rotation === 0 && usesRegions(width) ? [] : [tileUrl(doc.id, page, width, dark, mode.rotation)];
    });
  });
}

/**
 * Loads the zoom steps of the pages on screen ahead once the view has been still; null: nothing.
 * An image loaded ahead is let go once the view has moved on to where it is no longer one of them,
 * or the view goes away.
 */
export function useZoomAhead(view: ZoomAheadView | null): void {
  const latest = useRef(view);
  latest.current = view;
  const held = useRef(new Map<string, TileLoad>());
  const key =
    view &&
    [view.doc.id, view.scale, view.offset, view.left, view.dark, view.size.width, view.size.height, view.ratio, view.mode.rotation, view.mode.spreads, view.mode.cover].join(" ");
  useEffect(() => {
    const keep = (wanted: readonly string[]) => {
      for (const [url, load] of held.current) {
        if (!wanted.includes(url)) {
          load.cancel();
          dropReadyImage(url);
          held.current.delete(url);
        }
      }
      for (const url of wanted) {
        if (!held.current.has(url)) {
          held.current.set(url, prefetchTile(url));
        }
      }
    };
    if (key === null) {
      keep([]);
      return;
    }
    const timer = setTimeout(() => keep(latest.current ? zoomAheadUrls(latest.current) : []), zoomAheadStillMs);
    return () => clearTimeout(timer);
  }, [key]);
  useEffect(
    () => () => {
      for (const [url, load] of held.current) {
        load.cancel();
        dropReadyImage(url);
      }
      held.current.clear();
    },
    [],
  );
}
