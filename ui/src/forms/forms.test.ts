import { describe, expect, it } from "vitest";
import type { Invoke } from "../bridge";
import type { FormField } from "../types";
import { nextField } from "./fieldOrder";
import { FormStore } from "./formStore";
import { suggestedCopyPath } from "./saveCopy";

function field(name: string, page: number, extra: Partial<FormField> = {}): FormField {
  return {
    name,
    kind: "text",
    page,
    x: 0.1,
    y: 0.1,
    w: 0.3,
    h: 0.05,
    value: "",
    options: [],
    export: "",
    read_only: false,
    required: false,
    multiline: false,
    max_length: null,
    ...extra,
  };
}

const form = [
  field("a", 0),
  field("locked", 0, { read_only: true }),
  field("b", 0),
  field("c", 2, { kind: "checkbox", value: "Off", export: "Yes" }),
  field("c", 2, { kind: "checkbox", value: "Off", export: "Yes" }),
];

/** A back end with `form`; "bad" is refused. */
function fakeBackEnd(calls: string[]): Invoke {
  return (async (name: string, args: Record<string, unknown>) => {
    calls.push(`${name} ${JSON.stringify(args)}`);
    if (name === "document_form_fields") return form;
    if (name === "set_form_value") {
      if (args.value === "bad") throw `field ${String(args.name)} does not accept bad`;
      return form.filter((f) => f.name === args.name).map((f) => ({ ...f, value: args.value }));
    }
    return null;
  }) as Invoke;
}

describe("form store", () => {
  it("sets values, moves only the changed pages to a new revision and tracks what is unsaved", async () => {
    const calls: string[] = [];
    const store = new FormStore(fakeBackEnd(calls));
    const errors: string[] = [];
    store.reportError = (text) => errors.push(text);
    await store.load(1);
    expect(store.fieldsOnPage(1, 2).length).toBe(2);
    expect(store.hasUnsaved(1)).toBe(false);

    expect(await store.setValue(1, "c", "Yes")).toBe(true);
    expect(store.fieldsOnPage(1, 2).map((f) => f.value)).toEqual(["Yes", "Yes"]);
    expect([store.revision(1, 0), store.revision(1, 2)]).toEqual([0, 1]);
    expect(store.hasUnsaved(1)).toBe(true);
    // The same value again is not sent.
    const sent = calls.length;
    expect(await store.setValue(1, "c", "Yes")).toBe(true);
    expect(calls.length).toBe(sent);

    expect(await store.setValue(1, "a", "bad")).toBe(false);
    expect(errors).toEqual(["field a does not accept bad"]);
    expect(store.value(1, "a")).toBe("");
    expect(store.revision(1, 0)).toBe(0);

    store.markSaved(1);
    expect(store.hasUnsaved(1)).toBe(false);
    expect(store.documentsWithUnsaved()).toEqual([]);
  });

  it("sets the unsaved values again in the document read anew", async () => {
    const calls: string[] = [];
    const store = new FormStore(fakeBackEnd(calls));
    await store.load(1);
    await store.setValue(1, "a", "Ada");
    store.carryOver(1, 2);
    store.drop(1);
    await store.settled();
    await new Promise((resolve) => setTimeout(resolve, 0));
    expect(calls.at(-1)).toBe('set_form_value {"id":2,"name":"a","value":"Ada"}');
    expect(store.value(2, "a")).toBe("Ada");
    expect(store.hasUnsaved(2)).toBe(true);
  });
});

describe("field order", () => {
  it("moves through the stops across pages, skipping read-only fields, and wraps", () => {
    expect(nextField(form, 0, 0, 1)).toEqual({ page: 0, at: 2 });
    expect(nextField(form, 0, 2, 1)).toEqual({ page: 2, at: 0 });
    expect(nextField(form, 2, 1, 1)).toEqual({ page: 0, at: 0 });
    expect(nextField(form, 0, 0, -1)).toEqual({ page: 2, at: 1 });
    expect(nextField(form, 5, 0, 1)).toBeNull();
  });
});

it("offers a filled copy beside the document", () => {
  expect(suggestedCopyPath("/home/ann/Tax.PDF")).toBe("/home/ann/Tax (filled).pdf");
  expect(suggestedCopyPath("/home/ann/form")).toBe("/home/ann/form (filled).pdf");
});
