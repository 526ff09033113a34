// The files named on the command line: the first opens as the active tab, the others as tabs
// after it in order, and every one that could not be opened is named in the banner. A later start
// of the program hands its files over the same way (the host's "files-opened" event).

import type { Services } from "../services";
import { combined, launchFailure, type BannerMessage } from "./messages";
import type { Reader } from "./reader";

async function take<T>(call: () => Promise<T>, fallback: T): Promise<T> {
  try {
    return await call();
  } catch {
    return fallback;
  }
}

export async function openLaunchFiles(reader: Reader, services: Services): Promise<void> {
  const first = await take(() => services.invoke("take_launch_path", {}), null);
  const others = await take(() => services.invoke("take_other_launch_files", {}), {
    paths: [],
    problems: [],
    page: null,
  });
  const failures: BannerMessage[] = [];
  // Each open clears the banner as it starts, so failures are gathered and shown together.
  const open = async (path: string, activate: boolean, page?: number) => {
    const id = await reader.openPath(path, page === undefined ? { activate } : { activate, page });
    const { error } = reader.state;
    if (id === null && error !== null) {
      failures.push(error);
    }
  };
  if (typeof first === "string" && first !== "") {
    // The page asked for on the command line (1-based), else where the document was last read.
    const page = typeof others.page === "number" ? others.page - 1 : undefined;
    await open(first, true, page);
  }
  for (const path of others.paths) {
    await open(path, false);
  }
  for (const { path, reason } of others.problems) {
    failures.push(launchFailure(path, reason));
  }
  if (failures.length > 0) {
    reader.update({ error: combined(failures) });
  }
}
