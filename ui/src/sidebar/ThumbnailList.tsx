import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { pure } from "../pure";
import { rovingTarget } from "../shell/roving";
import { tileUrl } from "../tiles";
import { pageName } from "../pageLabels";
import type { DocumentId, DocumentInfo, PageLabels } from "../types";
import { devicePixelRatio } from "../viewer/pixelRatio";
import { ImageSlot } from "../viewer/ImageSlot";
import { imageClass } from "../viewer/nightImage";
import { TilePriority, useTileImage } from "../viewer/tileLoader";
import { tileWidth, visibleRange } from "../visibility";
import { useVisiblePages, wantedPages } from "../viewer/visiblePages";
import type { PageSet } from "../viewer/hits";
import {
  assumedViewHeight,
  thumbnailBoxes,
  thumbOverscan,
  thumbScrollTarget,
  thumbWidth,
  type ThumbBox,
} from "./thumbnails";

export interface ThumbnailListProps {
  doc: DocumentInfo;
  current: number;
  /** The document's page labels, which name the thumbnails. */
  labels?: PageLabels | undefined;
  dark: boolean;
  hitPages: PageSet;
  onJump: (page: number) => void;
}

/** Page thumbnails of one document; only those near the visible part of the list exist. */
export function ThumbnailList({ doc, current, labels, dark, hitPages, onJump }: ThumbnailListProps) {
  const element = useRef<HTMLDivElement>(null);
  const [offset, setOffset] = useState(0);
  const [height, setHeight] = useState(0);
  const frame = useRef<number | null>(null);
  // The list's scroll offset as of its last scroll event. Reading it back from the element after
  // a render would make the web view lay the page out again in the middle of the frame.
  const scrollTop = useRef(0);
  const geometry = useMemo(() => thumbnailBoxes(doc.pages), [doc.pages]);

  useLayoutEffect(() => {
    const observer = new ResizeObserver((entries) => {
      setHeight(entries[entries.length - 1]!.contentRect.height);
    });
    observer.observe(element.current!);
    return () => {
      observer.disconnect();
      if (frame.current !== null) {
        cancelAnimationFrame(frame.current);
      }
    };
  }, []);

  const onScroll = () => {
    scrollTop.current = element.current?.scrollTop ?? 0;
    if (frame.current === null) {
      frame.current = requestAnimationFrame(() => {
        frame.current = null;
        setOffset(scrollTop.current);
      });
    }
  };

  const reveal = (index: number) => {
    const box = geometry.boxes[index];
    if (!box) {
      return;
    }
    const target = thumbScrollTarget(box, scrollTop.current, height);
    if (target !== null) {
      const reachable = Math.max(0, Math.min(target, geometry.totalHeight - height));
      element.current!.scrollTop = reachable;
      scrollTop.current = reachable;
      setOffset(reachable);
    }
  };

  // Keep the current page's thumbnail in view; also once the list's height becomes known.
  const measured = height > 0;
  useLayoutEffect(() => reveal(current), [current, measured, geometry]);

  // The list is one stop of the Tab key: the current page's thumbnail, or while the arrow keys
  // move through the list, the one they moved to.
  const [keyed, setKeyed] = useState<number | null>(null);
  const stop = keyed ?? current;
  const focusNext = useRef<number | null>(null);
  useLayoutEffect(() => {
    if (focusNext.current !== null) {
      element.current!.querySelector<HTMLElement>(`[data-thumb="${focusNext.current}"]`)?.focus({ preventScroll: true });
      focusNext.current = null;
    }
  });
  const onKeyDown = (event: KeyboardEvent) => {
    const target = rovingTarget(event.key, stop, geometry.boxes.length, "vertical");
    if (target === null) {
      return;
    }
    event.preventDefault();
    setKeyed(target);
    focusNext.current = target;
    reveal(target);
    onJump(target);
  };
  const onFocusOut = (event: FocusEvent) => {
    if (!element.current!.contains(event.relatedTarget as Node | null)) {
      setKeyed(null);
    }
  };

  const range = visibleRange(geometry.boxes, offset, measured ? height : assumedViewHeight);
  const width = tileWidth(thumbWidth, devicePixelRatio());
  const items = [];
  const first = Math.max(0, range.first - thumbOverscan);
  const last = Math.min(geometry.boxes.length - 1, range.last + thumbOverscan);
  useVisiblePages(doc.id, wantedPages(first, last, []));
  const thumb = (index: number) => (
    <Thumb
      key={index}
      doc={doc.id}
      index={index}
      box={geometry.boxes[index]!}
      width={width}
      name={pageName(index, labels)}
      dark={dark}
      isCurrent={index === current}
      isStop={index === stop}
      hasHits={hitPages.has(index)}
      onJump={onJump}
    />
  );
  // The tab stop exists also while it is scrolled out of sight.
  if (stop < first && geometry.boxes[stop]) {
    items.push(thumb(stop));
  }
  for (let index = first; index <= last; index++) {
    items.push(thumb(index));
  }
  if (stop > last && geometry.boxes[stop]) {
    items.push(thumb(stop));
  }

  return (
    <div class="thumbs" ref={element} onScroll={onScroll} onKeyDown={onKeyDown} onFocusOut={onFocusOut}>
      <div class="thumbs-canvas" style={{ height: `${geometry.totalHeight}px` }}>
        {items}
      </div>
    </div>
  );
}

interface ThumbProps {
  doc: DocumentId;
  index: number;
  box: ThumbBox;
  /** Image width in device pixels. */
  width: number;
  /** What the caption calls the page. */
  name: string;
  dark: boolean;
  isCurrent: boolean;
  /** The list's stop of the Tab key. */
  isStop: boolean;
  hasHits: boolean;
  onJump: (page: number) => void;
}

/** One thumbnail; redrawn only when its own inputs change (e.g. it becomes the current page). */
const Thumb = pure(function Thumb(props: ThumbProps) {
  const { doc, index, box, width, name, dark, isCurrent, isStop, hasHits, onJump } = props;
  // Thumbnails load after the pages of the column; one that cannot be rendered stays blank.
  const { image, shown } = useTileImage(tileUrl(doc, index, width, dark), TilePriority.Thumbnail);
  return (
    <button
      type="button"
      class={isCurrent ? "thumb thumb-current" : "thumb"}
      style={{ top: `${box.top}px`, height: `${box.height}px` }}
      aria-label={hasHits ? `Page ${name}, has search results` : `Page ${name}`}
      aria-current={isCurrent ? "page" : undefined}
      tabIndex={isStop ? 0 : -1}
      data-thumb={index}
      onClick={() => onJump(index)}
    >
      <div class="thumb-frame" style={{ width: `${thumbWidth}px`, height: `${box.frameHeight}px` }}>
        {image !== null && (
          <ImageSlot image={image} class={imageClass("thumb-img", shown, dark)} alt="" />
        )}
        {hasHits && <span class="thumb-dot" aria-hidden="true" />}
      </div>
      <div class="thumb-label">{name}</div>
    </button>
  );
});
