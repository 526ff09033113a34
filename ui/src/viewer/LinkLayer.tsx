import { pure } from "../pure";
import { pressPage } from "../selection/pointerSelection";
import { linkTooltip } from "../reader/navigation";
import type { DocumentId, LinkTarget, PageLabels } from "../types";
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
function LinkLayerContent({ doc, index, urgent, onFollow, labels }: LinkLayerProps) {
  const links = usePageAnswer(pageLinks, doc, index, urgent);

  if (!links || links.length === 0) {
    return null;
  }
  return (
    <div class="link-layer">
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
            onPointerDown={(event) => pressPage(event, () => onFollow(link.target))}
          />
        );
      })}
    </div>
  );
}

export const LinkLayer = pure(LinkLayerContent);
