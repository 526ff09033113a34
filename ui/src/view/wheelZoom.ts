// Zooming with Ctrl and the wheel, and with a touchpad pinch (which the web view hands over as
// Ctrl+wheel events with small fractional deltas, or as gesture events with a scale). While the
// zoom moves the column is redrawn at once, its images stretched; image loads are held until the
// zoom has settled, so that a fast pinch never asks for an image per step.

import { useLayoutEffect, useRef } from "preact/hooks";
import type { RefObject } from "preact";
import { tileQueue } from "../viewer/tileLoader";

export const minWheelZoom = 0.25;
export const maxWheelZoom = 6;
/** The zoom changes by this factor for each notch of a mouse wheel. */
export const notchFactor = 1.1;
/** Wheel travel of one notch, in CSS pixels. */
export const notchPixels = 100;
/** Image loads wait until the zoom has been still this long. */
export const zoomSettleMs = 150;
/** However long a zoom goes on, images are not held back longer than this. */
const zoomPauseLapseMs = 3_000;

const lineHeight = 40;
const pageHeight = 800;

/** The wheel's travel in pixels, whatever unit the event gives it in. */
export function wheelPixels(event: { deltaY: number; deltaMode: number }): number {
  return event.deltaY * (event.deltaMode === 1 ? lineHeight : event.deltaMode === 2 ? pageHeight : 1);
}

/** Keeps a zoom within what the wheel reaches. */
export function clampZoom(zoom: number): number {
  return Math.min(maxWheelZoom, Math.max(minWheelZoom, zoom));
}

/** The zoom after the wheel travelled `pixels` (down zooms out), continuous between notches. */
export function zoomAfterWheel(zoom: number, pixels: number): number {
  return clampZoom(zoom * notchFactor ** (-pixels / notchPixels));
}

/** Where the zoom is centred: the pointer, in client coordinates. */
export interface ZoomPoint {
  clientX: number;
  clientY: number;
}

/** Safari-style gesture events, which some web views send for a pinch. */
interface GestureLike extends UIEvent {
  scale: number;
  clientX: number;
  clientY: number;
}

/**
 * Calls `onZoom` with the factor to apply and the point to keep still, for every Ctrl+wheel and
 * pinch step over `target`, and holds the image queue from the first step until the zoom settles;
 * then calls `onSettle`.
 */
export function useWheelZoom(
  target: RefObject<HTMLElement | null>,
  onZoom: (pixelsOrFactor: { pixels: number } | { factor: number }, at: ZoomPoint) => void,
  onSettle?: () => void,
): void {
  const handler = useRef(onZoom);
  handler.current = onZoom;
  const settled = useRef(onSettle);
  settled.current = onSettle;

  useLayoutEffect(() => {
    const element = target.current;
    if (!element) {
      return;
    }
    let resume: (() => void) | null = null;
    let timer: number | null = null;
    const burst = () => {
      resume ??= tileQueue().pause(zoomPauseLapseMs);
      if (timer !== null) {
        clearTimeout(timer);
      }
      timer = window.setTimeout(() => {
        timer = null;
        resume?.();
        resume = null;
        settled.current?.();
      }, zoomSettleMs);
    };
    const onWheel = (event: WheelEvent) => {
      if (!event.ctrlKey && !event.metaKey) {
        return;
      }
      // The web view would otherwise scroll, or zoom the whole window.
      event.preventDefault();
      const pixels = wheelPixels(event);
      if (pixels === 0) {
        return;
      }
      burst();
      handler.current({ pixels }, event);
    };
    let lastScale = 1;
    const onGestureStart = (event: Event) => {
      event.preventDefault();
      lastScale = 1;
    };
    const onGestureChange = (event: Event) => {
      event.preventDefault();
      const gesture = event as GestureLike;
      if (!(gesture.scale > 0) || gesture.scale === lastScale) {
        return;
      }
      const factor = gesture.scale / lastScale;
      lastScale = gesture.scale;
      burst();
      handler.current({ factor }, gesture);
    };
    element.addEventListener("wheel", onWheel, { passive: false });
    element.addEventListener("gesturestart", onGestureStart);
    element.addEventListener("gesturechange", onGestureChange);
    return () => {
      element.removeEventListener("wheel", onWheel);
      element.removeEventListener("gesturestart", onGestureStart);
      element.removeEventListener("gesturechange", onGestureChange);
      if (timer !== null) {
        clearTimeout(timer);
      }
      resume?.();
    };
  }, []);
}
