import { afterEach, describe, expect, it, vi } from "vitest";
import { TilePriority, TileQueue, type LoadableImage } from "./tileLoader";

class FakeImage implements LoadableImage {
  src = "";
  decoding = "auto";
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
}

/** A queue of fake images; frames are drawn at once unless `frames` collects them. */
function queue(frames?: (() => void)[]) {
  const images: FakeImage[] = [];
  const q = new TileQueue(
    () => {
      const image = new FakeImage();
      images.push(image);
      return image;
    },
    (callback) => (frames ? frames.push(callback) : callback()),
  );
  const started = () => images.map((image) => image.src);
  const finish = (src: string, ok = true) => {
    const image = [...images].reverse().find((candidate) => candidate.src === src)!;
    (ok ? image.onload : image.onerror)!();
  };
  return { q, images, started, finish };
}

describe("TileQueue", () => {
  it("starts the most urgent loads first, a few at a time, the page on screen with a slot of its own", () => {
    const { q, started, finish } = queue();
    const done: string[] = [];
    const load = (url: string, priority: TilePriority) =>
      q.load(url, priority, (image) => done.push(`${url}:${image !== null}`));
    load("thumb1", TilePriority.Thumbnail);
    load("thumb2", TilePriority.Thumbnail);
    load("thumb3", TilePriority.Thumbnail);
    load("near", TilePriority.Nearby);
    load("page", TilePriority.Visible);
    // The first two thumbnails took both ordinary slots; the page on screen still starts.
    expect(started()).toEqual(["thumb1", "thumb2", "page"]);
    finish("thumb1");
    expect(started()).toEqual(["thumb1", "thumb2", "page"]);
    // A failed load still wanted is asked for once more, first in line again; then it fails.
    finish("page", false);
    expect(started()).toEqual(["thumb1", "thumb2", "page", "page"]);
    finish("page", false);
    expect(started()).toEqual(["thumb1", "thumb2", "page", "page", "near"]);
    finish("thumb2");
    expect(started().at(-1)).toBe("thumb3");
    expect(done).toEqual(["thumb1:true", "page:false", "thumb2:true"]);
  });

  it("raises a waiting load's priority, and drops a cancelled one without reporting it", () => {
    const { q, started, finish } = queue();
    const done: string[] = [];
    const load = (url: string, priority: TilePriority) =>
      q.load(url, priority, (image) => done.push(`${url}:${image !== null}`));
    load("a", TilePriority.Nearby);
    const busy = load("b", TilePriority.Nearby);
    const gone = load("c", TilePriority.Nearby);
    const urgent = load("d", TilePriority.Thumbnail);
    urgent.setPriority(TilePriority.Nearby);
    gone.cancel();
    busy.cancel(); // in flight: keeps its slot until the answer comes, which is then ignored
    expect(q.pending).toBe(1);
    finish("b");
    expect(started()).toEqual(["a", "b", "d"]);
    finish("a");
    expect(done).toEqual(["a:true"]);
  });

  it("asks a failed load again only while it is wanted", () => {
    const { q, started, finish } = queue();
    const done: string[] = [];
    q.load("a", TilePriority.Visible, (image) => done.push(`a:${image !== null}`));
    const gone = q.load("b", TilePriority.Visible, () => done.push("b"));
    gone.cancel();
    finish("b", false);
    finish("a", false);
    expect(started()).toEqual(["a", "b", "a"]);
    finish("a");
    expect(done).toEqual(["a:true"]);
  });

  it("keeps thumbnails waiting while held", () => {
    const { q, started } = queue();
    const release = q.hold(60_000);
    q.load("thumb", TilePriority.Thumbnail, () => {});
    q.load("near", TilePriority.Nearby, () => {});
    expect(started()).toEqual(["near"]);
    release();
    release(); // a second release changes nothing
    expect(started()).toEqual(["near", "thumb"]);
  });

  it("starts the loads asked for while paused in order of urgency once resumed", () => {
    const { q, started } = queue();
    const resume = q.pause(60_000);
    q.focusOnScreen();
    q.load("above", TilePriority.Nearby, () => {});
    q.load("sliver", TilePriority.Visible, () => {});
    q.load("shown", TilePriority.Current, () => {});
    q.load("below", TilePriority.Nearby, () => {});
    expect(started()).toEqual([]);
    resume();
    // The page seen most before the sliver of the one above it; both before the pages off screen.
    expect(started()).toEqual(["shown", "sliver"]);
  });

  it("after a zoom or a jump starts nothing beside the pages on screen until they are decoded and drawn", async () => {
    const frames: (() => void)[] = [];
    const { q, images, started, finish } = queue(frames);
    const decodes: (() => void)[] = [];
    q.focusOnScreen();
    q.load("shown", TilePriority.Visible, () => {});
    q.load("also-shown", TilePriority.Visible, () => {});
    q.load("near", TilePriority.Nearby, () => {});
    q.load("thumb", TilePriority.Thumbnail, () => {});
    expect(started()).toEqual(["shown", "also-shown"]);
    for (const image of images) {
      (image as FakeImage & { decode: () => Promise<void> }).decode = () =>
        new Promise((resolve) => decodes.push(resolve));
    }
    // Loaded but not decoded, then one of two decoded: the others still wait.
    finish("shown");
    finish("also-shown", false); // a failed page is asked for again first
    expect(started()).toEqual(["shown", "also-shown", "also-shown"]);
    decodes[0]!();
    await Promise.resolve();
    expect(started()).toHaveLength(3);
    const retry = images[2]! as FakeImage & { decode: () => Promise<void> };
    retry.decode = () => Promise.resolve();
    finish("also-shown");
    await Promise.resolve();
    await Promise.resolve();
    // Both drawn in the next frame; only after it do the others start.
    expect(started()).toHaveLength(3);
    expect(frames).toHaveLength(1);
    frames[0]!();
    expect(started()).toEqual(["shown", "also-shown", "also-shown", "near", "thumb"]);
    // Scrolling on from there, the page just off screen loads alongside the one coming in.
    finish("near");
    finish("thumb");
    q.load("coming", TilePriority.Visible, () => {});
    q.load("next", TilePriority.Nearby, () => {});
    expect(started().slice(5)).toEqual(["coming", "next"]);
  });

  it("after a jump to pages at hand still starts the others only after the next frame", () => {
    const frames: (() => void)[] = [];
    const { q, started } = queue(frames);
    q.focusOnScreen();
    q.load("near", TilePriority.Nearby, () => {});
    q.load("thumb", TilePriority.Thumbnail, () => {});
    expect(started()).toEqual([]);
    expect(frames).toHaveLength(1);
    frames[0]!();
    expect(started()).toEqual(["near", "thumb"]);
  });

  it("loads a page ahead only while nothing else loads, one at a time", () => {
    const { q, started, finish } = queue();
    q.load("near", TilePriority.Nearby, () => {});
    q.load("ahead1", TilePriority.Ahead, () => {});
    q.load("ahead2", TilePriority.Ahead, () => {});
    expect(started()).toEqual(["near"]);
    finish("near");
    expect(started()).toEqual(["near", "ahead1"]);
    // A thumbnail asked for meanwhile does not wait for it.
    q.load("thumb", TilePriority.Thumbnail, () => {});
    expect(started()).toEqual(["near", "ahead1", "thumb"]);
    finish("ahead1");
    expect(started()).toHaveLength(3);
    finish("thumb");
    expect(started()).toEqual(["near", "ahead1", "thumb", "ahead2"]);
  });

  it("lets the others go when the page on screen is dropped before its answer", () => {
    const { q, started } = queue();
    q.focusOnScreen();
    const shown = q.load("shown", TilePriority.Visible, () => {});
    q.load("near", TilePriority.Nearby, () => {});
    expect(started()).toEqual(["shown"]);
    shown.cancel();
    expect(started()).toEqual(["shown", "near"]);
  });

  it("reports a load only after the image is decoded", async () => {
    const { q, images } = queue();
    let decoded!: () => void;
    const done: (LoadableImage | null)[] = [];
    q.load("a", TilePriority.Visible, (loaded) => done.push(loaded));
    const image = images[0]! as FakeImage & { decode: () => Promise<void> };
    image.decode = () => new Promise((resolve) => (decoded = resolve));
    image.onload!();
    await Promise.resolve();
    expect(done).toEqual([]);
    decoded();
    await Promise.resolve();
    expect(done).toEqual([image]);
    expect(image.decoding).toBe("async");
  });

  describe("never stays stuck", () => {
    afterEach(() => {
      vi.useRealTimers();
    });

    // Each case leaves the queue blocked the way a lost release or answer would, then lets the
    // clock run: the page on screen and the thumbnail asked for afterwards must start.
    it.each([
      ["a pause never resumed (a view gone before its effects)", (q: TileQueue) => void q.pause(0), 0, "page"],
      ["a hold never released (a first page that never comes)", (q: TileQueue) => void q.hold(1_500), 1_500, "thumb"],
      [
        "loads whose answers never come, cancelled or not",
        (q: TileQueue) => {
          for (const url of ["x", "y", "z"]) {
            q.load(url, TilePriority.Visible, () => {});
          }
          q.load("w", TilePriority.Visible, () => {}).cancel();
        },
        20_000,
        "page",
      ],
    ])("%s", (_name, block, lapseMs, blocked) => {
      vi.useFakeTimers();
      const { q, started } = queue();
      block(q);
      q.load("thumb", TilePriority.Thumbnail, () => {});
      q.load("page", TilePriority.Visible, () => {});
      expect(started()).not.toContain(blocked);
      vi.advanceTimersByTime(lapseMs);
      expect(started()).toContain("page");
      expect(started()).toContain("thumb");
    });

    it("takes an overdue answer when it comes, without freeing its slot twice", () => {
      vi.useFakeTimers();
      const { q, started, finish } = queue();
      const done: string[] = [];
      for (const url of ["a", "b", "c", "d", "e"]) {
        q.load(url, TilePriority.Nearby, (image) => done.push(`${url}:${image !== null}`));
      }
      vi.advanceTimersByTime(20_000);
      expect(started()).toEqual(["a", "b", "c", "d"]);
      finish("a");
      finish("b");
      expect(done).toEqual(["a:true", "b:true"]);
      // Two slots, taken by c and d: e waits for one of them.
      expect(started()).toEqual(["a", "b", "c", "d"]);
      finish("c");
      expect(started()).toEqual(["a", "b", "c", "d", "e"]);
    });

    it("shows an image whose decoding never ends", () => {
      vi.useFakeTimers();
      const { q, images } = queue();
      const done: (LoadableImage | null)[] = [];
      q.load("a", TilePriority.Visible, (loaded) => done.push(loaded));
      const image = images[0]! as FakeImage & { decode: () => Promise<void> };
      image.decode = () => new Promise(() => {});
      image.onload!();
      vi.advanceTimersByTime(2_000);
      expect(done).toEqual([image]);
    });
  });
});
