import { describe, expect, it } from "vitest";
import { fakeHost, pages } from "../testing/fakeHost";
import { Reader } from "./reader";

async function twoTabs() {
  const host = fakeHost({ "/a.pdf": { pages: pages(3) }, "/b.pdf": { pages: pages(3) }, "/c.pdf": { pages: pages(3) } });
  const reader = new Reader(host.services);
  const a = (await reader.openPath("/a.pdf"))!;
  const b = (await reader.openPath("/b.pdf"))!;
  const zoom = () => [reader.state.fit, reader.state.zoom];
  return { reader, a, b, zoom };
}

describe("zoom per tab", () => {
  it("keeps each tab's fit and zoom across tab switches; a new tab starts at the defaults", async () => {
    const { reader, a, b, zoom } = await twoTabs();
    reader.setZoom(3);
    reader.activateDocument(a);
    expect(zoom()).toEqual(["width", 1]);
    reader.setFit("page");
    reader.activateDocument(b);
    expect(zoom()).toEqual(["custom", 3]);
    reader.activateDocument(a);
    expect(zoom()).toEqual(["page", 1]);
    await reader.openPath("/c.pdf");
    expect(zoom()).toEqual(["width", 1]);
  });

  it("goes on in the view shown when the tab's document is replaced, and a closed tab's neighbour brings its own", async () => {
    const { reader, a, zoom } = await twoTabs();
    reader.setZoom(2);
    const replacement = { ...reader.state.documents[1]!, doc: { ...reader.state.documents[1]!.doc, id: 99 } };
    reader.update({ documents: [reader.state.documents[0]!, replacement], activeId: 99 });
    expect(zoom()).toEqual(["custom", 2]);
    reader.activateDocument(a);
    reader.setZoom(0.5);
    reader.activateDocument(99);
    reader.closeDocument(99);
    expect(reader.state.activeId).toBe(a);
    expect(zoom()).toEqual(["custom", 0.5]);
  });
});
