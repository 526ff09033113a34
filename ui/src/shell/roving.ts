// A roving tab stop: a list of controls is one stop of the Tab key, and the arrow keys move within
// it. This is the arithmetic of the keys; each list keeps its own stop.

export type Orientation = "vertical" | "horizontal";

/** The index the focus moves to for a key, or null when the key does not move it. */
export function rovingTarget(key: string, index: number, count: number, orientation: Orientation): number | null {
  if (count <= 0) {
    return null;
  }
  const [back, forward] = orientation === "vertical" ? ["ArrowUp", "ArrowDown"] : ["ArrowLeft", "ArrowRight"];
  switch (key) {
    case back:
      return Math.max(0, index - 1);
    case forward:
      return Math.min(count - 1, index + 1);
    case "Home":
      return 0;
    case "End":
      return count - 1;
    default:
      return null;
  }
}
