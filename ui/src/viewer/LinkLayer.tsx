import { useEffect, useRef } from "preact/hooks";
import { linkPreviews } from "../preview/LinkPreview";
import { pure } from "../pure";
import { pressPage } from "../selection/pointerSelection";
import { linkTooltip } from "../reader/navigation";
import type { DocumentId, LinkTarget, PageLabels } from "../types";
import type { Rotation } from "../view/rotation";
import { usePageAnswer } from "./pageAnswers";
import { pageLinks } from "./pageLinks";
import "./linkLayer.css";

export interface LinkLayerProps {
  doc: DocumentId;
  index: number;
  /** The page is on screen: its links are asked for before those of the pages beside it. */
  urgent: boolean;
  onFollow: (target: LinkTarget) => void;
  /** The document's page labels, which name the pages links go to. */
  labels?: PageLabels | undefined;
  /** Night mode and the view's turn, which the preview of a link's destination shows too. */
  dark?: boolean;
  rotation?: Rotation;
}

/** What a link leads to, on its element, for the context menu. */
function linkMarks(target: LinkTarget): Record<string, string> {
  switch (target.kind) {
    case "page":
      return {
        "data-link-kind": "page",
        "data-link-page": String(target.page),
        ...(target.at === null ? {} : { "data-link-at": String(target.at) }),
      };
    case "uri":
      return { "data-link-kind": "uri", "data-link-uri": target.uri };
    case "other":
      return {};
  }
}

/**
 * The page's links as areas over its text and image: a pointer cursor and the link's tooltip over
 * each. Asked for once the page is drawn (like the text layer) and dropped with the page; a page
 * without links has no layer.
 */
function LinkLayerContent({ doc, index, urgent, onFollow, labels, dark = false, rotation = 0 }: LinkLayerProps) {
  const links = usePageAnswer(pageLinks, doc, index, urgent);
  const layer = useRef<HTMLDivElement>(null);
  // A preview of a link that goes away with the page goes with it.
  useEffect(() => {
    const element = layer.current;
    return () => {
      if (element) {
        linkPreviews().release(element);
      }
    };
  }, [links]);

  // A link to a page of the document shows that page after a rest on it; other links do not.
  const previewEvents = (target: LinkTarget) => {
    if (target.kind !== "page") {
      return {};
    }
    const rest = (event: Event) =>
      linkPreviews().rest(event.currentTarget as HTMLElement, {
        doc,
        page: target.page,
        at: target.at,
        labels,
        dark,
        rotation,
        follow: () => onFollow(target),
      });
    const leave = () => linkPreviews().leave();
    return { onPointerEnter: rest, onPointerLeave: leave, onFocus: rest, onBlur: leave };
  };

  if (!links || links.length === 0) {
    return null;
  }
  return (
    <div class="link-layer" ref={layer}>
      {links.map((link, i) => {
        const tooltip = linkTooltip(link.target, labels);
        return (
          <a
            key={i}
            class={link.target.kind === "other" ? "link link-inert" : "link"}
            role="link"
            title={tooltip}
            aria-label={tooltip}
            {...linkMarks(link.target)}
            style={{
              left: `${link.x * 100}%`,
              top: `${link.y * 100}%`,
              width: `${link.w * 100}%`,
              height: `${link.h * 100}%`,
            }}
            onPointerDown={(event) => {
              linkPreviews().hide();
              pressPage(event, () => onFollow(link.target));
            }}
            {...previewEvents(link.target)}
          />
        );
      })}
    </div>
  );
}

export const LinkLayer = pure(LinkLayerContent);
