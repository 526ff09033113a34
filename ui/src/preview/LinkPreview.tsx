// The preview of a link's destination: resting the pointer (or the keyboard focus) on a link to a
// page of the document shows that page, cut around the destination, in a popup beside the link.
// Previewing changes nothing: the page, the history and the current page stay as they are.

import { render } from "preact";
import { useLayoutEffect, useRef } from "preact/hooks";
import { pageName } from "../pageLabels";
import { tileUrl } from "../tiles";
import type { DocumentId, PageLabels } from "../types";
import type { Rotation } from "../view/rotation";
import { ImageSlot } from "../viewer/ImageSlot";
import { imageClass } from "../viewer/nightImage";
import { devicePixelRatio } from "../viewer/pixelRatio";
import { TilePriority, useTileImage } from "../viewer/tileLoader";
import { useVisiblePages } from "../viewer/visiblePages";
import "./linkPreview.css";

/** How long the pointer rests on a link before its preview shows, in milliseconds. */
export const restDelay = 300;
/** How long the preview stays once the pointer has left both the link and the preview. */
export const leaveDelay = 150;

/** What a preview shows: a page of the document and how far down it the destination lies. */
export interface PreviewSubject {
  doc: DocumentId;
  page: number;
  /** How far down the page the destination is (0 to 1), or null for the whole page. */
  at: number | null;
  labels?: PageLabels | undefined;
  dark: boolean;
  rotation: Rotation;
  /** Follows the link, as a click on it does. */
  follow: () => void;
}

export interface PreviewPlace {
  left: number;
  top: number;
  width: number;
  height: number;
}

const margin = 8;
const gap = 6;

/**
 * Where the preview of a link at `link` goes in a window of `windowWidth` × `windowHeight` whose
 * scrolling view is `view` (all in CSS pixels): at least 240 × 120, at most a third of the view
 * when the view leaves room for that, below the link or above it when there is no room below.
 */
export function previewPlace(link: DOMRect, view: DOMRect, windowWidth: number, windowHeight: number): PreviewPlace {
  const width = Math.round(Math.max(240, Math.min(view.width / 3, 480)));
  const height = Math.round(Math.max(120, Math.min(view.height / 3, width * 0.45)));
  const left = Math.max(margin, Math.min(link.left, windowWidth - width - margin));
  const below = link.bottom + gap;
  const above = link.top - gap - height;
  const top = below + height <= windowHeight - margin || above < margin ? below : above;
  return { left, top: Math.max(margin, top), width, height };
}

interface PopupProps {
  subject: PreviewSubject;
  place: PreviewPlace;
  onEnter: () => void;
  onLeave: () => void;
  onFollow: () => void;
}

/** Whether the preview shows the whole page rather than the part below the destination. */
function showsWholePage(subject: PreviewSubject): boolean {
  return subject.at === null || subject.rotation === 90 || subject.rotation === 270;
}

function LinkPreviewPopup({ subject, place, onEnter, onLeave, onFollow }: PopupProps) {
  const { doc, page, at, labels, dark, rotation } = subject;
  const whole = showsWholePage(subject);
  // Sharp at the screen's pixel ratio: the page is drawn as wide as the popup, or as tall for a whole page.
  const ratio = devicePixelRatio();
  const url = tileUrl(doc, page, Math.round(place.width * ratio), dark, rotation);
  const { shown, image, failed } = useTileImage(url, TilePriority.Visible);
  // Its page is wanted while it shows, so the engine does not skip its image as one nobody wants.
  useVisiblePages(doc, [page]);
  const scroller = useRef<HTMLDivElement>(null);
  const name = `Page ${pageName(page, labels)}`;

  // The destination's line at the top of the preview (at its bottom on an upside-down page).
  useLayoutEffect(() => {
    const element = scroller.current;
    if (!element || !image || whole || at === null || image.naturalWidth === 0) {
      return;
    }
    const height = (image.naturalHeight * place.width) / image.naturalWidth;
    element.scrollTop = rotation === 180 ? (1 - at) * height - place.height : at * height;
  }, [image, whole, at, rotation, place.width, place.height]);

  return (
    <div
      class="link-preview"
      role="tooltip"
      aria-label={name}
      style={{ left: `${place.left}px`, top: `${place.top}px`, width: `${place.width}px` }}
      onPointerEnter={onEnter}
      onPointerLeave={onLeave}
      onClick={onFollow}
    >
      <div
        class={`link-preview-page${whole ? " link-preview-whole" : ""}${dark ? " link-preview-night" : ""}`}
        ref={scroller}
        style={{ height: `${place.height}px` }}
      >
        {image !== null && (
          <ImageSlot
            image={image}
            class={imageClass("link-preview-img", shown, dark)}
            alt={name}
            width={whole ? null : place.width}
          />
        )}
        {failed && image === null && <div class="link-preview-failed">This page cannot be shown</div>}
      </div>
      <div class="link-preview-label">{name}</div>
    </div>
  );
}

