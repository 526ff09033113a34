// A stand-in for the host in tests: documents by path, a recorded command log, and storage.

import type { CommandArgs, CommandName, CommandResult, Invoke } from "../bridge";
import type { KeyValueStore, Services } from "../services";
import type { DocumentInfo, OutlineNode, PageLabels, PageSize, RunsDocumentInfo, SearchHit } from "../types";

export interface FakeFile {
  pages: PageSize[];
  /** The outline, or an error text for a failing outline call. */
  outline?: OutlineNode[] | string;
  /** The document opens only with this password. */
  password?: string;
  /** Its page labels; none by default. */
  labels?: PageLabels;
  /** Where its outline entries lead, by path ("0.1"); to their pages' tops by default. */
  targets?: Record<string, { page: number; at: number | null }>;
}

export interface Call {
  name: CommandName;
  args: unknown;
}

export const letter: PageSize = { width: 612, height: 792 };

/** The back end's text for a file that does not exist. */
export function notFound(path: string): string {
  return (
    `could not open ${path}: file not found`
  );
}

export function pages(count: number, size: PageSize = letter): PageSize[] {
  return Array.from({ length: count }, () => size);
}

/** The page sizes as runs of equal sizes, as the host answers when asked for them. */
function asRuns({ pages: list, ...rest }: DocumentInfo): RunsDocumentInfo {
  const page_runs: [number, number, number][] = [];
  for (const { width, height } of list) {
    const last = page_runs.at(-1);
    if (last && last[0] === width && last[1] === height) {
      last[2]++;
    } else {
      page_runs.push([width, height, 1]);
    }
  }
  return { ...rest, page_runs };
}

export class MemoryStore implements KeyValueStore {
  readonly values = new Map<string, string>();
  getItem(key: string) {
    return this.values.get(key) ?? null;
  }
  setItem(key: string, value: string) {
    this.values.set(key, value);
  }
}

export interface FakeHost {
  services: Services;
  calls: Call[];
  storage: MemoryStore;
  /** Files by path; a string is the error text its open fails with. */
  files: Map<string, FakeFile | string>;
  dialogAnswer: string[] | string;
  /** The error text print_document fails with, or null for a print that completes. */
  printFailure: string | null;
  launchPath: string | null;
  otherLaunchFiles: CommandResult<"take_other_launch_files">;
  search: (args: CommandArgs<"search_pages">) => Promise<SearchHit[]>;
  commands(name: CommandName): unknown[];
}

export function fakeHost(files: Record<string, FakeFile | string> = {}): FakeHost {
  let nextId = 1;
  const host: FakeHost = {
    calls: [],
    storage: new MemoryStore(),
    files: new Map(Object.entries(files)),
    dialogAnswer: [],
    printFailure: null,
    launchPath: null,
    otherLaunchFiles: { paths: [], problems: [] },
    search: async () => [],
    commands: (name) => host.calls.filter((c) => c.name === name).map((c) => c.args),
    services: undefined as unknown as Services,
  };
  const open = new Map<number, FakeFile>();

  async function answer(name: CommandName, args: unknown): Promise<unknown> {
    switch (name) {
      case "open_document": {
        const { path, page_runs: runs = false, password } = args as CommandArgs<"open_document">;
        const id = nextId++;
        const file = host.files.get(path);
        if (file === undefined) {
          throw notFound(path);
        }
        if (typeof file === "string") {
          throw file;
        }
        if (file.password !== undefined && password !== file.password) {
          throw `${password === undefined ? "password required" : "wrong password"}: ${path}`;
        }
        open.set(id, file);
        const info: DocumentInfo = { id, path, title: null, page_count: file.pages.length, pages: file.pages };
        return runs ? asRuns(info) : info;
      }
      case "document_outline": {
        const { id } = args as CommandArgs<"document_outline">;
        const outline = open.get(id)?.outline ?? [];
        if (typeof outline === "string") {
          throw outline;
        }
        return outline;
      }
      case "page_labels":
        return open.get((args as CommandArgs<"page_labels">).id)?.labels ?? null;
      case "outline_target": {
        const { id, path } = args as CommandArgs<"outline_target">;
        return open.get(id)?.targets?.[path.join(".")] ?? null;
      }
      case "close_document":
        open.delete((args as CommandArgs<"close_document">).id);
        return null;
      case "search_pages":
        return host.search(args as CommandArgs<"search_pages">);
      case "take_launch_path": {
        const path = host.launchPath;
        host.launchPath = null;
        return path;
      }
      case "take_other_launch_files": {
        const others = host.otherLaunchFiles;
        host.otherLaunchFiles = { paths: [], problems: [] };
        return others;
      }
      case "open_file_dialog":
        return host.dialogAnswer;
      case "files_exist":
        return (args as CommandArgs<"files_exist">).paths.map((path) => host.files.has(path));
      case "set_window_title":
      case "open_external":
      case "quit":
      case "restart_display":
      case "display_shown":
        return null;
      case "print_document":
        if (host.printFailure !== null) {
          throw host.printFailure;
        }
        return "printed";
      case "app_info":
        return { name: "Pellam PDF", version: "9.8.7" };
      case "page_text":
        return "";
    }
  }

  const invoke: Invoke = async <K extends CommandName>(name: K, args: CommandArgs<K>) => {
    host.calls.push({ name, args });
    return (await answer(name, args)) as CommandResult<K>;
  };

  host.services = {
    invoke,
    storage: host.storage,
    userAgent: "Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15",
  };
  return host;
}
