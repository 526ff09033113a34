import { useEffect, useMemo, useRef } from "preact/hooks";
import { linkPreviews } from "../preview/LinkPreview";
import { pure } from "../pure";
import { pressPage } from "../selection/pointerSelection";
import { linkTooltip } from "../reader/navigation";
import type { DocumentId, LinkTarget, PageLabels } from "../types";
import type { Rotation } from "../view/rotation";
import { readingOrder } from "./linkOrder";
import { usePageAnswer } from "./pageAnswers";
import { pageLinks } from "./pageLinks";
import { textLayouts } from "./textLayouts";
import "./linkLayer.css";

export interface LinkLayerProps {
  doc: DocumentId;
  index: number;
  /**
   * The page is on screen: its links are asked for before those of the pages beside it, and they
   * are stops of the Tab key (so Tab visits the links in view, not those of the whole document).
   */
  urgent: boolean;
  /** The page's text layer is in: the links are visited in the order its text is read. */
  textIn?: boolean;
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
function LinkLayerContent({ doc, index, urgent, textIn = false, onFollow, labels, dark = false, rotation = 0 }: LinkLayerProps) {
  const links = usePageAnswer(pageLinks, doc, index, urgent);
  // The text layer has asked for the page's text; its kept answer gives the reading order.
  const runs = textIn ? (textLayouts().peek(doc, index)?.runs ?? null) : null;
  const ordered = useMemo(
    () => (links ? readingOrder(links.map((link, key) => ({ ...link, key })), runs) : null),
    [links, runs],
  );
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

  if (!ordered || ordered.length === 0) {
    return null;
  }
  return (
    <div class="link-layer" ref={layer}>
      {ordered.map((link) => {
        const tooltip = linkTooltip(link.target, labels);
        const inert = link.target.kind === "other";
        return (
          <a
            key={link.key}
            class={inert ? "link link-inert" : "link"}
            role="link"
            // Links that lead somewhere are keyboard stops while their page is on screen.
            tabIndex={inert ? undefined : urgent ? 0 : -1}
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
            // A right or middle press leaves the focus, and with it the selection, where it is:
            // the context menu acts on the selection.
            onMouseDown={(event) => {
              if (event.button !== 0) {
                event.preventDefault();
              }
            }}
            onKeyDown={(event) => {
              if (event.key === "Enter" && !inert && !event.altKey && !event.ctrlKey && !event.metaKey) {
                event.preventDefault();
                event.stopPropagation();
                onFollow(link.target);
              }
            }}
            {...previewEvents(link.target)}
          />
        );
      })}
    </div>
  );
}

export const LinkLayer = pure(LinkLayerContent);
