// Page images load through one queue so that the page on screen is asked for first. The back end
// renders one image at a time in the order asked: images asked for all at once (the pages just
// off screen, a list of thumbnails) would make the page the reader looks at wait behind them.
// Only a few loads are in flight at a time; the rest wait here, where a more urgent one can pass
// them and one that is no longer wanted is dropped before it costs a render. After a zoom or a
// jump nothing else starts while the pages on screen are loaded and decoded: their renders would
// otherwise share the engine, the processor and the frame with the pages beside them. (While
// scrolling, the pages just off screen keep loading alongside, so that they are in when they come.)

import { useEffect, useLayoutEffect, useRef, useState } from "preact/hooks";
import { documentTiles } from "../tiles";
import type { DocumentId } from "../types";

export const TilePriority = {
  /** The page seen most: with two pages on screen after a zoom, the one looked at comes first. */
  Current: 0,
  /** A page on screen. */
  Visible: 1,
  /** A page kept ready just off screen. */
  Nearby: 2,
  /** A thumbnail. */
  Thumbnail: 3,
  /** A page at a width the reader may zoom to: only while nothing else loads, one at a time. */
  Ahead: 4,
} as const;
export type TilePriority = (typeof TilePriority)[keyof typeof TilePriority];

/** Whether a load of this priority is for a page on screen. */
export function isOnScreen(priority: TilePriority): boolean {
  return priority <= TilePriority.Visible;
}

/** Loads in flight at once; one more for pages on screen, so they never wait for a free slot. */
const maxInFlight = 2;
const maxInFlightVisible = 3;
/** A load unanswered this long gives up its slot (it is still taken should it come). */
const overdueMs = 20_000;
/** A decoded image is shown at the latest this long after it loaded, decoded or not. */
const decodeLimitMs = 2_000;

/** Pages beside the view wait for the frame that draws the pages on screen, or at most this long. */
const drawnFrameLimitMs = 100;

/** A failed image is asked for again this many times, after this long and then twice as long. */
const failedRetries = 2;
const failedRetryMs = 1_000;

/** Runs `then` once, when `promise` settles or `limitMs` have passed, whichever comes first. */
function settleWithin(promise: Promise<unknown>, limitMs: number, then: () => void): void {
  let done = false;
  const once = () => {
    if (!done) {
      done = true;
      clearTimeout(timer);
      then();
    }
  };
  const timer = setTimeout(once, limitMs);
  promise.then(once, once);
}

export interface TileLoad {
  setPriority(priority: TilePriority): void;
  /** Drops the load: nothing is reported afterwards. */
  cancel(): void;
}

/** What an image source needs to be; `Image` in the page, a fake in tests. */
export interface LoadableImage {
  src: string;
  decoding: string;
  onload: ((event: Event) => void) | null;
  onerror: ((event: Event | string) => void) | null;
  decode?: () => Promise<void>;
}

interface Waiting {
  priority: TilePriority;
  order: number;
  start: () => void;
}

/** Runs a callback once the next frame has been drawn (or a little later, should none come). */
export type AfterFrame = (callback: () => void) => void;

function afterNextFrame(callback: () => void): void {
  // A hidden window draws no frames: the limit keeps its loads going.
  const frame = new Promise<void>((resolve) => {
    if (typeof requestAnimationFrame === "function") {
      // A frame callback runs before that frame is drawn; the task after it, once it has been.
      requestAnimationFrame(() => setTimeout(resolve, 0));
    }
  });
  settleWithin(frame, drawnFrameLimitMs, callback);
}

export class TileQueue {
  private readonly waiting: Waiting[] = [];
  private inFlight = 0;
  private nextOrder = 0;
  private holds = 0;
  private paused = 0;
  /** Loads of pages on screen started and not yet decoded (or failed, or dropped). */
  private urgentBusy = 0;
  /** The last of those is done; the frame that draws it has not come yet. */
  private drawing = false;
  /** A zoom or a jump: nothing but pages on screen starts until they are drawn. */
  private focused = false;

  constructor(
    private readonly makeImage: () => LoadableImage = () => new Image(),
    private readonly afterFrame: AfterFrame = afterNextFrame,
  ) {}

