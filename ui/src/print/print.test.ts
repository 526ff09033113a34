import { afterEach, describe, expect, it } from "vitest";
import { pages as letterPages } from "../testing/fakeHost";
import type { DocumentInfo } from "../types";
import { parsePageRange } from "./pageRange";
import {
  plainDecimal,
  preparePrint,
  printAndWait,
  printFailure,
  printImageWidth,
  printResolution,
  type PrintEnvironment,
} from "./printJob";

describe("parsePageRange", () => {
  it.each<[string, number[] | null]>([
    ["1-3, 7", [0, 1, 2, 6]],
    ["5, 1-3, 2", [4, 0, 1, 2]],
    ["2-4, 3, 1", [1, 2, 3, 0]],
    ["1,,2", [0, 1]],
    ["2 - 4", [1, 2, 3]],
    [" 10 ", [9]],
    ["3-1", null],
    ["0", null],
    ["11", null],
    ["1-", null],
    ["", null],
    [" , ", null],
    ["1-3, x", null],
    ["1.5", null],
    ["-2", null],
  ])("%j → %j", (text, expected) => {
    expect(parsePageRange(text, 10)).toEqual(expected);
  });
});

describe("print resolution", () => {
  it("drops from 200 to 150 dpi above 40 pages", () => {
    expect([printResolution(1), printResolution(40), printResolution(41)]).toEqual([200, 200, 150]);
  });

  it.each([
    [612, 200, 1700],
    [612, 150, 1275],
    [595.28, 200, 1654],
    [595.28, 150, 1240],
  ])("a %d pt page at %d dpi is %d px wide", (width, dpi, px) => {
    expect(printImageWidth(width, dpi)).toBe(px);
  });

  it.each([
    [612, "612"],
    [595.28, "595.28"],
    [841.8900146484375, "841.8900146484375"],
    [1e21, "1000000000000000000000"],
    [1.5e-7, "0.00000015"],
  ])("writes %d as %s", (value, text) => {
    expect(plainDecimal(value)).toBe(text);
  });
});

interface Pending {
  url: string;
  resolve: () => void;
  reject: () => void;
}

function fakeEnvironment() {
  const pending: Pending[] = [];
  const env: PrintEnvironment = {
    document,
    loadImage: (url) =>
      new Promise((resolve, reject) => {
        const image = document.createElement("img");
        image.src = url;
        pending.push({ url, resolve: () => resolve(image), reject: () => reject(new Error("load failed")) });
      }),
  };
  return { env, pending };
}

const flush = () => new Promise((resolve) => setTimeout(resolve, 0));

function doc(pageSizes = letterPages(5)): DocumentInfo {
  return { id: 7, path: "/a.pdf", title: null, page_count: pageSizes.length, pages: pageSizes };
}

afterEach(() => {
  document.getElementById("print-root")?.remove();
  document.getElementById("print-page-size")?.remove();
});

describe("preparePrint", () => {
  it("loads at most three pages at a time, in print order, each into its own box", async () => {
    const { env, pending } = fakeEnvironment();
    const progress: string[] = [];
    const mixed = [...letterPages(4), { width: 595.28, height: 841.89 }];
    const job = preparePrint(doc(mixed), [4, 1, 2, 0], (d, t) => progress.push(`${d}/${t}`), () => false, env);
    expect(pending.map((p) => p.url)).toEqual([
      "pdftile://localhost/7/4?w=1654&cache=0",
      "pdftile://localhost/7/1?w=1700&cache=0",
      "pdftile://localhost/7/2?w=1700&cache=0",
    ]);
    expect(document.getElementById("print-root")).toBeNull();

    pending[2]!.resolve();
    await flush();
    expect(pending.map((p) => p.url).at(-1)).toBe("pdftile://localhost/7/0?w=1700&cache=0");
    for (const p of [pending[0]!, pending[3]!, pending[1]!]) p.resolve();
    const remove = await job;

    expect(progress).toEqual(["0/4", "1/4", "2/4", "3/4", "4/4"]);
    const boxes = [...document.querySelectorAll("#print-root > .print-page")];
    expect(boxes.map((box) => box.querySelector("img")!.getAttribute("src")!.split("?")[0])).toEqual([
      "pdftile://localhost/7/4",
      "pdftile://localhost/7/1",
      "pdftile://localhost/7/2",
      "pdftile://localhost/7/0",
    ]);
    expect(document.head.querySelector("#print-page-size")!.textContent).toBe(
      "@page { size: 595.28pt 841.89pt; margin: 0; }\n" +
        "@media print { .print-page { width: 595.28pt; height: 841.89pt; } }",
    );
    remove();
    expect(document.getElementById("print-root")).toBeNull();
    expect(document.getElementById("print-page-size")).toBeNull();
  });

  it("fails with a message and attaches nothing when a page does not load", async () => {
    const { env, pending } = fakeEnvironment();
    const job = preparePrint(doc(), [0, 1], () => {}, () => false, env);
    pending[0]!.resolve();
    pending[1]!.reject();
    await expect(job).rejects.toBe(printFailure);
    expect(document.getElementById("print-root")).toBeNull();
  });

  it("takes no further page once cancelled and attaches nothing", async () => {
    const { env, pending } = fakeEnvironment();
    let cancelled = false;
    const job = preparePrint(doc(), [0, 1, 2, 3, 4], () => {}, () => cancelled, env);
    cancelled = true;
    for (const p of pending) p.resolve();
    const remove = await job;
    expect(pending).toHaveLength(3);
    expect(document.getElementById("print-root")).toBeNull();
    expect(document.getElementById("print-page-size")).toBeNull();
    remove();
  });

  it("removes what an earlier print left behind", async () => {
    const left = document.createElement("div");
    left.id = "print-root";
    document.body.append(left);
    const { env, pending } = fakeEnvironment();
    const job = preparePrint(doc(), [0], () => {}, () => false, env);
    expect(document.getElementById("print-root")).toBeNull();
    pending[0]!.resolve();
    await job;
    expect(document.querySelectorAll("#print-root")).toHaveLength(1);
  });
});

describe("printAndWait", () => {
  it("completes on afterprint", async () => {
    const target = new EventTarget();
    let printed = 0;
    let done = false;
    const print = () => {
      printed++;
      target.dispatchEvent(new Event("beforeprint"));
    };
    const waiting = printAndWait(print, target).then(() => (done = true));
    await flush();
    expect([printed, done]).toEqual([1, false]);
    target.dispatchEvent(new Event("afterprint"));
    await waiting;
    expect(done).toBe(true);
  });

  it("completes at once when the web view prints nothing, as after a cancelled system dialog", async () => {
    const target = new EventTarget();
    let done = false;
    const waiting = printAndWait(() => {}, target).then(() => (done = true));
    await flush();
    expect(done).toBe(true);
    await waiting;
  });
});
