// Opening a document: the back end sends the page sizes as runs of equal sizes, which keeps the
// answer for a document of 100,000 pages small; the page list is rebuilt here with one shared
// size record per run.

import type { Invoke } from "../bridge";
import type { DocumentInfo, PageSize, RunsDocumentInfo } from "../types";

/** Opens `path`; `password` only for a document that asked for one (it is passed on, not kept). */
export async function openDocument(invoke: Invoke, path: string, password?: string): Promise<DocumentInfo> {
  const args = password === undefined ? { path, page_runs: true } : { path, page_runs: true, password };
  return withPageList(await invoke("open_document", args));
}

/** The answer with its `pages` list, whichever form it came in. */
export function withPageList(answer: DocumentInfo | RunsDocumentInfo): DocumentInfo {
  if (!("page_runs" in answer)) {
    return answer;
  }
  const pages: PageSize[] = [];
  for (const [width, height, count] of answer.page_runs) {
    const size: PageSize = { width, height };
    for (let i = 0; i < count; i++) {
      pages.push(size);
    }
  }
  const { page_runs: _runs, ...rest } = answer;
  return { ...rest, pages };
}
