import type { ComponentChild } from "preact";
import { useEffect, useLayoutEffect, useMemo, useRef, useState } from "preact/hooks";
import { pure } from "../pure";
import { installPointerSelection } from "../selection/pointerSelection";
import { installTextCopy, textLayerClass } from "../selection/readingText";
import { registerTextLayer } from "../selection/textLayers";
import { readsRightToLeft, shownText } from "../selection/textPoint";
import type { DocumentId, TextRun } from "../types";
import { usePageAnswer } from "./pageAnswers";
import { unitWidth } from "./runFont";
import { textLayouts } from "./textLayouts";
import "./textLayer.css";

export interface TextLayerProps {
  doc: DocumentId;
  index: number;
  /** The page box's size in CSS pixels. */
  width: number;
  height: number;
  /** The page is on screen: its layout is asked for before those of the pages beside it. */
  urgent: boolean;
  /** Told whether the page shows a text layer. */
  onText: (present: boolean) => void;
}

/**
 * One run's style. The size follows the layer's height (container units), so a zoom changes
 * nothing here; the horizontal scale makes the text exactly as long as the run.
 */
function runStyle(run: TextRun, aspect: number): string {
  let style = `left:${run.x * 100}%;top:${run.y * 100}%;font-size:${run.h * 100}cqh`;
  const width = unitWidth(run.text) * run.h;
  const scale = width > 0 ? (run.w * aspect) / width : 1;
  const transforms = [];
  if (run.angle !== 0) {
    transforms.push(`rotate(${run.angle}deg)`);
  }
  if (Number.isFinite(scale) && scale > 0 && Math.abs(scale - 1) > 1e-3) {
    transforms.push(`scaleX(${scale})`);
  }
  return transforms.length > 0 ? `${style};transform:${transforms.join(" ")}` : style;
}

/**
 * The runs as the layer's children, in reading order, with what is read between them: a line
 * break before a run that begins a line (and after the last), a space before one that goes on
 * along it. A line-end hyphen is drawn after its run's text (by the style sheet), not part of it.
 */
function runNodes(runs: readonly TextRun[], aspect: number): ComponentChild[] {
  const nodes: ComponentChild[] = [];
  runs.forEach((run, i) => {
    if (i > 0 && run.before === "\n") {
      nodes.push(<br key={`b${i}`} />);
    } else if (i > 0 && run.before === " ") {
      nodes.push(" ");
    }
    nodes.push(
      <span
        key={i}
        style={runStyle(run, aspect)}
        class={run.hyphen ? "run-hyphen" : undefined}
        dir={readsRightToLeft(run.text) ? "rtl" : undefined}
      >
        {shownText(run)}
      </span>,
    );
  });
  // The page's text ends its line: a selection that runs on into the next page reads a break.
  nodes.push(<br key="end" />);
  return nodes;
}

/**
 * The page's text as transparent runs over its image: what the pointer selects (see
 * pointerSelection) and a screen reader reads. Asks for the layout once it is drawn (the page view
 * draws it only after its image is shown); a page without text, or whose layout cannot be had,
 * gets no layer and stays an image.
 */
function TextLayerContent({ doc, index, width, height, urgent, onText }: TextLayerProps) {
  useEffect(() => {
    installTextCopy();
    installPointerSelection();
  }, []);
  const layout = usePageAnswer(textLayouts, doc, index, urgent);

  const present = layout !== null && layout.runs.length > 0;
  useEffect(() => {
    onText(present);
  }, [present, onText]);

  // The runs are laid out once, at the box's size when the layer was made; later sizes (a zoom,
  // a fit to a resized window) only scale the laid-out layer, so the web view never lays out a
  // page's thousands of runs again within the frame that shows the new size.
  const [made] = useState({ width, height });
  const shape = Math.round((made.width / made.height) * 1e4) / 1e4;
  const runs = useMemo(() => (layout ? runNodes(layout.runs, shape) : null), [layout, shape]);
  const element = useRef<HTMLDivElement>(null);
  useLayoutEffect(() => {
    if (element.current && layout) {
      registerTextLayer(element.current, layout.runs, shape);
    }
  }, [layout, shape, present]);

  if (!present) {
    return null;
  }
  const sx = width / made.width;
  const sy = height / made.height;
  const scaled = Math.abs(sx - 1) > 1e-9 || Math.abs(sy - 1) > 1e-9;
  return (
    <div
      ref={element}
      class={textLayerClass}
      style={{
        width: `${made.width}px`,
        height: `${made.height}px`,
        transform: scaled ? `scale(${sx}, ${sy})` : "",
      }}
    >
      {runs}
    </div>
  );
}

export const TextLayer = pure(TextLayerContent);
