import { useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { pure } from "../pure";
import { tileUrl } from "../tiles";
import type { DocumentId, DocumentInfo } from "../types";
import { devicePixelRatio } from "../viewer/pixelRatio";
import { tileWidth, visibleRange } from "../visibility";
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
  dark: boolean;
  hitPages: ReadonlySet<number>;
  onJump: (page: number) => void;
}

/** Page thumbnails of one document; only those near the visible part of the list exist. */
export function ThumbnailList({ doc, current, dark, hitPages, onJump }: ThumbnailListProps) {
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

  // Keep the current page's thumbnail in view; also once the list's height becomes known.
  const measured = height > 0;
  useLayoutEffect(() => {
    const box = geometry.boxes[current];
    const el = element.current!;
    if (!box) {
      return;
    }
    const target = thumbScrollTarget(box, scrollTop.current, height);
    if (target !== null) {
      const reachable = Math.max(0, Math.min(target, geometry.totalHeight - height));
      el.scrollTop = reachable;
      scrollTop.current = reachable;
      setOffset(reachable);
    }
  }, [current, measured, geometry]);

  const range = visibleRange(geometry.boxes, offset, measured ? height : assumedViewHeight);
  const width = tileWidth(thumbWidth, devicePixelRatio());
  const items = [];
  const last = Math.min(geometry.boxes.length - 1, range.last + thumbOverscan);
  for (let index = Math.max(0, range.first - thumbOverscan); index <= last; index++) {
    items.push(
      <Thumb
        key={index}
        doc={doc.id}
        index={index}
        box={geometry.boxes[index]!}
        width={width}
        dark={dark}
        isCurrent={index === current}
        hasHits={hitPages.has(index)}
        onJump={onJump}
      />,
    );
  }

  return (
    <div class="thumbs" ref={element} onScroll={onScroll}>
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
  dark: boolean;
  isCurrent: boolean;
  hasHits: boolean;
  onJump: (page: number) => void;
}

/** One thumbnail; redrawn only when its own inputs change (e.g. it becomes the current page). */
const Thumb = pure(function Thumb(props: ThumbProps) {
  const { doc, index, box, width, dark, isCurrent, hasHits, onJump } = props;
  const n = index + 1;
  return (
    <button
      type="button"
      class={isCurrent ? "thumb thumb-current" : "thumb"}
      style={{ top: `${box.top}px`, height: `${box.height}px` }}
      aria-label={hasHits ? `Page ${n}, has search results` : `Page ${n}`}
      aria-current={isCurrent ? "page" : undefined}
      onClick={() => onJump(index)}
    >
      <div class="thumb-frame" style={{ width: `${thumbWidth}px`, height: `${box.frameHeight}px` }}>
        <img
          class={dark ? "thumb-img page-img-dark" : "thumb-img"}
          src={tileUrl(doc, index, width)}
          alt=""
          draggable={false}
          decoding="async"
          // A page that cannot be rendered leaves its frame blank rather than a broken image.
          onError={(event) => {
            event.currentTarget.style.visibility = "hidden";
          }}
        />
        {hasHits && <span class="thumb-dot" aria-hidden="true" />}
      </div>
      <div class="thumb-label">{n}</div>
    </button>
  );
});
