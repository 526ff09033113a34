import { Fragment } from "preact";
import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { pure } from "../pure";
import type { DocumentId } from "../types";
import { rotateRect, type Rotation } from "../view/rotation";
import { usePageAnswer } from "../viewer/pageAnswers";
import { pageAnnotations } from "./pageAnnotations";
import { formatDate, placePopup } from "./placement";
import type { Annotation } from "./records";
import "./annotationLayer.css";

export interface AnnotationLayerProps {
  doc: DocumentId;
  index: number;
  /** The page box in CSS pixels, as displayed (turned). */
  width: number;
  height: number;
  rotation: Rotation;
  /** The page is on screen: its annotations are asked for before those of the pages beside it. */
  urgent: boolean;
}

/** How long the pointer rests on an annotation before its popup shows. */
const restMs = 350;
/** How long the popup stays once the pointer has left, so that it can be reached. */
const leaveMs = 250;

const kindNames: Readonly<Record<string, string>> = {
  text: "Note",
  highlight: "Highlight",
  underline: "Underline",
  strikeout: "Strikeout",
  squiggly: "Squiggly underline",
  freetext: "Text box",
  square: "Rectangle",
  circle: "Ellipse",
  line: "Line",
  polygon: "Polygon",
  polyline: "Polyline",
  ink: "Drawing",
  stamp: "Stamp",
  fileattachment: "Attached file",
  caret: "Insertion",
};

/** "Note by Ann", what a screen reader says of an annotation's focus stop. */
export function annotationLabel(annotation: Annotation): string {
  const kind = kindNames[annotation.kind] ?? "Comment";
  return annotation.author ? `${kind} by ${annotation.author}` : kind;
}

function Entry({ annotation, reply }: { annotation: Annotation; reply: boolean }) {
  return (
    <div class={reply ? "annot-entry annot-reply" : "annot-entry"} role="note" aria-roledescription="comment" aria-label={annotationLabel(annotation)}>
      <div class="annot-head">
        <span class="annot-author">{annotation.author ?? "Unknown author"}</span>
        {annotation.modified !== null && (
          <time class="annot-date" dateTime={annotation.modified}>
            {formatDate(annotation.modified)}
          </time>
        )}
      </div>
      {annotation.subject !== null && <div class="annot-subject">{annotation.subject}</div>}
      {annotation.contents !== null && <div class="annot-contents">{annotation.contents}</div>}
      {annotation.replies.map((r, i) => (
        <Entry key={i} annotation={r} reply />
      ))}
    </div>
  );
}

interface PopupProps {
  id: string;
  annotation: Annotation;
  anchor: { x: number; y: number; w: number; h: number };
  page: { width: number; height: number };
  onPointerEnter: () => void;
  onPointerLeave: () => void;
}

function Popup({ id, annotation, anchor, page, onPointerEnter, onPointerLeave }: PopupProps) {
  const box = useRef<HTMLDivElement>(null);
  const [at, setAt] = useState<{ left: number; top: number } | null>(null);
  // Placed once its size is known, before it is painted; again when the page's size changes.
  useLayoutEffect(() => {
    const element = box.current;
    if (element) {
      setAt(placePopup(anchor, { width: element.offsetWidth, height: element.offsetHeight }, page));
    }
  }, [anchor.x, anchor.y, anchor.w, anchor.h, page.width, page.height]);
  return (
    <div
      ref={box}
      id={id}
      class="annot-popup"
      style={at ? { left: `${at.left}px`, top: `${at.top}px` } : { left: "0px", top: "0px", visibility: "hidden" }}
      onPointerEnter={onPointerEnter}
      onPointerLeave={onPointerLeave}
    >
      <Entry annotation={annotation} reply={false} />
    </div>
  );
}

/**
 * The page's annotations that carry text: a focus stop over each, and a popup with its author,
 * date, text and replies when it is pointed at (after a short rest), clicked or chosen with Enter.
 * Escape or pointing away hides it. Placed upright over the turned page, so popups read upright.
 */
function AnnotationLayerContent({ doc, index, width, height, rotation, urgent }: AnnotationLayerProps) {
  const annotations = usePageAnswer(pageAnnotations, doc, index, urgent);
  const [open, setOpen] = useState<number | null>(null);
  const timer = useRef<ReturnType<typeof setTimeout> | null>(null);
  const spots = useRef<(HTMLButtonElement | null)[]>([]);

  const clearTimer = () => {
    if (timer.current !== null) {
      clearTimeout(timer.current);
      timer.current = null;
    }
  };
  const later = (ms: number, then: () => void) => {
    clearTimer();
    timer.current = setTimeout(() => {
      timer.current = null;
      then();
    }, ms);
  };
  useEffect(() => clearTimer, []);

  // Escape hides an open popup, wherever the focus is, and ends nothing else.
  useEffect(() => {
    if (open === null) {
      return;
    }
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") {
        event.stopPropagation();
        clearTimer();
        setOpen(null);
      }
    };
    window.addEventListener("keydown", onKey, { capture: true });
    return () => window.removeEventListener("keydown", onKey, { capture: true });
  }, [open]);

  if (!annotations || annotations.length === 0) {
    return null;
  }
  const page = { width, height };
  return (
    <div class="annot-layer">
      {annotations.map((annotation, i) => {
        const r = rotateRect(annotation, rotation);
        const anchor = { x: r.x * width, y: r.y * height, w: r.w * width, h: r.h * height };
        const popupId = `annot-${doc}-${index}-${i}`;
        return (
          <Fragment key={i}>
            <button
              ref={(element) => {
                spots.current[i] = element;
              }}
              type="button"
              class={`annot-spot annot-${annotation.kind}`}
              aria-label={annotationLabel(annotation)}
              aria-expanded={open === i}
              aria-controls={open === i ? popupId : undefined}
              style={{ left: `${anchor.x}px`, top: `${anchor.y}px`, width: `${anchor.w}px`, height: `${anchor.h}px` }}
              onPointerEnter={() => later(restMs, () => setOpen(i))}
              onPointerLeave={() => later(leaveMs, () => setOpen((shown) => (shown === i ? null : shown)))}
              onClick={() => {
                clearTimer();
                setOpen(i);
              }}
              onBlur={() => setOpen((shown) => (shown === i ? null : shown))}
            />
            {open === i && (
              <Popup
                id={popupId}
                annotation={annotation}
                anchor={anchor}
                page={page}
                onPointerEnter={clearTimer}
                onPointerLeave={() => later(leaveMs, () => setOpen(null))}
              />
            )}
          </Fragment>
        );
      })}
    </div>
  );
}

export const AnnotationLayer = pure(AnnotationLayerContent);
