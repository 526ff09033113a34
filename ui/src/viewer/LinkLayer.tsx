import { useEffect, useRef, useState } from "preact/hooks";
import { pure } from "../pure";
import { linkTooltip } from "../reader/navigation";
import type { DocumentId, LinkTarget, PageLink } from "../types";
import { pressLink } from "./linkPress";
import { pageLinks, type PageLinks } from "./pageLinks";
import type { PageRequest } from "./pageAnswers";
import "./linkLayer.css";

export interface LinkLayerProps {
  doc: DocumentId;
  index: number;
  /** The page is on screen: its links are asked for before those of the pages beside it. */
  urgent: boolean;
  onFollow: (target: LinkTarget) => void;
}

/**
 * The page's links as areas over its text and image: a pointer cursor and the link's tooltip over
 * each. Asked for once the page is drawn (like the text layer) and dropped with the page; a page
 * without links has no layer.
 */
function LinkLayerContent({ doc, index, urgent, onFollow }: LinkLayerProps) {
  const [links, setLinks] = useState<PageLink[] | null>(null);
  const request = useRef<PageRequest | null>(null);
  const wanted = useRef(urgent);
  wanted.current = urgent;

  useEffect(() => {
    const answers: PageLinks = pageLinks();
    const pending = answers.request(doc, index, wanted.current, setLinks);
    request.current = pending;
    return () => {
      pending.cancel();
      request.current = null;
    };
  }, [doc, index]);

  useEffect(() => {
    request.current?.setUrgent(urgent);
  }, [urgent]);

  if (!links || links.length === 0) {
    return null;
  }
  return (
    <div class="link-layer">
      {links.map((link, i) => {
        const tooltip = linkTooltip(link.target);
        return (
          <a
            key={i}
            class={link.target.kind === "other" ? "link link-inert" : "link"}
            role="link"
            title={tooltip}
            aria-label={tooltip}
            style={{
              left: `${link.x * 100}%`,
              top: `${link.y * 100}%`,
              width: `${link.w * 100}%`,
              height: `${link.h * 100}%`,
            }}
            onPointerDown={(event) => pressLink(event, () => onFollow(link.target))}
          />
        );
      })}
    </div>
  );
}

export const LinkLayer = pure(LinkLayerContent);
