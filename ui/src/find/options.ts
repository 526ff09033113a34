// How find matches: the three toggles of the find bar, remembered between runs.

export interface FindOptions {
  matchCase: boolean;
  wholeWords: boolean;
  matchDiacritics: boolean;
}

export const defaultFindOptions: FindOptions = { matchCase: false, wholeWords: false, matchDiacritics: false };

/** The toggles in the order the bar shows them, with their names. */
export const findToggles: readonly { key: keyof FindOptions; label: string; glyph: string }[] = [
  { key: "matchCase", label: "Match case", glyph: "Aa" },
  { key: "wholeWords", label: "Whole words", glyph: "ab|" },
  { key: "matchDiacritics", label: "Match diacritics", glyph: "é" },
];

/** The options as `search_pages` takes them. */
export function searchOptionArgs(options: FindOptions) {
  return {
    match_case: options.matchCase,
    whole_words: options.wholeWords,
    match_diacritics: options.matchDiacritics,
  };
}

/** Stored options, each one that is not a boolean taken from the defaults. */
export function findOptionsOf(value: unknown): FindOptions {
  const stored = typeof value === "object" && value !== null ? (value as Record<string, unknown>) : {};
  const flag = (key: keyof FindOptions) =>
    typeof stored[key] === "boolean" ? (stored[key] as boolean) : defaultFindOptions[key];
  return { matchCase: flag("matchCase"), wholeWords: flag("wholeWords"), matchDiacritics: flag("matchDiacritics") };
}