  /**
   * Loads `url`; `done` runs once, after the image is decoded (with the image) or has failed
   * (with null), unless cancelled. `asked` runs each time the image is asked for.
   */
  load(
    url: string,
    priority: TilePriority,
    done: (image: LoadableImage | null) => void,
    asked?: () => void,
  ): TileLoad {
    let image: LoadableImage | null = null;
    let finished = false;
    // The back end skips a render it was told is no longer wanted; should it be wanted again by
    // the time its answer arrives, it is asked for once more.
    let retried = false;
    // Set while an attempt for a page on screen holds back the others.
    let urgentDone: (() => void) | null = null;
    const finish = (loaded: LoadableImage | null) => {
      if (!finished) {
        finished = true;
        done(loaded);
      }
    };
    const start = () => {
      const current = this.makeImage();
      image = current;
      current.decoding = "async";
      this.inFlight++;
      const urgent = this.markUrgent(entry.priority);
      urgentDone = urgent;
      let slotHeld = true;
      const freeSlot = () => {
        if (slotHeld) {
          slotHeld = false;
          clearTimeout(overdue);
          this.inFlight--;
          this.pump();
        }
      };
      // An answer that never comes (a load the web view dropped) must not keep its slot for good;
      // should it come after all, it is still taken.
      const overdue = setTimeout(() => {
        freeSlot();
        urgent();
      }, overdueMs);
      const release = () => {
        current.onload = current.onerror = null;
        if (image === current) {
          image = null;
        }
        freeSlot();
      };
      current.onload = () => {
        const decoded = finished ? undefined : current.decode?.();
        release();
        // Decoding away from the frame: the view that shows the image then only draws it.
        if (decoded) {
          settleWithin(decoded, decodeLimitMs, () => {
            finish(current);
            urgent();
          });
        } else {
          finish(current);
          urgent();
        }
      };
      current.onerror = () => {
        if (!finished && !retried) {
          retried = true;
          this.waiting.push(entry);
          release();
          urgent();
          return;
        }
        release();
        finish(null);
        urgent();
      };
      current.src = url;
      asked?.();
    };
    const entry: Waiting = { priority, order: this.nextOrder++, start };
    this.waiting.push(entry);
    this.pump();
    return {
      setPriority: (next) => {
        entry.priority = next;
        this.pump();
      },
      cancel: () => {
        // A load already in flight keeps its slot until the back end answers: the render goes on
        // there either way, and a new load would only queue behind it.
        finished = true;
        urgentDone?.();
        const at = this.waiting.indexOf(entry);
        if (at >= 0) {
          this.waiting.splice(at, 1);
        }
      },
    };
  }

  /**
   * Keeps thumbnails waiting until the returned release is called, or `lapseMs` have passed: a
   * column that has not been measured yet has asked for nothing, and its first page must not
   * queue behind the sidebar; but a first page that never comes must not keep them for good.
   */
  hold(lapseMs: number): () => void {
    this.holds++;
    return this.lapsing(lapseMs, () => this.holds--);
  }

  /**
   * Starts nothing until the returned resume is called, or `lapseMs` have passed, so that the
   * loads a view asks for in one update start in order of urgency rather than in the order its
   * pages were drawn. The lapse keeps a resume that never comes (a view that went away between
   * its render and its effects) from stopping every image for good.
   */
  pause(lapseMs: number): () => void {
    this.paused++;
    return this.lapsing(lapseMs, () => this.paused--);
  }

  /** A release that runs `undo` once, called or at the latest after `lapseMs`. */
  private lapsing(lapseMs: number, undo: () => void): () => void {
    let released = false;
    const release = () => {
      if (!released) {
        released = true;
        clearTimeout(timer);
        undo();
        this.pump();
      }
    };
    const timer = setTimeout(release, lapseMs);
    return release;
  }

  /**
   * Counts an attempt for a page on screen (a no-op for others) until the returned done is called;
   * once the last of them is done, the others may start after the next frame.
   */
  markUrgent(priority: TilePriority): () => void {
    if (!isOnScreen(priority)) {
      return () => {};
    }
    this.urgentBusy++;
    let busy = true;
    return () => {
      if (!busy) {
        return;
      }
      busy = false;
      this.urgentBusy--;
      if (this.urgentBusy === 0 && !this.drawing && this.focused) {
        this.waitForDrawnFrame();
      }
    };
  }

  /** The pages on screen are in: the others may start once the next frame has drawn them. */
  private waitForDrawnFrame(): void {
    this.drawing = true;
    this.afterFrame(() => {
      this.drawing = false;
      this.focused = false;
      this.pump();
    });
  }

