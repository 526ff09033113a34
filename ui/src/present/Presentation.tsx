import { useEffect, useRef, useState } from "preact/hooks";
import type { Size } from "../layout";
import { tileUrl } from "../tiles";
import { pageName } from "../pageLabels";
import type { DocumentInfo, PageLabels, PageSize } from "../types";
import { rotatedPages, type Rotation } from "../view/rotation";
import { pageImageWidth } from "../visibility";
import { ImageSlot } from "../viewer/ImageSlot";
import { devicePixelRatio } from "../viewer/pixelRatio";
import { TilePriority, prefetchTile, useTileImage, type TileLoad } from "../viewer/tileLoader";

/** The pointer and the bar hide after the pointer has been still this long. */
export const idleMs = 2000;

export interface PresentationProps {
  doc: DocumentInfo;
  page: number;
  rotation: Rotation;
  /** The document's page labels, which name the pages. */
  labels?: PageLabels | undefined;
  onNext: () => void;
  onEnd: () => void;
}

/** The box of a page shown whole and centred on a screen, in whole CSS pixels. */
export function presentedBox(page: PageSize, screen: Size): { left: number; top: number; width: number; height: number } {
  const scale = Math.min(screen.width / page.width, screen.height / page.height);
  const usable = Number.isFinite(scale) && scale > 0 ? scale : 1;
  const width = Math.max(1, Math.round(page.width * usable));
  const height = Math.max(1, Math.round(page.height * usable));
  return { left: Math.round((screen.width - width) / 2), top: Math.round((screen.height - height) / 2), width, height };
}

function useScreenSize(): Size {
  const [size, setSize] = useState<Size>({ width: window.innerWidth, height: window.innerHeight });
  useEffect(() => {
    const onResize = () => setSize({ width: window.innerWidth, height: window.innerHeight });
    window.addEventListener("resize", onResize);
    return () => window.removeEventListener("resize", onResize);
  }, []);
  return size;
}

/** True once the pointer has been still for `idleMs`; any move makes it false again. */
function usePointerIdle(): boolean {
  const [idle, setIdle] = useState(false);
  useEffect(() => {
    let timer = window.setTimeout(() => setIdle(true), idleMs);
    const onMove = () => {
      setIdle(false);
      clearTimeout(timer);
      timer = window.setTimeout(() => setIdle(true), idleMs);
    };
    window.addEventListener("mousemove", onMove);
    return () => {
      clearTimeout(timer);
      window.removeEventListener("mousemove", onMove);
    };
  }, []);
  return idle;
}

/**
 * The presentation: one page at a time, fitted to the screen on black. The next page's image is
 * loaded ahead, so that stepping to it shows it at once. The keys are the window's (see
 * keyboard.ts); a click steps on.
 */
export function Presentation({ doc, page, rotation, labels, onNext, onEnd }: PresentationProps) {
  const screen = useScreenSize();
  const idle = usePointerIdle();
  const pages = rotatedPages(doc.pages, rotation);
  const ratio = devicePixelRatio();
  const urlOf = (index: number) =>
    tileUrl(doc.id, index, pageImageWidth(presentedBox(pages[index]!, screen).width, ratio), false, rotation);
  const box = presentedBox(pages[page]!, screen);
  const url = urlOf(page);
  const { shown, image, failed } = useTileImage(url, TilePriority.Visible);

  const ahead = useRef<{ url: string; load: TileLoad } | null>(null);
  const nextUrl = page + 1 < doc.page_count ? urlOf(page + 1) : null;
  useEffect(() => {
    // A load ahead that is no longer the next page (or this one) is dropped.
    if (ahead.current && ahead.current.url !== url && ahead.current.url !== nextUrl) {
      ahead.current.load.cancel();
      ahead.current = null;
    }
    if (nextUrl !== null && ahead.current?.url !== nextUrl) {
      ahead.current = { url: nextUrl, load: prefetchTile(nextUrl) };
    }
  }, [url, nextUrl]);
  useEffect(() => () => ahead.current?.load.cancel(), []);

  const n = page + 1;
  return (
    <div
      class={idle ? "presentation presentation-idle" : "presentation"}
      role="dialog"
      aria-label="Presentation"
      onClick={onNext}
    >
      <div
        class="presentation-page"
        data-page={n}
        style={{ left: `${box.left}px`, top: `${box.top}px`, width: `${box.width}px`, height: `${box.height}px` }}
      >
        {image !== null && (
          <ImageSlot image={image} class="page-img" alt={`Page ${n}`} width={shown === url ? box.width : null} />
        )}
        {failed && <div class="page-error">Could not render page {n}</div>}
      </div>
      <div class="presentation-bar" onClick={(event) => event.stopPropagation()}>
        <span>
          Page {pageName(page, labels)} of {doc.page_count}
        </span>
        <button type="button" onClick={onEnd}>
          End presentation
        </button>
      </div>
    </div>
  );
}
