// Path helpers on the page's side. Paths are compared and shown as the back end gave them.

/** The part after the last "\" or "/"; the whole path when that part is empty. */
export function fileName(path: string): string {
  const cut = Math.max(path.lastIndexOf("\\"), path.lastIndexOf("/"));
  const name = path.slice(cut + 1);
  return name === "" ? path : name;
}

/** Paths that differ only in letter case name the same document. */
export function samePath(a: string, b: string): boolean {
  return a.toLowerCase() === b.toLowerCase();
}

export function isPdfPath(path: string): boolean {
  return path.toLowerCase().endsWith(".pdf");
}
