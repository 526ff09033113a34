import { describe, expect, it } from "vitest";
import { parsePageNumber } from "./pageNumber";
import { fileName, isPdfPath, samePath } from "./paths";

describe("fileName", () => {
  it.each([
    ["C:\\Docs\\Report.pdf", "Report.pdf"],
    ["/home/ann/papers/a.pdf", "a.pdf"],
    ["C:\\mixed/dir\\b.pdf", "b.pdf"],
    ["plain.pdf", "plain.pdf"],
    ["/home/ann/papers/", "/home/ann/papers/"],
  ])("%s → %s", (path, name) => {
    expect(fileName(path)).toBe(name);
  });
});

describe("path comparison", () => {
  it("treats paths differing only in letter case as the same", () => {
    expect(samePath("C:\\Docs\\Report.pdf", "c:\\docs\\report.PDF")).toBe(true);
    expect(samePath("/a/b.pdf", "/a/./b.pdf")).toBe(false);
  });

  it("takes .pdf in any letter case", () => {
    expect(["A.PDF", "a.pdf", "x.Pdf", "a.txt", "pdf"].map(isPdfPath)).toEqual([true, true, true, false, false]);
  });
});

describe("parsePageNumber", () => {
  it.each<[string, number | null]>([
    ["3", 3],
    ["3x", 3],
    ["  12", 12],
    ["+4", 4],
    ["-2", -2],
    ["0", 0],
    ["", null],
    ["x3", null],
    ["- 3", null],
  ])("%j → %s", (text, value) => {
    expect(parsePageNumber(text)).toBe(value);
  });
});