  /**
   * The view has just changed at once (a zoom, a jump): the pages on screen asked for next start
   * alone, and the rest wait until those are drawn. Asked for while the queue is paused, before
   * the view's loads.
   */
  focusOnScreen(): void {
    this.focused = true;
  }

  /** Loads waiting, for tests. */
  get pending(): number {
    return this.waiting.length;
  }

  private pump(): void {
    while (this.waiting.length > 0 && this.paused === 0) {
      let best = 0;
      for (let i = 1; i < this.waiting.length; i++) {
        const a = this.waiting[i]!;
        const b = this.waiting[best]!;
        if (a.priority < b.priority || (a.priority === b.priority && a.order < b.order)) {
          best = i;
        }
      }
      const next = this.waiting[best]!;
      if (next.priority === TilePriority.Thumbnail && this.holds > 0) {
        return;
      }
      if (!isOnScreen(next.priority) && this.focused) {
        if (this.urgentBusy === 0 && !this.drawing) {
          // Every page on screen was at hand (loaded ahead): the others still wait for the frame
          // that draws them, which their requests and decoding would otherwise slow down.
          this.waitForDrawnFrame();
        }
        return;
      }
      const limit = isOnScreen(next.priority)
        ? maxInFlightVisible
        : next.priority === TilePriority.Ahead
          ? 1
          : maxInFlight;
      if (this.inFlight >= limit) {
        return;
      }
      this.waiting.splice(best, 1);
      next.start();
    }
  }
}

let shared: TileQueue | undefined;

export function tileQueue(): TileQueue {
  shared ??= new TileQueue();
  return shared;
}

/** Starts over with an empty queue (tests replace the image loader between cases). */
export function resetTileQueue(): void {
  shared = undefined;
  ready.clear();
  aheadInFlight.clear();
}

export interface TileImage {
  /** The address of the newest fully loaded image, or null before the first one. */
  shown: string | null;
  /**
   * The loaded image element itself. A view puts this very element in the page: a new element
   * with the same address would be fetched and decoded a second time.
   */
  image: HTMLImageElement | null;
  failed: boolean;
}

// Images loaded ahead for pages the reader is likely to go to next (the next search result):
// a view that comes into the column for one of them shows it at once.
// Also the pages on screen loaded ahead at the zoom steps beside the current one.
const readyCapacity = 6;
const ready = new Map<string, HTMLImageElement>();

function keepReady(url: string, image: HTMLImageElement): void {
  ready.delete(url);
  ready.set(url, image);
  while (ready.size > readyCapacity) {
    dropReadyImage(ready.keys().next().value!);
  }
}

/** Lets go of the image loaded ahead for `url`, if it is still waiting to be shown. */
export function dropReadyImage(url: string): void {
  const image = ready.get(url);
  if (image) {
    ready.delete(url);
    release(image);
  }
}

/**
 * Lets go of the images loaded ahead for document `doc` (one being closed): nothing will show
 * them, and each holds a decoded page.
 */
export function dropReadyImages(doc: DocumentId): void {
  const prefix = documentTiles(doc);
  for (const [url, image] of ready) {
    if (url.startsWith(prefix)) {
      ready.delete(url);
      release(image);
    }
  }
}

// Loads ahead the back end is already at. A view that comes for one of them takes its answer
// rather than asking for the image a second time (a page typed into the page box and Enter
// pressed while it is still on its way).
interface AheadInFlight {
  load?: TileLoad;
  taker: ((image: LoadableImage | null) => void) | null;
}
const aheadInFlight = new Map<string, AheadInFlight>();

/**
 * Loads `url` ahead, at the lowest urgency of a page unless told. `cancel` drops it while it waits;
 * once asked for, the back end renders it either way, so its image is still kept ready.
 */
export function prefetchTile(url: string, priority: TilePriority = TilePriority.Nearby): TileLoad {
  if (ready.has(url) || aheadInFlight.has(url)) {
    return { setPriority: () => {}, cancel: () => {} };
  }
  const ahead: AheadInFlight = { taker: null };
  let asked = false;
  const load = (ahead.load = tileQueue().load(
    url,
    priority,
    (loaded) => {
      if (aheadInFlight.get(url) === ahead) {
        aheadInFlight.delete(url);
      }
      if (ahead.taker) {
        ahead.taker(loaded);
      } else if (loaded) {
        keepReady(url, loaded as HTMLImageElement);
      }
    },
    () => {
      asked = true;
      aheadInFlight.set(url, ahead);
    },
  ));
  return {
    setPriority: (next) => load.setPriority(next),
    cancel: () => {
      if (!asked) {
        load.cancel();
      }
    },
  };
}

