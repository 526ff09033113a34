// Controllable stand-ins for the web view facilities the viewer relies on: element size
// observation and off-page image loading.

import { vi } from "vitest";
import { resetTileQueue } from "../viewer/tileLoader";

type Observed = { element: Element; callback: ResizeObserverCallback; observer: ResizeObserver };

export interface FakeImage {
  src: string;
  decoding: string;
  onload: (() => void) | null;
  onerror: (() => void) | null;
}

export interface DomFakes {
  /** Reports a new content size for every observed element with this class. */
  resize(className: string, width: number, height: number): void;
  images: FakeImage[];
  /** Addresses requested so far, in order. */
  requested(): string[];
  /** Finishes the latest load of an address. */
  finish(src: string, ok: boolean): void;
  /** Finishes every load not finished yet, including those the finished ones let start. */
  finishAll(): void;
}

export function installDomFakes(): DomFakes {
  const observed: Observed[] = [];
  class FakeResizeObserver {
    constructor(private readonly callback: ResizeObserverCallback) {}
    observe(element: Element) {
      observed.push({ element, callback: this.callback, observer: this as unknown as ResizeObserver });
    }
    unobserve() {}
    disconnect() {
      for (let i = observed.length - 1; i >= 0; i--) {
        if (observed[i]!.observer === (this as unknown as ResizeObserver)) observed.splice(i, 1);
      }
    }
  }
  const images: FakeImage[] = [];
  const finished = new Set<FakeImage>();
  // Real image elements (so that a view can put them in the page) that never load by themselves.
  function Image(): FakeImage {
    const image = document.createElement("img") as unknown as FakeImage & { decode?: unknown };
    // Loaded means ready to draw here; decoding is not simulated.
    image.decode = undefined;
    images.push(image);
    return image;
  }
  vi.stubGlobal("ResizeObserver", FakeResizeObserver);
  vi.stubGlobal("Image", Image);
  resetTileQueue();
  return {
    images,
    resize(className, width, height) {
      for (const { element, callback, observer } of [...observed]) {
        if (element.classList.contains(className)) {
          const entry = { target: element, contentRect: { width, height } } as unknown as ResizeObserverEntry;
          callback([entry], observer);
        }
      }
    },
    requested: () => images.map((image) => image.src),
    finish(src, ok) {
      const image = [...images].reverse().find((candidate) => candidate.src === src);
      if (!image) throw new Error(`no image requested for ${src}`);
      finished.add(image);
      (ok ? image.onload : image.onerror)?.();
    },
    finishAll() {
      for (let i = 0; i < images.length; i++) {
        const image = images[i]!;
        if (!finished.has(image)) {
          finished.add(image);
          image.onload?.();
        }
      }
    },
  };
}
