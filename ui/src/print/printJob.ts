// Printing pages as images: fetch each chosen page at print resolution, place the images in a
// print-only area, run the web view's print, and remove the area again.

import { uncachedTileUrl } from "../tiles";
import type { DocumentInfo } from "../types";

export const printDpi = 200;
export const largeJobDpi = 150;
export const largeJobThreshold = 40;
export const parallelLoads = 3;
export const printFailure = "a page could not be rendered for printing";

export function printResolution(pageCount: number): number {
  return pageCount > largeJobThreshold ? largeJobDpi : printDpi;
}

/** Image width in device pixels of a page `widthPt` points wide printed at `dpi`. */
export function printImageWidth(widthPt: number, dpi: number): number {
  return Math.round((widthPt / 72) * dpi);
}

/** The shortest decimal form of a number that reads back the same, never with an exponent. */
export function plainDecimal(value: number): string {
  const text = String(value);
  const match = /^(-?)(\d+)(?:\.(\d+))?e([+-]\d+)$/.exec(text);
  if (!match) {
    return text;
  }
  const [, sign, whole, fraction = "", exponentText] = match;
  const digits = whole! + fraction;
  const point = whole!.length + Number(exponentText);
  if (point <= 0) {
    return `${sign}0.${"0".repeat(-point)}${digits}`;
  }
  if (point >= digits.length) {
    return `${sign}${digits}${"0".repeat(point - digits.length)}`;
  }
  return `${sign}${digits.slice(0, point)}.${digits.slice(point)}`;
}

export function pageSizeRules(widthPt: number, heightPt: number): string {
  const w = plainDecimal(widthPt);
  const h = plainDecimal(heightPt);
  return (
    `@page { size: ${w}pt ${h}pt; margin: 0; }\n` +
    `@media print { .print-page { width: ${w}pt; height: ${h}pt; } }`
  );
}

/** Loads an image off the page; rejects when the tile scheme answers with an error. */
export function loadImage(url: string): Promise<HTMLImageElement> {
  return new Promise((resolve, reject) => {
    const image = new Image();
    image.onload = () => resolve(image);
    image.onerror = () => reject(new Error(printFailure));
    image.src = url;
  });
}

export interface PrintEnvironment {
  document: Document;
  loadImage: (url: string) => Promise<HTMLImageElement>;
}

function removePrintContent(doc: Document): void {
  doc.getElementById("print-root")?.remove();
  doc.getElementById("print-page-size")?.remove();
}

/**
 * Loads the chosen pages and builds the print content. Yields the operation that removes the
 * content again; when cancelled, nothing is attached and the operation does nothing. Fails with
 * `printFailure` when a page image does not load.
 */
export async function preparePrint(
  doc: DocumentInfo,
  pages: readonly number[],
  onProgress: (done: number, total: number) => void,
  isCancelled: () => boolean,
  env: PrintEnvironment = { document, loadImage },
): Promise<() => void> {
  const dom = env.document;
  const total = pages.length;
  const dpi = printResolution(total);
  const first = doc.pages[pages[0]!]!;

  removePrintContent(dom);
  const root = dom.createElement("div");
  root.id = "print-root";
  const boxes = pages.map(() => {
    const box = dom.createElement("div");
    box.className = "print-page";
    root.append(box);
    return box;
  });
  const style = dom.createElement("style");
  style.id = "print-page-size";
  style.textContent = pageSizeRules(first.width, first.height);

  onProgress(0, total);
  let next = 0;
  let done = 0;
  let failed = false;
  const loader = async () => {
    while (next < total && !failed && !isCancelled()) {
      const slot = next++;
      const page = pages[slot]!;
      const width = printImageWidth(doc.pages[page]!.width, dpi);
      try {
        const image = await env.loadImage(uncachedTileUrl(doc.id, page, width));
        boxes[slot]!.append(image);
        onProgress(++done, total);
      } catch {
        failed = true;
      }
    }
  };
  await Promise.all(Array.from({ length: Math.min(parallelLoads, total) }, loader));

  if (failed) {
    throw printFailure;
  }
  if (isCancelled()) {
    return () => {};
  }
  dom.head.append(style);
  dom.body.append(root);
  return () => {
    style.remove();
    root.remove();
  };
}

/**
 * Runs the web view's print and completes when it reports "afterprint". A print that starts
 * reports "beforeprint" before the print function returns; without it nothing was printed (the
 * system dialog was cancelled) and no "afterprint" follows, so the wait ends at once.
 */
export function printAndWait(print: () => void, target: EventTarget = window): Promise<void> {
  return new Promise((resolve) => {
    let started = false;
    const onStart = () => {
      started = true;
    };
    const onEnd = () => resolve();
    target.addEventListener("beforeprint", onStart, { once: true });
    target.addEventListener("afterprint", onEnd, { once: true });
    print();
    target.removeEventListener("beforeprint", onStart);
    if (!started) {
      target.removeEventListener("afterprint", onEnd);
      resolve();
    }
  });
}