/**
 * Has the answer of the load ahead of `url` now in flight go to `done` (as a load of `priority`
 * would); null when there is none to take.
 */
function takeAheadInFlight(
  url: string,
  priority: TilePriority,
  done: (image: LoadableImage | null) => void,
): TileLoad | null {
  const ahead = aheadInFlight.get(url);
  if (!ahead || ahead.taker) {
    return null;
  }
  const urgent = tileQueue().markUrgent(priority);
  const taker = (image: LoadableImage | null) => {
    urgent();
    done(image);
  };
  ahead.taker = taker;
  // Should it fail and be asked for again, it is asked for as urgently as the view's own would be.
  ahead.load?.setPriority(priority);
  return {
    setPriority: (next) => ahead.load?.setPriority(next),
    cancel: () => {
      if (ahead.taker === taker) {
        ahead.taker = null;
        urgent();
      }
    },
  };
}

/** Takes a loaded-ahead image: an element can be shown in one place only. */
function takeReady(url: string): TileImage | null {
  const image = ready.get(url);
  if (!image) {
    return null;
  }
  ready.delete(url);
  return { shown: url, image, failed: false };
}

/**
 * Lets go of an image no longer shown at once: without this its decoded pixels (5 MB for a page
 * at 1024 px) stay until the script's next garbage collection, which can be hundreds of pages
 * of scrolling later.
 */
function release(image: HTMLImageElement): void {
  image.removeAttribute("src");
}

/**
 * The image of `url` for a view: the previous image stays until the newer one has loaded and
 * been decoded, and a stale load can change nothing.
 */
export function useTileImage(url: string, priority: TilePriority): TileImage {
  const [image, setImage] = useState<TileImage>(
    () => takeReady(url) ?? { shown: null, image: null, failed: false },
  );
  const load = useRef<TileLoad | null>(null);
  const shownUrl = useRef(image.shown);
  shownUrl.current = image.shown;
  const wanted = useRef(priority);
  wanted.current = priority;

  // A failed image is asked for again a little later while the view still wants it: the back end
  // skips renders it was told nobody wants, and a fast change of tabs or pages can tell it so
  // just before the view asks again. A page that truly fails costs a few renders more.
  const [attempt, setAttempt] = useState({ url, count: 0 });
  const attempts = attempt.url === url ? attempt.count : 0;

  // A layout effect, so that a view's loads are asked for within the update that drew it.
  useLayoutEffect(() => {
    if (shownUrl.current === url) {
      return;
    }
    const prepared = takeReady(url);
    if (prepared) {
      setImage(prepared);
      return;
    }
    let again: ReturnType<typeof setTimeout> | undefined;
    const onLoaded = (loaded: LoadableImage | null) => {
      setImage((old) =>
        loaded
          ? { shown: url, image: loaded as HTMLImageElement, failed: false }
          : { ...old, failed: true },
      );
      if (!loaded && attempts < failedRetries) {
        again = setTimeout(() => setAttempt({ url, count: attempts + 1 }), failedRetryMs * (attempts + 1));
      }
    };
    const pending =
      takeAheadInFlight(url, wanted.current, onLoaded) ?? tileQueue().load(url, wanted.current, onLoaded);
    load.current = pending;
    return () => {
      pending.cancel();
      clearTimeout(again);
      load.current = null;
    };
  }, [url, attempts]);

  useEffect(() => {
    load.current?.setPriority(priority);
  }, [priority]);

  // The image a newer one replaced, and the last one when the view goes away, are let go.
  const shownImage = useRef<HTMLImageElement | null>(null);
  useEffect(() => {
    const previous = shownImage.current;
    shownImage.current = image.image;
    if (previous && previous !== image.image) {
      release(previous);
    }
  }, [image.image]);
  useEffect(
    () => () => {
      if (shownImage.current) {
        release(shownImage.current);
      }
    },
    [],
  );

  return image;
}
