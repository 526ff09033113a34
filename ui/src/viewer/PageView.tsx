import { useEffect, useRef, useState } from "preact/hooks";
import type { PageBox } from "../layout";
import { pure } from "../pure";
import { tileUrl } from "../tiles";
import type { DocumentId } from "../types";
import type { PageHit } from "./hits";

export interface PageViewProps {
  doc: DocumentId;
  index: number;
  box: PageBox;
  renderWidth: number;
  dark: boolean;
  hits: readonly PageHit[] | undefined;
  currentHit: number;
}

/**
 * One page of the column; redrawn only when its own inputs change, so scrolling draws just the
 * views that come into the column. A new image is loaded off-page and shown only once it has fully
 * loaded, so after a width change the previous image stays (scaled) until the sharper one is in.
 */
function PageViewContent({ doc, index, box, renderWidth, dark, hits, currentHit }: PageViewProps) {
  const [shown, setShown] = useState<string | null>(null);
  const [failed, setFailed] = useState(false);
  const generation = useRef(0);

  useEffect(() => {
    const url = tileUrl(doc, index, renderWidth);
    const mine = ++generation.current;
    const image = new Image();
    image.onload = () => {
      if (generation.current === mine) {
        setShown(url);
        setFailed(false);
      }
    };
    image.onerror = () => {
      if (generation.current === mine) {
        setFailed(true);
      }
    };
    image.src = url;
    return () => {
      image.onload = null;
      image.onerror = null;
    };
  }, [doc, index, renderWidth]);

  const n = index + 1;
  return (
    <div
      class="page"
      data-page={n}
      style={{ top: `${box.top}px`, left: `${box.left}px`, width: `${box.width}px`, height: `${box.height}px` }}
    >
      {shown !== null && (
        <img
          class={dark ? "page-img page-img-dark" : "page-img"}
          src={shown}
          alt={`Page ${n}`}
          draggable={false}
        />
      )}
      {hits?.map((hit) =>
        hit.rects.map((r, j) => (
          <div
            key={`${hit.index}-${j}`}
            class={hit.index === currentHit ? "hit hit-current" : "hit"}
            style={{
              left: `${r.x * 100}%`,
              top: `${r.y * 100}%`,
              width: `${r.w * 100}%`,
              height: `${r.h * 100}%`,
            }}
          />
        )),
      )}
      {failed && <div class="page-error">Could not render page {n}</div>}
    </div>
  );
}

export const PageView = pure(PageViewContent);
