import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import {
  fitScale,
  keptScrollOffset,
  layoutPages,
  pageGap,
  type FitMode,
  type Layout,
  type Size,
} from "../layout";
import { pure } from "../pure";
import type { ScrollRequest } from "../reader/state";
import type { DocumentInfo } from "../types";
import { mostVisiblePage, tileWidth, visibleRange } from "../visibility";
import { devicePixelRatio } from "./pixelRatio";
import type { HitsByPage } from "./hits";
import { PageView } from "./PageView";

/** Page views kept beyond each end of the visible range. */
const overscan = 2;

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
}

/**
 * The scrolling column of the active document's pages. Created afresh for each document; only
 * the pages on screen and a couple on either side exist as page views. The reader's page changes
 * do not redraw it; its own scrolling does.
 */
export const Viewer = pure(function Viewer(props: ViewerProps) {
  const { doc, fit, zoom, dark, onPageChange, scrollTo, onScrollHandled, hits, currentHit } = props;
  const element = useRef<HTMLDivElement>(null);
  const [size, setSize] = useState<Size>({ width: 0, height: 0 });
  const [offset, setOffset] = useState(0);
  const [current, setCurrent] = useState(0);
  const reported = useRef<number | null>(null);
  const frame = useRef<number | null>(null);
  const previous = useRef<{ scale: number; layout: Layout } | null>(null);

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
    };
  }, []);

  // Scroll events can come many times a frame; the position is read once per frame.
  const onScroll = () => {
    if (frame.current !== null) {
      return;
    }
    frame.current = requestAnimationFrame(() => {
      frame.current = null;
      setOffset(element.current?.scrollTop ?? 0);
    });
  };

  const scale = fitScale(fit, zoom, doc.pages, size, current);
  const layout = useMemo(() => layoutPages(doc.pages, scale, size.width), [doc.pages, scale, size.width]);

  const scrollElementTo = (top: number) => {
    const el = element.current!;
    el.scrollTop = top;
    setOffset(el.scrollTop);
  };

  // Keep the reading position across a scale change, before the new layout is painted.
  useLayoutEffect(() => {
    const last = previous.current;
    previous.current = { scale, layout };
    if (!last || last.scale === scale) {
      return;
    }
    const kept = keptScrollOffset(last.scale, scale, last.layout, layout, current, offset);
    if (kept !== null) {
      scrollElementTo(kept);
    }
  }, [scale, layout]);

  // Scroll requests wait until the viewer knows its size; they run after the position is kept.
  useLayoutEffect(() => {
    if (!scrollTo || size.width <= 0 || size.height <= 0) {
      return;
    }
    const box = layout.pages[scrollTo.page];
    if (box) {
      const target =
        scrollTo.at === undefined
          ? box.top - pageGap
          : box.top + scrollTo.at * box.height - size.height / 3;
      scrollElementTo(Math.max(0, target));
    }
    onScrollHandled(scrollTo);
  }, [scrollTo, size, layout]);

  const range = visibleRange(layout.pages, offset, size.height);
  const most = mostVisiblePage(layout.pages, offset, size.height);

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
  const views = [];
  if (measured) {
    const last = Math.min(doc.pages.length - 1, range.last + overscan);
    for (let index = Math.max(0, range.first - overscan); index <= last; index++) {
      const box = layout.pages[index]!;
      views.push(
        <PageView
          key={index}
          doc={doc.id}
          index={index}
          box={box}
          renderWidth={tileWidth(box.width, ratio)}
          dark={dark}
          hits={hits.get(index)}
          currentHit={currentHit}
        />,
      );
    }
  }

  return (
    <div class="viewer" tabIndex={0} ref={element} onScroll={onScroll}>
      <div
        class="canvas"
        style={{ height: `${layout.totalHeight}px`, width: `${layout.contentWidth}px` }}
      >
        {views}
      </div>
    </div>
  );
});
