// A zoom step shows the pages on screen scaled until their images at the new width have been
// rendered, sent and decoded. Once the view has been still for a moment, the pages a step in and
// a step out would show (the view keeps the point at its centre) are loaded ahead at those widths,
// so that a step shows them sharp at once. Only while the view is still and nothing else loads,
// at most two pages in and one out, and let go once the view has moved on.

import { useEffect, useRef } from "preact/hooks";
import { cssPixelsPerPoint, steppedZoom, zoomOfScale, type Size } from "../layout";
import { tileUrl } from "../tiles";
import type { DocumentInfo } from "../types";
import type { SpreadLayout } from "../view/spreads";
import { offsetsShowing, pagesInView, pointAtCentre, viewLayout, type ViewMode } from "../view/viewLayout";
import { pageImageWidth } from "../visibility";
import { usesRegions } from "./regionGrid";
import { dropReadyImage, prefetchTile, TilePriority, type TileLoad } from "./tileLoader";

/** The view must be still this long before the zoom steps are loaded ahead. */
export const zoomAheadStillMs = 400;

/**
 * The scales one zoom step in and one step out from `scale`, as the zoom keys set them, each with
 * how many of the pages it shows are loaded ahead: after a step out the pages beside the one seen
 * most already show, from their larger images.
 */
function zoomSteps(scale: number): { scale: number; pages: number }[] {
  const shown = zoomOfScale(scale);
  const steps = [
    { zoom: steppedZoom(shown, 1), pages: 2 },
    { zoom: steppedZoom(shown, -1), pages: 1 },
  ];
  return steps.flatMap(({ zoom, pages }) => (zoom === null ? [] : [{ scale: zoom * cssPixelsPerPoint, pages }]));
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
  return zoomSteps(view.scale).flatMap(({ scale, pages: most }) => {
    const next = viewLayout(doc.pages, scale, size.width, mode);
    const kept = offsetsShowing(centre.point, next, centre.atX, centre.atY);
    if (!kept) {
      return [];
    }
    const top = Math.max(0, Math.min(kept.top, next.totalHeight - size.height));
    const seen = pagesInView(next, mode.spreads, { top, left: Math.max(0, kept.left), width: size.width, height: size.height });
    const pages = [seen.current];
    for (let page = seen.first; page <= seen.last && pages.length < most; page++) {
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
 * They load only while no other image does, one at a time, and those not loaded yet are dropped
 * as soon as the view changes; one loaded stays until the view is still again elsewhere (a zoom
 * step takes it), or the view goes away.
 */
export function useZoomAhead(view: ZoomAheadView | null): void {
  const latest = useRef(view);
  latest.current = view;
  const held = useRef(new Set<string>());
  const key =
    view &&
    [view.doc.id, view.scale, view.offset, view.left, view.dark, view.size.width, view.size.height, view.ratio, view.mode.rotation, view.mode.spreads, view.mode.cover].join(" ");
  useEffect(() => {
    let loads: TileLoad[] = [];
    const keep = (wanted: readonly string[]) => {
      for (const url of held.current) {
        if (!wanted.includes(url)) {
          dropReadyImage(url);
          held.current.delete(url);
        }
      }
      for (const url of wanted) {
        held.current.add(url);
      }
      loads = wanted.map((url) => prefetchTile(url, TilePriority.Ahead));
    };
    if (key === null) {
      keep([]);
      return;
    }
    const timer = setTimeout(() => keep(latest.current ? zoomAheadUrls(latest.current) : []), zoomAheadStillMs);
    return () => {
      clearTimeout(timer);
      loads.forEach((load) => load.cancel());
    };
  }, [key]);
  useEffect(
    () => () => {
      held.current.forEach(dropReadyImage);
      held.current.clear();
    },
    [],
  );
}
