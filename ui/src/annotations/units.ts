// Sizes in words: page sizes in the user's unit with the paper's name, and file sizes. No DOM here.

export type LengthUnit = "in" | "mm";

/**
 * The user's locale when the platform can format in it; otherwise none, and the platform's default
 * serves (a web view started under the C locale reports a language tag that cannot be used).
 */
export function userLocale(language: string = navigator.language): string | undefined {
  try {
    return Intl.getCanonicalLocales(language)[0];
  } catch {
    return undefined;
  }
}

/** Inches where the user's region measures paper in them (the US, Liberia, Myanmar), else mm. */
export function unitForLocale(locale: string | undefined): LengthUnit {
  const region = (locale ?? "").split(/[-_]/)[1]?.toUpperCase();
  return region === "US" || region === "LR" || region === "MM" ? "in" : "mm";
}

/** Known papers in points, portrait. */
const papers: readonly [string, number, number][] = [
  ["Letter", 612, 792],
  ["Legal", 612, 1008],
  ["Tabloid", 792, 1224],
  ["Executive", 522, 756],
  ["A3", 842, 1191],
  ["A4", 595, 842],
  ["A5", 420, 595],
  ["A6", 298, 420],
  ["B4", 709, 1001],
  ["B5", 499, 709],
];

/** How far a page may be from a paper's size, in points, and still be called by its name. */
const paperTolerance = 2;

export function paperName(width: number, height: number): string | null {
  const [short, long] = width <= height ? [width, height] : [height, width];
  for (const [name, w, h] of papers) {
    if (Math.abs(short - w) <= paperTolerance && Math.abs(long - h) <= paperTolerance) {
      return name;
    }
  }
  return null;
}

function length(points: number, unit: LengthUnit, locale: string | undefined): string {
  const value = unit === "in" ? points / 72 : (points / 72) * 25.4;
  return new Intl.NumberFormat(locale, { maximumFractionDigits: unit === "in" ? 2 : 0 }).format(value);
}

/** "Letter, 8.5 × 11 in", "A4, 210 × 297 mm", or the size alone when no paper matches. */
export function pageSizeText(width: number, height: number, unit: LengthUnit, locale?: string): string {
  const size = `${length(width, unit, locale)} × ${length(height, unit, locale)} ${unit}`;
  const name = paperName(width, height);
  return name ? `${name}, ${size}` : size;
}

const byteUnits = ["KB", "MB", "GB", "TB"];

/** "512 bytes", "1.8 KB", "23 MB": powers of 1,024, one decimal below 10. */
export function fileSizeText(bytes: number, locale?: string): string {
  if (bytes < 1024) {
    return bytes === 1 ? "1 byte" : `${new Intl.NumberFormat(locale).format(bytes)} bytes`;
  }
  let value = bytes / 1024;
  let unit = 0;
  while (value >= 1024 && unit < byteUnits.length - 1) {
    value /= 1024;
    unit += 1;
  }
  const digits = value < 10 ? 1 : 0;
  return `${new Intl.NumberFormat(locale, { maximumFractionDigits: digits }).format(value)} ${byteUnits[unit]}`;
}
