/*
 * Converts PDF date strings to ISO 8601 by consuming a string_view from its front. TakeDigits and
 * TakePart cut fixed-width numeric parts off it, and PdfDateToIso checks their ranges and formats
 * them. Whatever remains is then parsed as a time zone suffix, and any text left after that suffix
 * makes the whole date fail.
 */
#include "src/pdfium/annotations/pdf_date.h"

#include <cstdio>

namespace pellam {
namespace {

bool IsDigit(char c) {
  return c >= '0' && c <= '9';
}

// Reads `count` digits at the front of `text`; none when they are not all there.
std::optional<int> TakeDigits(std::string_view& text, size_t count) {
  // A text too short for `count` digits fails rather than yielding a partial number.
  if (text.size() < count)
    return std::nullopt;
  int value = 0;
  for (size_t i = 0; i < count; ++i) {
    if (!IsDigit(text[i]))
      return std::nullopt;
    value = value * 10 + (text[i] - '0');
  }
  text.remove_prefix(count);
  return value;
}

// An optional two-digit part: its default when the text ends (or goes on to the offset) here.
std::optional<int> TakePart(std::string_view& text, int fallback) {
  // A part that is absent, or one where a sign or "Z" follows, takes the fallback. A lone digit
  // does not: in "2021031" the day "1" fails TakeDigits, so the date is none.
  if (text.empty() || !IsDigit(text.front()))
    return fallback;
  return TakeDigits(text, 2);
}

bool IsBlank(char c) {
  // A trailing NUL is treated as padding, like whitespace.
  return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\0';
}

}  // namespace

std::optional<std::string> PdfDateToIso(std::string_view date) {
  while (!date.empty() && IsBlank(date.front()))
    date.remove_prefix(1);
  while (!date.empty() && IsBlank(date.back()))
    date.remove_suffix(1);
  if (date.starts_with("D:"))
    date.remove_prefix(2);
  std::optional<int> year = TakeDigits(date, 4);
  std::optional<int> month = TakePart(date, 1);
  std::optional<int> day = TakePart(date, 1);
  std::optional<int> hour = TakePart(date, 0);
  std::optional<int> minute = TakePart(date, 0);
  std::optional<int> second = TakePart(date, 0);
  // Days are checked only against 31, not against the month: "20210231" gives
  // "2021-02-31T00:00:00".
  if (!year || !month || !day || !hour || !minute || !second || *month < 1 || *month > 12 ||
      *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 59) {
    return std::nullopt;
  }
  char text[32];
  // Four digits keep the year below 10000, so the 19 characters and their NUL fit the buffer.
  std::snprintf(text, sizeof(text), "%04d-%02d-%02dT%02d:%02d:%02d", *year, *month, *day, *hour,
                *minute, *second);
  std::string iso = text;
  // A date with no offset gets no zone designator at all.
  if (date.empty())
    return iso;
  const char sign = date.front();
  date.remove_prefix(1);
  // Anything written after the Z is ignored.
  if (sign == 'Z' || sign == 'z') {
    // Some writers follow Z with a zero offset ("Z00'00'"); universal time either way.
    return iso + "Z";
  }
  if (sign != '+' && sign != '-')
    return std::nullopt;
  std::optional<int> offset_hours = TakeDigits(date, 2);
  if (!offset_hours || *offset_hours > 23)
    return std::nullopt;
  if (!date.empty() && date.front() == '\'')
    date.remove_prefix(1);
  // Offset minutes are optional: "+05" gives "+05:00".
  std::optional<int> offset_minutes = 0;
  if (!date.empty() && IsDigit(date.front()))
    offset_minutes = TakeDigits(date, 2);
  if (!offset_minutes || *offset_minutes > 59)
    return std::nullopt;
  if (!date.empty() && date.front() == '\'')
    date.remove_prefix(1);
  // Any text left after the offset's closing apostrophe makes the whole date none.
  if (!date.empty())
    return std::nullopt;
  std::snprintf(text, sizeof(text), "%c%02d:%02d", sign, *offset_hours, *offset_minutes);
  return iso + text;
}

}  // namespace pellam
