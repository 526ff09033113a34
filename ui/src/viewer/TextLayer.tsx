import { useEffect, useMemo, useState } from "preact/hooks";
import { pure } from "../pure";
import type { DocumentId, TextRun } from "../types";
import { usePageAnswer } from "./pageAnswers";
import { textLayouts } from "./textLayouts";
import { installTextCopy, runSeparators, textLayerClass } from "./textSelection";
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

/** The font the runs are drawn in, invisibly; measured in the same font. */
const runFont = "sans-serif";
let measuring: CanvasRenderingContext2D | null | undefined;

/** The width of `text` in the run font at a size of 1, or 0 when it cannot be measured. */
function unitWidth(text: string): number {
  if (measuring === undefined) {
    measuring = document.createElement("canvas").getContext("2d");
    if (measuring) {
      measuring.font = `100px ${runFont}`;
    }
  }
  return measuring ? measuring.measureText(text).width / 100 : 0;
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
 * The page's text as transparent runs over its image, so that the web view's own selection
 * selects it and a screen reader reads it. Asks for the layout once it is drawn (the page view
 * draws it only after its image is shown); a page without text, or whose layout cannot be had,
 * gets no layer and stays an image.
 */
function TextLayerContent({ doc, index, width, height, urgent, onText }: TextLayerProps) {
  useEffect(installTextCopy, []);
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
  const runs = useMemo(() => {
    if (!layout) {
      return null;
    }
    const separators = runSeparators(layout.runs, shape);
    return layout.runs.map((run, i) => (
      <span key={i} style={runStyle(run, shape)} data-sep={separators[i]}>
        {run.text}
      </span>
    ));
  }, [layout, shape]);

  if (!present) {
    return null;
  }
  const sx = width / made.width;
  const sy = height / made.height;
  const scaled = Math.abs(sx - 1) > 1e-9 || Math.abs(sy - 1) > 1e-9;
  return (
    <div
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
