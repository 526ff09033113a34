/**
 * Reads the page-number box: leading white space and a sign are allowed and reading stops at the
 * first non-digit, so "3x" is 3. Returns null when no digits lead.
 */
export function parsePageNumber(text: string): number | null {
  const match = /^\s*([+-]?)(\d+)/.exec(text);
  if (!match) {
    return null;
  }
  const value = Number(match[2]);
  return match[1] === "-" ? -value : value;
}
