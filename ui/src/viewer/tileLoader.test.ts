import { describe, expect, it } from "vitest";
import { TilePriority, TileQueue, type LoadableImage } from "./tileLoader";

class FakeImage implements LoadableImage {
  src = "";
  decoding = "auto";
  onload: (() => void) | null = null;
  onerror: (() => void) | null = null;
}

function queue() {
  const images: FakeImage[] = [];
  const q = new TileQueue(() => {
    const image = new FakeImage();
    images.push(image);
    return image;
  });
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
    const release = q.hold();
    q.load("thumb", TilePriority.Thumbnail, () => {});
    q.load("near", TilePriority.Nearby, () => {});
    expect(started()).toEqual(["near"]);
    release();
    release(); // a second release changes nothing
    expect(started()).toEqual(["near", "thumb"]);
  });

  it("starts the loads asked for while paused in order of urgency once resumed", () => {
    const { q, started } = queue();
    const resume = q.pause();
    q.load("above", TilePriority.Nearby, () => {});
    q.load("shown", TilePriority.Visible, () => {});
    q.load("below", TilePriority.Nearby, () => {});
    expect(started()).toEqual([]);
    resume();
    expect(started()).toEqual(["shown", "above"]);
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
});