interface Shown {
  anchor: HTMLElement;
  subject: PreviewSubject;
  place: PreviewPlace;
}

/**
 * Shows and hides the one preview of the window: `rest` when the pointer or the focus comes to a
 * link, `leave` when it goes. The popup is drawn in a layer of its own over the whole window.
 */
export class LinkPreviews {
  private restTimer: ReturnType<typeof setTimeout> | null = null;
  private leaveTimer: ReturnType<typeof setTimeout> | null = null;
  private shown: Shown | null = null;
  private pending: HTMLElement | null = null;
  private host: HTMLElement | null = null;

  /** The pointer or the focus rests on `anchor`, a link to `subject`. */
  rest(anchor: HTMLElement, subject: PreviewSubject): void {
    this.clearLeave();
    if (this.shown?.anchor === anchor) {
      return;
    }
    this.clearRest();
    this.pending = anchor;
    this.restTimer = setTimeout(() => {
      this.restTimer = null;
      this.pending = null;
      if (anchor.isConnected) {
        this.show(anchor, subject);
      }
    }, restDelay);
  }

  /** The pointer or the focus has left a link (or the popup). */
  leave(): void {
    this.clearRest();
    this.pending = null;
    if (this.shown && this.leaveTimer === null) {
      this.leaveTimer = setTimeout(() => {
        this.leaveTimer = null;
        this.hide();
      }, leaveDelay);
    }
  }

  /** Drops the preview, shown or about to be, of a link within `container` (which goes away). */
  release(container: Element): void {
    if (this.pending && container.contains(this.pending)) {
      this.clearRest();
      this.pending = null;
    }
    if (this.shown && (container.contains(this.shown.anchor) || !this.shown.anchor.isConnected)) {
      this.hide();
    }
  }

  hide(): void {
    this.clearRest();
    this.clearLeave();
    this.pending = null;
    if (this.shown) {
      this.shown = null;
      this.unwatch();
      if (this.host) {
        render(null, this.host);
      }
    }
  }

  isShown(): boolean {
    return this.shown !== null;
  }

  private show(anchor: HTMLElement, subject: PreviewSubject): void {
    const view = (anchor.closest(".viewer") ?? document.documentElement).getBoundingClientRect();
    const place = previewPlace(anchor.getBoundingClientRect(), view, window.innerWidth, window.innerHeight);
    const first = this.shown === null;
    this.shown = { anchor, subject, place };
    // Within the application's element, whose colours it takes.
    const app = anchor.closest(".app") ?? document.body;
    if (this.host?.parentElement !== app) {
      this.host?.remove();
      this.host = document.createElement("div");
      this.host.className = "link-preview-layer";
      app.append(this.host);
    }
    if (first) {
      this.watch();
    }
    const follow = () => {
      this.hide();
      subject.follow();
    };
    // A new key, so that a preview of another link starts afresh.
    render(
      <LinkPreviewPopup
        key={`${subject.doc}:${subject.page}:${subject.at}:${place.left}:${place.top}`}
        subject={subject}
        place={place}
        onEnter={() => this.clearLeave()}
        onLeave={() => this.leave()}
        onFollow={follow}
      />,
      this.host,
    );
  }

  // Escape, any other key, scrolling the view (not the preview) and zooming put the preview away.
  private readonly onKey = (event: KeyboardEvent) => {
    if (event.key === "Escape") {
      event.preventDefault();
      event.stopPropagation();
    }
    this.hide();
  };

  private readonly onScroll = (event: Event) => {
    if (event.target instanceof Node && this.host?.contains(event.target)) {
      return;
    }
    this.hide();
  };

  private readonly onWheel = (event: WheelEvent) => {
    if (event.ctrlKey) {
      this.hide();
    }
  };

  private readonly onResize = () => this.hide();

  private watch(): void {
    document.addEventListener("keydown", this.onKey, true);
    document.addEventListener("scroll", this.onScroll, true);
    document.addEventListener("wheel", this.onWheel, { capture: true, passive: true });
    window.addEventListener("resize", this.onResize);
  }

  private unwatch(): void {
    document.removeEventListener("keydown", this.onKey, true);
    document.removeEventListener("scroll", this.onScroll, true);
    document.removeEventListener("wheel", this.onWheel, true);
    window.removeEventListener("resize", this.onResize);
  }

  private clearRest(): void {
    if (this.restTimer !== null) {
      clearTimeout(this.restTimer);
      this.restTimer = null;
    }
  }

  private clearLeave(): void {
    if (this.leaveTimer !== null) {
      clearTimeout(this.leaveTimer);
      this.leaveTimer = null;
    }
  }
}

let shared: LinkPreviews | undefined;

export function linkPreviews(): LinkPreviews {
  shared ??= new LinkPreviews();
  return shared;
}

/** Starts over (tests): hides any preview and forgets the controller. */
export function resetLinkPreviews(): void {
  shared?.hide();
  shared = undefined;
}
