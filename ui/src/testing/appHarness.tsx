// Renders the whole App against a fake host, with the web view facilities under test control.

import { act, render, screen, waitFor, within, fireEvent } from "@testing-library/preact";
import { expect } from "vitest";
import { App } from "../App";
import { readerFor } from "../reader/reader";
import type { DomFakes } from "./domFakes";
import { fakeHost, type FakeFile, type FakeHost } from "./fakeHost";

export async function startApp(
  files: Record<string, FakeFile | string> = {},
  options: { setup?: (host: FakeHost) => void } = {},
) {
  const host = fakeHost(files);
  options.setup?.(host);
  const reader = readerFor(host.services);
  const view = render(<App services={host.services} />);
  await waitFor(() => expect(reader.state.restored).toBe(true));
  return { host, reader, view };
}

export function documentTabs() {
  return within(screen.getByRole("tablist", { name: "Open documents" })).getAllByRole("tab");
}

export async function openFromDialog(host: FakeHost, ...paths: string[]) {
  host.dialogAnswer = paths;
  fireEvent.click(screen.getByRole("button", { name: "Open" }));
  await waitFor(() => expect(documentTabs()).toHaveLength(paths.length));
}

export function measureViewer(dom: DomFakes, width = 1000, height = 700) {
  act(() => dom.resize("viewer", width, height));
}
