import { useLayoutEffect, useRef, useState } from "preact/hooks";
import { usePageRevision } from "../forms/FormLayer";
import { regionTileUrl } from "../tiles";
import type { DocumentId } from "../types";
import { ImageSlot } from "./ImageSlot";
import { imageClass } from "./nightImage";
import { maxRegionPageWidth, regionCells, regionSize, type RegionCell, type Rect } from "./regionGrid";
import { TilePriority, useTileImage } from "./tileLoader";

export interface RegionTilesProps {
  doc: DocumentId;
  index: number;
  /** The page's width in device pixels (the box's own, above the region threshold). */
  pageWidth: number;
  boxWidth: number;
  boxHeight: number;
  /** Device pixels per CSS pixel that `pageWidth` was computed for. */
  ratio: number;
  dark: boolean;
}

/** The part of the scrolling view that lies over `element`, in CSS pixels from its top-left. */
function viewOver(element: HTMLElement): Rect {
  const viewer = element.closest(".viewer") ?? document.documentElement;
  const view = viewer.getBoundingClientRect();
  const box = element.getBoundingClientRect();
  return { left: view.left - box.left, top: view.top - box.top, width: view.width, height: view.height };
}

function sameCells(a: readonly RegionCell[], b: readonly RegionCell[]): boolean {
  return a.length === b.length && a.every((cell, i) => cell.x === b[i]!.x && cell.y === b[i]!.y && cell.inView === b[i]!.inView);
}

/**
 * The regions of a page at full resolution over its preview, for the part of the page in view and
 * a margin of one region. They follow the view as it scrolls: regions that come into the margin
 * are asked for (those in view first), and those that leave it are dropped with their images.
 */
export function RegionTiles(props: RegionTilesProps) {
  const { doc, index, boxWidth, boxHeight, ratio, dark } = props;
  const pageWidth = Math.min(props.pageWidth, maxRegionPageWidth);
  // Pixel for pixel when the page is asked for at the box's own width.
  const cssPerPixel = pageWidth === props.pageWidth ? 1 / ratio : boxWidth / pageWidth;
  const element = useRef<HTMLDivElement>(null);
  const revision = usePageRevision(doc, index);
  const [cells, setCells] = useState<RegionCell[]>([]);
  const geometry = useRef({ pageWidth, boxWidth, boxHeight, cssPerPixel });
  geometry.current = { pageWidth, boxWidth, boxHeight, cssPerPixel };

  useLayoutEffect(() => {
    const el = element.current!;
    let frame: number | null = null;
    const measure = () => {
      frame = null;
      const next = regionCells({ ...geometry.current, view: viewOver(el) });
      setCells((old) => (sameCells(old, next) ? old : next));
    };
    const schedule = () => {
      frame ??= requestAnimationFrame(measure);
    };
    // Measured once the whole commit is in: the viewer scrolls to a kept place in its own layout
    // effect, which runs after this one.
    let alive = true;
    queueMicrotask(() => {
      if (alive) {
        measure();
      }
    });
    const viewer = el.closest(".viewer");
    viewer?.addEventListener("scroll", schedule, { passive: true });
    window.addEventListener("resize", schedule);
    return () => {
      alive = false;
      viewer?.removeEventListener("scroll", schedule);
      window.removeEventListener("resize", schedule);
      if (frame !== null) {
        cancelAnimationFrame(frame);
      }
    };
  }, []);

  // A new size or place of the page is measured again before the frame is painted, after the
  // viewer has scrolled to the place it keeps.
  useLayoutEffect(() => {
    queueMicrotask(() => {
      const el = element.current;
      if (el) {
        const next = regionCells({ ...geometry.current, view: viewOver(el) });
        setCells((old) => (sameCells(old, next) ? old : next));
      }
    });
  }, [pageWidth, boxWidth, boxHeight, cssPerPixel]);

  return (
    <div class="region-tiles" ref={element}>
      {cells.map((cell) => (
        <RegionTile
          key={`${pageWidth}:${cell.x}:${cell.y}`}
          url={regionTileUrl(doc, index, pageWidth, { x: cell.x, y: cell.y, size: regionSize }, dark, revision)}
          cell={cell}
          cssPerPixel={cssPerPixel}
          dark={dark}
        />
      ))}
    </div>
  );
}

interface RegionTileProps {
  url: string;
  cell: RegionCell;
  cssPerPixel: number;
  dark: boolean;
}

function RegionTile({ url, cell, cssPerPixel, dark }: RegionTileProps) {
  const { shown, image } = useTileImage(url, cell.inView ? TilePriority.Visible : TilePriority.Nearby);
  if (image === null) {
    return null;
  }
  return (
    <div class="region-tile" style={{ left: `${cell.left}px`, top: `${cell.top}px` }}>
      <ImageSlot
        image={image}
        class={imageClass("region-img", shown, dark)}
        alt=""
        // Drawn at the size of its own pixels, whatever it is cut to at the page's edges.
        width={image.naturalWidth * cssPerPixel}
      />
    </div>
  );
}
