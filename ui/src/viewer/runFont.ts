// The font a text layer draws its runs in, invisibly, and measures them in.

export const runFont = "sans-serif";

let measuring: CanvasRenderingContext2D | null | undefined;

/** The width of `text` in the run font at a size of 1, or 0 when it cannot be measured. */
export function unitWidth(text: string): number {
  if (measuring === undefined) {
    measuring = document.createElement("canvas").getContext("2d");
    if (measuring) {
      measuring.font = `100px ${runFont}`;
    }
  }
  return measuring ? measuring.measureText(text).width / 100 : 0;
}
