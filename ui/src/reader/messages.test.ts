import { describe, expect, it } from "vitest";
import { combined, launchFailure, openFailure } from "./messages";

describe("openFailure", () => {
  it.each([
    ["file not found", "report.pdf could not be found."],
    ["permission denied", "report.pdf cannot be read: permission denied."],
    ["is a folder", "report.pdf is a folder, not a PDF file."],
    ["a password is needed (password error)", "report.pdf is protected by a password."],
    ["the file is not a PDF (no PDF header)", "report.pdf is not a PDF file"],
    ["the file is not a PDF or is damaged (format error)", "report.pdf is damaged and cannot be opened"],
    ["the file could not be read (file error)", "report.pdf is damaged and cannot be opened"],
    ["the engine failed (unknown error)", "report.pdf is damaged and cannot be opened"],
    ["the file's protection is not supported (security error)", "report.pdf is protected in a way this reader does not support."],
    ["input/output error", "report.pdf could not be opened."],
    ["PDFium worker has stopped", "report.pdf could not be opened."],
  ])("%j", (cause, text) => {
    const engineText = `could not open /home/ann/report.pdf: ${cause}`;
    expect(openFailure("/home/ann/report.pdf", engineText)).toEqual({ text, detail: engineText });
  });

  it("does not take a file name for the kind of failure", () => {
    const engineText = "could not open /tmp/x (format error): input/output error";
    expect(openFailure("/tmp/x (format error)", engineText).text).toBe("x (format error) could not be opened.");
  });

});

describe("combined", () => {
  it("puts each failure on its own line and keeps the details in the same order", () => {
    expect(
      combined([
        launchFailure("/a/x.pdf", "file not found"),
        { text: "y.pdf could not be found.", detail: "could not open y.pdf: …" },
        { text: "The file dialog failed.", detail: null },
      ]),
    ).toEqual({
      text: "Could not open x.pdf: file not found\ny.pdf could not be found.\nThe file dialog failed.",
      detail: "/a/x.pdf\ncould not open y.pdf: …",
    });
  });
});
