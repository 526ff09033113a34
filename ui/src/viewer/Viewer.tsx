import { useCallback, useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { keptScrollOffset, pageGap, zoomOfScale, type FitMode, type PageBox, type Size } from "../layout";
import { pure } from "../pure";
import { showColumn } from "../reader/directScroll";
import type { ScrollRequest } from "../reader/state";
import type { DocumentInfo, LinkTarget, PageLabels } from "../types";
import { tileUrl } from "../tiles";
import { pageImageWidth } from "../visibility";
import type { SpreadLayout } from "../view/spreads";
import {
  keptAcrossLayouts,
  offsetsShowing,
  pagesInView,
  pointAtCentre,
  pointOnPage,
  plainView,
  viewLayout,
  viewScale,
  type PagePoint,
  type ViewMode,
} from "../view/viewLayout";
import { clampZoom, useWheelZoom, zoomAfterWheel } from "../view/wheelZoom";
import { devicePixelRatio } from "./pixelRatio";
import { holdsHit, type HitsByPage } from "./hits";
import { noPagesLabel, openingLabel } from "./labels";
import { PageView } from "./PageView";
import { usePrefetch } from "./prefetch";
import { canvasHeight, driftsFromThumb, followScroll, placeAt, type ScrollPlace } from "./scrollWindow";
import { TilePriority, tileQueue } from "./tileLoader";
import { useVisiblePages, wantedPages } from "./visiblePages";
import { useZoomAhead } from "./zoomAhead";

/** Page views kept beyond each end of the visible range. */
const overscan = 2;
/** At most this many pages are loaded ahead for each place the reader may go to next. */
const maxAheadPerTarget = 3;
/** After scrolling stops for this long, the scroll bar's thumb is moved to where the view is. */
const settleMs = 200;
/** The queue held from a render to its layout effects: the next task at the latest. */
const renderPauseLapseMs = 0;
/** Thumbnails wait for the first page this long at most. */
const thumbnailHoldLapseMs = 1_500;

export interface ViewerProps {
  doc: DocumentInfo;
  fit: FitMode;
  zoom: number;
  dark: boolean;
  onPageChange: (page: number) => void;
  scrollTo: ScrollRequest | null;
  onScrollHandled: (request: ScrollRequest) => void;
  hits: HitsByPage;
  currentHit: number;
  /** Places the reader is likely to go to next: the pages seen there are loaded ahead. */
  prefetchTargets?: readonly ScrollRequest[];
  /** Follows a link of a page; a stable function, so that pages are not redrawn for it. */
  onFollowLink: (target: LinkTarget) => void;
  /** The document's page labels, which name the pages links go to. */
  labels?: PageLabels | undefined;
  /** The document's turn, and spreads; upright in one column when absent. */
  mode?: ViewMode;
  /** Ctrl+wheel or a pinch asks for this zoom, about the pointer. */
  onZoom?: (zoom: number) => void;
}

/** The column offset that a scroll request leads to: `at` of the page (a fraction of its height)
 * at `viewAt` of the view's height (a third unless given), or the top of the page's row with the
 * gap above it. */
function targetOffset(box: PageBox, rowTop: number, request: ScrollRequest, viewHeight: number): number {
  const { at, viewAt } = request;
  return Math.max(
    0,
    at === undefined ? rowTop - pageGap : box.top + at * box.height - viewHeight * (viewAt ?? 1 / 3),
  );
}

/**
 * The scrolling column of the active document's pages. Created afresh for each document; only
 * the pages on screen and a couple on either side exist as page views. The reader's page changes
 * do not redraw it; its own scrolling does.
 */
export const Viewer = pure(function Viewer(props: ViewerProps) {
  const { doc, fit, zoom, dark, onPageChange, scrollTo, onScrollHandled, hits, currentHit, onFollowLink } = props;
  const element = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  // The column offset of the view and of the scrolling element's top (see scrollWindow).
  const [place, setPlace] = useState<ScrollPlace>({ origin: 0, offset: 0, scrollTop: 0 });
  const [current, setCurrent] = useState(0);
  const [drawn, setDrawn] = useState(false);
  const reported = useRef<number | null>(null);
  const frame = useRef<number | null>(null);
  const settle = useRef<number | null>(null);
  const previous = useRef<{ scale: number; layout: SpreadLayout; mode: ViewMode; size: Size } | null>(null);
  const mode = props.mode ?? plainView;
  // Horizontal scroll position: in spreads the page of a pair seen most is the current one.
  const [left, setLeft] = useState(0);
  // The page last gone to: current while its row is, though its pair partner shows as much.
  const [chosen, setChosen] = useState<number | null>(null);
  // A wheel zoom's point to keep under the pointer, kept while the pointer stays; `due` while a
  // zoom asked for has not been drawn yet. And the zoom asked for but not drawn yet.
  const anchor = useRef<{ point: PagePoint; atX: number; atY: number; due: boolean } | null>(null);
  const wantedZoom = useRef<number | null>(null);
  const placeRef = useRef(place);
  placeRef.current = place;
  const offset = place.offset;

  useLayoutEffect(() => {
    const observer = new ResizeObserver((entries) => {
      const box = entries[entries.length - 1]!.contentRect;
      setSize((old) =>
        old.width === box.width && old.height === box.height
          ? old
          : { width: box.width, height: box.height },
      );
    });
    observer.observe(element.current!);
    return () => {
      observer.disconnect();
      if (frame.current !== null) {
        cancelAnimationFrame(frame.current);
      }
      if (settle.current !== null) {
        clearTimeout(settle.current);
      }
    };
  }, []);

  const scale = viewScale(fit, zoom, doc.pages, size, mode);
  const layout = useMemo(
    () => viewLayout(doc.pages, scale, size.width, mode),
    [doc.pages, scale, size.width, mode],
  );
  const scaleRef = useRef(scale);
  scaleRef.current = scale;

  useWheelZoom(element, (step, at) => {
    const el = element.current;
    if (!el || !props.onZoom) {
      return;
    }
    const from = wantedZoom.current ?? zoomOfScale(scaleRef.current);
    const to = "pixels" in step ? zoomAfterWheel(from, step.pixels) : clampZoom(from * step.factor);
    if (to === from) {
      return;
    }
    const bounds = el.getBoundingClientRect();
    const atX = at.clientX - bounds.left;
    const atY = at.clientY - bounds.top;
    const kept = anchor.current;
    if (!kept || kept.atX !== atX || kept.atY !== atY) {
      const drawnLayout = previous.current?.layout ?? layout;
      const point = pointOnPage(drawnLayout, el.scrollLeft + atX, placeRef.current.offset + atY);
      anchor.current = point ? { point, atX, atY, due: true } : null;
    } else {
      kept.due = true;
    }
    wantedZoom.current = to;
    props.onZoom(to);
  }, () => {
    // The next zoom starts from wherever the reader has scrolled to meanwhile.
    anchor.current = null;
  });
  const geometry = useRef({ total: layout.totalHeight, view: size.height });
  geometry.current = { total: layout.totalHeight, view: size.height };

  const show = (wanted: ScrollPlace) => {
    const el = element.current!;
    if (el.scrollTop !== wanted.scrollTop) {
      el.scrollTop = wanted.scrollTop;
    }
    // The element stops at the end of its content; the view is where it stopped.
    const scrollTop = el.scrollTop;
    const next =
      scrollTop === wanted.scrollTop ? wanted : { ...wanted, offset: wanted.origin + scrollTop, scrollTop };
    const was = placeRef.current;
    if (next.origin === was.origin && next.offset === was.offset && next.scrollTop === was.scrollTop) {
      return;
    }
    placeRef.current = next;
    setPlace(next);
  };

  // Scroll events can come many times a frame; the position is read once per frame.
  const onScroll = () => {
    if (frame.current === null) {
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        const { total, view } = geometry.current;
        show(followScroll(placeRef.current, element.current?.scrollTop ?? 0, total, view));
        setLeft(element.current?.scrollLeft ?? 0);
      });
    }
    if (settle.current !== null) {
      clearTimeout(settle.current);
      settle.current = null;
    }
    if (canvasHeight(geometry.current.total) >= geometry.current.total) {
      return;
    }
    settle.current = window.setTimeout(() => {
      settle.current = null;
      const { total, view } = geometry.current;
      if (driftsFromThumb(placeRef.current, total, view)) {
        show(placeAt(placeRef.current.offset, total, view));
      }
    }, settleMs);
  };

  const scrollElementTo = (top: number) => {
    show(placeAt(top, layout.totalHeight, size.height));
  };

  // Across a turn, spreads or a new size of the view the view keeps the reading position; a wheel
  // zoom keeps the point under the pointer, any other zoom the point at the centre of the view.
  // The kept place is drawn from the first render of the new layout, so the pages of the old
  // position are never asked for at the new size; the scrolling element follows before the frame
  // is painted.
  const last = previous.current;
  const changed = last !== null && (last.scale !== scale || last.mode !== mode);
  const sameView = changed && last.mode === mode;
  const point = !sameView
    ? null
    : anchor.current?.due
      ? anchor.current
      : last.size.width === size.width && last.size.height === size.height
        ? pointAtCentre(last.layout, left, offset, size)
        : null;
  const aboutPointer = point ? offsetsShowing(point.point, layout, point.atX, point.atY) : null;
  const keptOffset = !changed
    ? null
    : aboutPointer
      ? aboutPointer.top
      : sameView
        ? keptScrollOffset(last!.scale, scale, last!.layout, layout, current, offset)
        : keptAcrossLayouts(last!.layout, layout, current, offset);
  const kept =
    keptOffset === null
      ? null
      : placeAt(
          Math.max(0, Math.min(keptOffset, layout.totalHeight - size.height)),
          layout.totalHeight,
          size.height,
        );
  const shown = kept ?? place;
  useLayoutEffect(() => {
    previous.current = { scale, layout, mode, size };
    if (anchor.current?.due) {
      anchor.current.due = false;
    }
    wantedZoom.current = null;
    if (kept) {
      show(kept);
    }
    if (aboutPointer) {
      const el = element.current!;
      el.scrollLeft = Math.max(0, aboutPointer.left);
      setLeft(el.scrollLeft);
    }
  }, [scale, layout]);

  // Scroll requests wait until the viewer knows its size; they run after the position is kept,
  // each once (the reader clears a request without redrawing, so it may be passed again).
  const goTo = (request: ScrollRequest): boolean => {
    const box = layout.pages[request.page];
    if (size.width <= 0 || size.height <= 0 || !box) {
      return false;
    }
    scrollElementTo(targetOffset(box, layout.bands[request.page]!.top, request, size.height));
    setChosen(request.page);
    return true;
  };
  const handled = useRef<ScrollRequest | null>(null);
  useLayoutEffect(() => {
    if (!scrollTo || scrollTo === handled.current || size.width <= 0 || size.height <= 0) {
      return;
    }
    handled.current = scrollTo;
    goTo(scrollTo);
    onScrollHandled(scrollTo);
  }, [scrollTo, size, layout]);
  const goToNow = useRef(goTo);
  goToNow.current = goTo;
  useLayoutEffect(() => showColumn(doc.id, (request) => goToNow.current(request)), [doc.id]);

  const inView = pagesInView(
    layout,
    mode.spreads,
    {
      top: shown.offset,
      // A zoom about a point asks for the regions where the view will be, not where it was.
      left: aboutPointer ? Math.max(0, aboutPointer.left) : left,
      width: size.width,
      height: size.height,
    },
    chosen,
  );
  const range = { first: inView.first, last: inView.last };
  const most = inView.current;

  useEffect(() => {
    if (reported.current !== most) {
      reported.current = most;
      setCurrent(most);
      onPageChange(most);
    }
  }, [most]);

  // Nothing is requested before the first measurement: the scale is not known yet.
  const measured = size.width > 0 && size.height > 0;
  const ratio = devicePixelRatio();
  const firstView = Math.max(0, range.first - overscan);
  const lastView = Math.min(doc.pages.length - 1, range.last + overscan);
  const ahead = new Set<number>();
  for (const target of measured ? (props.prefetchTargets ?? []) : []) {
    const box = layout.pages[target.page];
    if (box) {
      const top = targetOffset(box, layout.bands[target.page]!.top, target, size.height);
      const seen = pagesInView(layout, mode.spreads, { top, left: 0, width: size.width, height: size.height }, null);
      for (let page = seen.first; page <= Math.min(seen.last, seen.first + maxAheadPerTarget - 1); page++) {
        if (page < firstView || page > lastView) {
          ahead.add(page);
        }
      }
    }
  }
  usePrefetch(
    [...ahead].map((page) =>
      tileUrl(doc.id, page, pageImageWidth(layout.pages[page]!.width, ratio), dark, mode.rotation),
    ),
  );
  useVisiblePages(doc.id, measured ? wantedPages(firstView, lastView, ahead) : []);
  useZoomAhead(measured && drawn ? { doc, scale, layout, offset: shown.offset, left, dark, mode, size, ratio } : null);

  // The page views ask for their images in their layout effects, which run before this view's:
  // holding the queue from this render to this view's layout effect makes the loads of one
  // update start together, the most urgent first.
  const resume = useRef<(() => void) | null>(null);
  resume.current ??= tileQueue().pause(renderPauseLapseMs);
  // A zoom, a jump or the first pages shown: the pages on screen load alone until drawn.
  const lastRange = useRef<{ first: number; last: number } | null>(null);
  const before = lastRange.current;
  if (measured && (changed || before === null || range.first > before.last || range.last < before.first)) {
    tileQueue().focusOnScreen();
  }
  useLayoutEffect(() => {
    if (measured) {
      lastRange.current = range;
    }
  });
  useLayoutEffect(() => {
    resume.current?.();
    resume.current = null;
  });
  useLayoutEffect(
    () => () => {
      resume.current?.();
      resume.current = null;
    },
    [],
  );
  const onDrawn = useCallback(() => setDrawn(true), []);
  // Thumbnails wait until the first page is in; held from the first render, before the sidebar's
  // effects ask for them.
  const thumbnailsHeld = useRef<(() => void) | null>(null);
  if (!drawn) {
    thumbnailsHeld.current ??= tileQueue().hold(thumbnailHoldLapseMs);
  }
  useLayoutEffect(() => {
    if (drawn) {
      thumbnailsHeld.current?.();
      thumbnailsHeld.current = null;
    }
  }, [drawn]);
  useLayoutEffect(() => () => thumbnailsHeld.current?.(), []);
  const views = [];
  if (measured) {
    const last = Math.min(doc.pages.length - 1, range.last + overscan);
    for (let index = Math.max(0, range.first - overscan); index <= last; index++) {
      const box = layout.pages[index]!;
      const onScreen = index >= range.first && index <= range.last;
      const pageHits = hits.get(index);
      views.push(
        <PageView
          key={index}
          doc={doc.id}
          index={index}
          box={box}
          top={box.top - shown.origin}
          renderWidth={pageImageWidth(box.width, ratio)}
          ratio={ratio}
          priority={index === most ? TilePriority.Current : onScreen ? TilePriority.Visible : TilePriority.Nearby}
          dark={dark}
          hits={pageHits}
          // Only the pages holding the shown result are drawn again when it changes.
          currentHit={holdsHit(pageHits, currentHit) ? currentHit : -1}
          onDrawn={drawn ? undefined : onDrawn}
          onFollowLink={onFollowLink}
          rotation={mode.rotation}
          labels={props.labels}
        />,
      );
    }
  }

  return (
    <>
      <div class="viewer" tabIndex={0} ref={element} onScroll={onScroll}>
        <div
          class="canvas"
          style={{ height: `${canvasHeight(layout.totalHeight)}px`, width: `${layout.contentWidth}px` }}
        >
          {views}
        </div>
      </div>
      {doc.page_count === 0 ? (
        <div class="viewer-opening" role="status">
          {noPagesLabel(doc.path)}
        </div>
      ) : (
        !drawn && (
          <div class="viewer-opening" role="status">
            {openingLabel(doc.path)}
          </div>
        )
      )}
    </>
  );
});
