import { describe, expect, it } from "vitest";
import { combined, launchFailure, openFailure } from "./messages";

const io = (code: number, kind: string, message: string) =>
  `IoError(\n    Os {\n        code: ${code},\n        kind: ${kind},\n        message: "${message}",\n    },\n)`;
const engine = (failure: string) => `PdfiumLibraryInternalError(\n    ${failure},\n)`;

describe("openFailure", () => {
  it.each([
    [io(2, "NotFound", "No such file or directory"), "report.pdf could not be found."],
    [io(13, "PermissionDenied", "Permission denied"), "report.pdf cannot be read: permission denied."],
    [io(21, "IsADirectory", "Is a directory"), "report.pdf is a folder, not a PDF file."],
    [engine("PasswordError"), "report.pdf is protected by a password."],
    [engine("FormatError"), "report.pdf is not a PDF file or is damaged."],
    [engine("FileError"), "report.pdf is not a PDF file or is damaged."],
    [engine("Unknown"), "report.pdf is not a PDF file or is damaged."],
    [io(5, "Other", "Input/output error"), "report.pdf could not be opened."],
    ["PDFium worker has stopped", "report.pdf could not be opened."],
  ])("%j", (cause, text) => {
    const engineText = `could not open /home/ann/report.pdf: ${cause}`;
    expect(openFailure("/home/ann/report.pdf", engineText)).toEqual({ text, detail: engineText });
  });

  it("does not take a file name for the kind of failure", () => {
    const engineText = `could not open /tmp/FormatError.pdf: ${io(5, "Other", "Input/output error")}`;
    expect(openFailure("/tmp/FormatError.pdf", engineText).text).toBe("FormatError.pdf could not be opened.");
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
