import { useLayoutEffect, useState } from "preact/hooks";
import type { PageBox } from "../layout";
import { AnnotationLayer } from "../annotations/AnnotationLayer";
import { pure } from "../pure";
import { FormLayer, usePageRevision } from "../forms/FormLayer";
import { revisionOf, tileUrl } from "../tiles";
import type { DocumentId, LinkTarget, PageLabels } from "../types";
import { overlayPlacement, type Rotation } from "../view/rotation";
import type { PageHit } from "./hits";
import { ImageSlot } from "./ImageSlot";
import { LinkLayer } from "./LinkLayer";
import { imageClass } from "./nightImage";
import { usesRegions, wholeImageWidth } from "./regionGrid";
import { RegionTiles } from "./RegionTiles";
import { TextLayer } from "./TextLayer";
import { isOnScreen, TilePriority, useTileImage } from "./tileLoader";

export interface PageViewProps {
  doc: DocumentId;
  index: number;
  box: PageBox;
  /** Where the box's top lies in the scrolling element (its column top, less the window's origin). */
  top: number;
  renderWidth: number;
  /** Device pixels per CSS pixel that `renderWidth` was computed for. */
  ratio: number;
  /** How urgently the image is wanted: on screen, or kept ready beside it. */
  priority: TilePriority;
  dark: boolean;
  hits: readonly PageHit[] | undefined;
  currentHit: number;
  /** Called once the page shows an image, or its failure. */
  onDrawn?: (() => void) | undefined;
  /** Follows a link of the page. */
  onFollowLink: (target: LinkTarget) => void;
  /** The document's page labels, which name the pages links go to. */
  labels?: PageLabels | undefined;
  /** The view's turn: the image is drawn turned, and the overlays turn with it. */
  rotation?: Rotation;
}

/**
 * One page of the column; redrawn only when its own inputs change, so scrolling draws just the
 * views that come into the column. A new image is loaded off-page and shown only once it has fully
 * loaded, so after a width change the previous image stays (scaled) until the sharper one is in.
 * Until the first image is in, the box shows a light placeholder.
 */
function PageViewContent(props: PageViewProps) {
  const { doc, index, box, top, renderWidth, ratio, priority, dark, hits, currentHit, onDrawn, onFollowLink } =
    props;
  const rotation = props.rotation ?? 0;
  // Above the region threshold the whole image is a preview under the regions in view. Regions are
  // drawn upright only: a turned page stays one image.
  const regions = rotation === 0 && usesRegions(renderWidth);
  // A page whose form values changed is asked for anew (its revision is part of the address).
  const revision = usePageRevision(doc, index);
  const url = tileUrl(doc, index, regions ? wholeImageWidth(renderWidth) : renderWidth, dark, rotation, revision);
  // Text, highlights and links are placed on the upright page; this layer turns them.
  const overlay = overlayPlacement(rotation, box.width, box.height);
  const { shown, image, failed } = useTileImage(url, priority);

  // A page that cannot be rendered counts as drawn too: its message is what there is to see.
  // Told before the frame is painted, so that whatever waits for it changes in the same frame.
  const settled = shown !== null || failed;
  useLayoutEffect(() => {
    if (settled) {
      onDrawn?.();
    }
  }, [settled, onDrawn]);

  // With a text layer, the page is read from its text and the image is decoration.
  const [hasText, setHasText] = useState(false);
  const n = index + 1;
  return (
    <div
      class={shown === null && !failed ? "page page-pending" : "page"}
      data-page={n}
      role="region"
      aria-label={`Page ${n}`}
      style={{ top: `${top}px`, left: `${box.left}px`, width: `${box.width}px`, height: `${box.height}px` }}
    >
      {image !== null && (
        <ImageSlot
          image={image}
          class={imageClass("page-img", shown, dark)}
          alt={hasText ? "" : `Page ${n}`}
          // The image made for this box is drawn at its own size (at most half a pixel off the
          // box); an image of another width, kept while the new one comes, stretches to the box.
          width={shown === url && !regions ? renderWidth / ratio : null}
        />
      )}
      {regions && (
        <RegionTiles
          doc={doc}
          index={index}
          pageWidth={renderWidth}
          boxWidth={box.width}
          boxHeight={box.height}
          ratio={ratio}
          dark={dark}
        />
      )}
      <div
        class="page-overlay"
        data-rotation={rotation}
        style={{ width: `${overlay.width}px`, height: `${overlay.height}px`, transform: overlay.transform }}
      >
      {/* Under the find highlights, which let the pointer through to it. */}
      {shown !== null && (
        <TextLayer
          doc={doc}
          index={index}
          // Laid out afresh for a turn: its runs keep the shape they were laid out in.
          key={rotation}
          width={overlay.width}
          height={overlay.height}
          urgent={isOnScreen(priority)}
          onText={setHasText}
        />
      )}
      {/* Over the text, so that a link is followed wherever its text lies. */}
      {shown !== null && (
        <LinkLayer doc={doc} index={index} urgent={isOnScreen(priority)} textIn={hasText} onFollow={onFollowLink} labels={props.labels} dark={dark} rotation={rotation} />
      )}
      {/* Over the links: a field is filled wherever it lies. */}
      {shown !== null && (
        <FormLayer doc={doc} index={index} pageHeight={overlay.height} stale={revisionOf(shown) < revision} />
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
      </div>
      {/* Upright over the turned overlays, so that popups read upright; above the links. */}
      {shown !== null && (
        <AnnotationLayer
          doc={doc}
          index={index}
          width={box.width}
          height={box.height}
          rotation={rotation}
          urgent={isOnScreen(priority)}
        />
      )}
      {failed && <div class="page-error">Could not render page {n}</div>}
    </div>
  );
}

export const PageView = pure(PageViewContent);
