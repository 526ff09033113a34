import { describe, expect, it } from "vitest";
import { fakeHost, pages } from "../testing/fakeHost";
import { Reader } from "../reader/reader";
import { selectionLabel, type MenuFacts } from "./menuEntries";
import { linkOf, readerMenu } from "./readerMenu";

async function readerWithLabels() {
  const host = fakeHost({ "/a.pdf": { pages: pages(70), labels: Array.from({ length: 70 }, (_, i) => (i < 12 ? null : String(i - 11))) } });
  const reader = new Reader(host.services);
  await reader.openPath("/a.pdf");
  return reader;
}

const facts = (more: Partial<MenuFacts>): MenuFacts => ({ selection: "", link: null, target: null, ...more });
const labelsOf = (groups: { label: string; disabled?: boolean }[][]) => groups.map((g) => g.map((i) => i.label));

describe("the reader's context menu", () => {
  it.each<[string, Partial<MenuFacts>, string[][]]>([
    ["a page", {}, [["Select all"], ["Back", "Forward"], ["Rotate left", "Rotate right"]]],
    [
      "a selection",
      { selection: "Lorem ipsum dolor sit amet, consectetur" },
      [["Copy", "Select all", 'Find "Lorem ipsum dolor sit amet, co…"'], ["Back", "Forward"], ["Rotate left", "Rotate right"]],
    ],
    ["a web link", { link: { kind: "uri", uri: "https://x.example" } }, [["Copy link address"], ["Select all"], ["Back", "Forward"], ["Rotate left", "Rotate right"]]],
    ["a page link", { link: { kind: "page", page: 69, at: null } }, [["Go to page 58 (70)"], ["Select all"], ["Back", "Forward"], ["Rotate left", "Rotate right"]]],
  ])("over %s", async (_where, more, expected) => {
    const reader = await readerWithLabels();
    expect(labelsOf(readerMenu.groups(facts(more), reader))).toEqual(expected);
  });

  it("greys Back and Forward with nowhere to go, and takes sources that features add", async () => {
    const reader = await readerWithLabels();
    const history = readerMenu.groups(facts({}), reader)[1]!;
    expect(history.map((item) => item.disabled)).toEqual([true, true]);
    const remove = readerMenu.add(() => [{ label: "Properties", run: () => {} }]);
    expect(labelsOf(readerMenu.groups(facts({}), reader)).at(-1)).toEqual(["Properties"]);
    remove();
    expect(labelsOf(readerMenu.groups(facts({}), reader)).flat()).not.toContain("Properties");
  });

  it("follows a page link from its item", async () => {
    const reader = await readerWithLabels();
    readerMenu.groups(facts({ link: { kind: "page", page: 40, at: null } }), reader)[0]![0]!.run();
    expect(reader.state.scrollTo?.page).toBe(40);
  });

  it("reads the link an element of the link layer stands for", () => {
    const link = document.createElement("a");
    link.dataset.linkKind = "page";
    link.dataset.linkPage = "5";
    link.dataset.linkAt = "0.25";
    const inner = link.appendChild(document.createElement("span"));
    expect(linkOf(inner)).toEqual({ kind: "page", page: 5, at: 0.25 });
    link.dataset.linkKind = "uri";
    link.dataset.linkUri = "mailto:a@b.example";
    expect(linkOf(link)).toEqual({ kind: "uri", uri: "mailto:a@b.example" });
    expect(linkOf(document.createElement("div"))).toBeNull();
  });

  it("shortens a long selection in the Find item to 30 characters, whole characters only", () => {
    expect(selectionLabel("😀".repeat(31))).toBe(`${"😀".repeat(30)}…`);
    expect(selectionLabel("short")).toBe("short");
  });
});
