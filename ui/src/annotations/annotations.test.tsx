import { cleanup, fireEvent, render, screen, waitFor } from "@testing-library/preact";
import { afterEach, describe, expect, it, vi } from "vitest";
import type { Invoke } from "../bridge";
import { letter } from "../testing/fakeHost";
import type { DocumentInfo } from "../types";
import { AttachmentList } from "./AttachmentList";
import { dropAttachments, suggestedPath } from "./attachments";
import { formatDate, placePopup } from "./placement";
import { propertyRows } from "./PropertiesDialog";
import type { AttachmentInfo, DocumentProperties } from "./records";
import { fileSizeText, pageSizeText, paperName, unitForLocale, userLocale } from "./units";

afterEach(() => cleanup());

describe("popup placement", () => {
  const page = { width: 600, height: 800 };
  const popup = { width: 200, height: 100 };
  it.each([
    ["beside on the right", { x: 100, y: 100, w: 20, h: 20 }, { left: 126, top: 100 }],
    ["on the left near the right edge", { x: 500, y: 100, w: 20, h: 20 }, { left: 294, top: 100 }],
    ["kept above the bottom edge", { x: 100, y: 780, w: 20, h: 20 }, { left: 126, top: 700 }],
    ["below when neither side has room", { x: 10, y: 100, w: 580, h: 20 }, { left: 10, top: 126 }],
    ["above when below has no room either", { x: 10, y: 750, w: 580, h: 20 }, { left: 10, top: 644 }],
  ])("%s", (_, anchor, at) => {
    expect(placePopup(anchor, popup, page)).toEqual(at);
  });

  it("keeps a popup larger than the page at its top-left corner", () => {
    expect(placePopup({ x: 50, y: 50, w: 10, h: 10 }, { width: 900, height: 900 }, page)).toEqual({ left: 0, top: 0 });
  });
});

describe("words for sizes and dates", () => {
  it.each([
    [612, 792, "in", "Letter, 8.5 × 11 in"],
    [792, 612, "in", "Letter, 11 × 8.5 in"],
    [595.28, 841.89, "mm", "A4, 210 × 297 mm"],
    [500, 500, "mm", "176 × 176 mm"],
  ] as const)("a %d × %d page in %s", (w, h, unit, text) => {
    expect(pageSizeText(w, h, unit, "en-US")).toBe(text);
  });

  it("picks the unit by the user's region", () => {
    expect(["en-US", "en-GB", "de", "es-LR"].map(unitForLocale)).toEqual(["in", "mm", "mm", "in"]);
    expect(paperName(600, 800)).toBeNull();
    expect(userLocale("c")).toBeUndefined();
    expect(userLocale("en-us")).toBe("en-US");
    expect(fileSizeText(1884, userLocale("c"))).toMatch(/KB$/);
  });

  it.each([
    [1, "1 byte"],
    [1023, "1,023 bytes"],
    [1884, "1.8 KB"],
    [23 * 1024 * 1024, "23 MB"],
  ])("%d bytes read %s", (bytes, text) => {
    expect(fileSizeText(bytes, "en-US")).toBe(text);
  });

  it("shows a file's date in the user's locale and a broken one as written", () => {
    expect(formatDate("2021-03-14T09:26:53Z", "en-US")).toMatch(/Mar 14, 2021/);
    expect(formatDate("not a date")).toBe("not a date");
  });
});

const doc: DocumentInfo = { id: 4, path: "/home/ann/review.pdf", title: null, page_count: 1, pages: [letter] };

describe("attached files", () => {
  it.each([
    ["data.csv", "/home/ann/data.csv"],
    ["../../etc/passwd", "/home/ann/passwd"],
    ["C:\\Users\\x\\report.xlsx", "/home/ann/report.xlsx"],
    ["..", "/home/ann/attachment"],
    ["", "/home/ann/attachment"],
  ])("suggests %s as %s, beside the document", (name, path) => {
    expect(suggestedPath(doc.path, name)).toBe(path);
  });

  const files: AttachmentInfo[] = [
    { name: "data.csv", size: 1884, description: "<b>Figures</b>", modified: null, page: null },
    { name: "photo.png", size: 3, description: null, modified: null, page: 1 },
  ];

  it("lists the files and saves the chosen one where the user says", async () => {
    dropAttachments(doc.id);
    const calls: [string, unknown][] = [];
    const call = vi.fn(async (name: string, args: unknown) => {
      calls.push([name, args]);
      if (name === "document_attachments") return files;
      if (name === "choose_save_path") return "/tmp/out.png";
      return null;
    }) as unknown as Invoke;
    render(<AttachmentList doc={doc} locale="en-US" call={call} />);
    await screen.findByText("data.csv");
    // The description is the file's text, shown as text.
    expect(screen.getByText("<b>Figures</b>")).toBeTruthy();
    expect(screen.getByText("1.8 KB")).toBeTruthy();
    fireEvent.click(screen.getByText("photo.png"));
    await screen.findByText("Saved to /tmp/out.png");
    expect(calls.slice(1)).toEqual([
      ["choose_save_path", { suggested: "/home/ann/photo.png", title: "Save Attachment" }],
      ["save_attachment", { id: 4, index: 1, path: "/tmp/out.png" }],
    ]);
  });

  it("tells a failed save and does nothing when the dialog is cancelled", async () => {
    dropAttachments(doc.id);
    let chosen: string | null = null;
    const call = (async (name: string) => {
      if (name === "document_attachments") return files;
      if (name === "choose_save_path") return chosen;
      throw "will not overwrite the open document: /home/ann/review.pdf";
    }) as unknown as Invoke;
    render(<AttachmentList doc={doc} locale="en-US" call={call} />);
    fireEvent.click(await screen.findByText("data.csv"));
    await waitFor(() => expect(screen.getByRole("status").textContent).toBe(""));
    chosen = "/home/ann/review.pdf";
    fireEvent.click(screen.getByText("data.csv"));
    await screen.findByText("will not overwrite the open document: /home/ann/review.pdf");
  });
});

describe("document properties", () => {
  const properties: DocumentProperties = {
    title: "Report",
    author: null,
    subject: "  ",
    keywords: null,
    creator: "Writer",
    producer: null,
    created: "2021-03-14T09:26:53+01:00",
    modified: null,
    version: "1.7",
    page_count: 1200,
    page_width: 612,
    page_height: 792,
    file_size: 1884,
    encrypted: false,
    tagged: true,
    linearized: false,
  };

  it("reads every field in words", () => {
    const rows = Object.fromEntries(propertyRows(doc, properties, "en-US"));
    expect(rows).toMatchObject({
      Title: "Report",
      Author: "—",
      Subject: "—",
      Application: "Writer",
      "PDF version": "1.7",
      Pages: "1,200",
      "Page size": "Letter, 8.5 × 11 in",
      File: "/home/ann/review.pdf",
      "File size": "1.8 KB (1,884 bytes)",
      Encrypted: "No",
      Tagged: "Yes",
    });
    expect(rows["Created"]).toMatch(/2021/);
    expect(rows["Modified"]).toBe("—");
  });
});
