// The zoom select's entries: the two fit modes, fixed percentages, and the custom zoom only when
// it is none of them, so that no entry appears twice.

import type { FitMode } from "../layout";

export const zoomChoices: readonly number[] = [0.5, 0.75, 1, 1.25, 1.5, 2, 4];

export interface ZoomOption {
  value: string;
  label: string;
}

export interface ZoomMenu {
  options: ZoomOption[];
  selected: string;
}

function percent(zoom: number): number {
  return Math.round(zoom * 100);
}

export function zoomLabel(zoom: number): string {
  return `${percent(zoom)}%`;
}

/** Option values are "width", "page" or a whole percentage. */
export function zoomMenu(fit: FitMode, zoom: number): ZoomMenu {
  const options: ZoomOption[] = [
    { value: "width", label: "Fit width" },
    { value: "page", label: "Fit page" },
    ...zoomChoices.map((choice) => ({ value: String(percent(choice)), label: zoomLabel(choice) })),
  ];
  if (fit !== "custom") {
    return { options, selected: fit };
  }
  const selected = String(percent(zoom));
  if (!options.some((option) => option.value === selected)) {
    options.push({ value: selected, label: zoomLabel(zoom) });
  }
  return { options, selected };
}

/** What choosing an option means: a fit mode, or a zoom as a fraction (1 is 100 %). */
export function zoomChoice(value: string): FitMode | number {
  return value === "width" || value === "page" ? value : Number(value) / 100;
}
