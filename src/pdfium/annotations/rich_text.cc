/*
 * Turns XHTML rich text into plain text in a single pass. RichTextToPlain alternates between runs
 * of text, which AppendText decodes, and markup, which is skipped except that line-ending tags add
 * one "\n" through EndLine. Comments are dropped, while CDATA content is kept and passed through
 * AppendText like any other text. Trailing newlines and spaces are trimmed at the end.
 */
#include "src/pdfium/annotations/rich_text.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <optional>

#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

// The tags whose start or end ends a line.
bool EndsLine(std::string_view name) {
  // "body" is included, so text after the body's end starts on a new line.
  return name == "p" || name == "div" || name == "br" || name == "li" || name == "body";
}

std::optional<char32_t> NamedEntity(std::string_view name) {
  if (name == "amp")
    return U'&';
  if (name == "lt")
    return U'<';
  if (name == "gt")
    return U'>';
  if (name == "quot")
    return U'"';
  if (name == "apos")
    return U'\'';
  if (name == "nbsp")
    return U'\u00A0';
  return std::nullopt;
}

// The character a reference ("amp", "#38", "#x26") stands for.
std::optional<char32_t> Entity(std::string_view name) {
  // A bare "#" is shorter than two characters and goes to NamedEntity, which knows no such name.
  if (name.size() < 2 || name.front() != '#')
    return NamedEntity(name);
  name.remove_prefix(1);
  int base = 10;
  // After the size check, at least one character follows the '#'.
  if (name.front() == 'x' || name.front() == 'X') {
    base = 16;
    name.remove_prefix(1);
  }
  uint32_t value = 0;
  // The whole rest must be digits of the base: "#x" leaves nothing to parse and fails, and "#12a"
  // stops early and fails; the value 0 is refused.
  auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), value, base);
  if (error != std::errc() || end != name.data() + name.size() || value == 0)
    return std::nullopt;
  return static_cast<char32_t>(value);
}

// Appends a stretch of text between tags, its references decoded.
void AppendText(std::string& out, std::string_view text) {
  // Whitespace that only lays out the markup (between paragraphs, on lines of its own).
  const bool blank = std::all_of(text.begin(), text.end(), [](char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
  });
  // A whitespace-only stretch that holds a line break is dropped; spaces alone are kept, as in
  // "<b>a</b> <i>b</i>".
  if (blank && text.find_first_of("\r\n") != std::string_view::npos)
    return;
  while (!text.empty()) {
    const size_t amp = text.find('&');
    // With no '&' left, substr takes the rest of the text.
    out += NormaliseLineBreaks(text.substr(0, amp));
    if (amp == std::string_view::npos)
      return;
    text.remove_prefix(amp);
    const size_t semicolon = text.find(';');
    std::optional<char32_t> c;
    // A reference is decoded only when its ';' lies within ten characters of the '&': in "&amp;"
    // the ';' is at 4.
    if (semicolon != std::string_view::npos && semicolon <= 10)
      c = Entity(text.substr(1, semicolon - 1));
    if (c) {
      AppendUtf8(out, *c);
      text.remove_prefix(semicolon + 1);
    } else {
      // For an unknown reference only the '&' is consumed, so the rest of its name is copied as
      // ordinary text.
      out += '&';
      text.remove_prefix(1);
    }
  }
}

void EndLine(std::string& out) {
  // Never starts the output with a newline or doubles one: "<p>a</p><p>b</p>" gives "a\nb".
  if (!out.empty() && out.back() != '\n')
    out += '\n';
}

// The lower-case name of the tag whose text (after '<') starts `tag`: "p" for "/p" or "p dir=".
std::string TagName(std::string_view tag) {
  if (!tag.empty() && tag.front() == '/')
    tag.remove_prefix(1);
  std::string name;
  for (char c : tag) {
    // The name stops at the first character that cannot belong to it, such as a space, '/' or '>'.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != ':' && c != '-')
      break;
    name += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  }
  // Namespaced names ("xhtml:p") count by their local part.
  if (size_t colon = name.rfind(':'); colon != std::string::npos)
    name.erase(0, colon + 1);
  return name;
}

}  // namespace

std::string NormaliseLineBreaks(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r') {
      out += '\n';
      // A "\r\n" pair yields a single "\n".
      if (i + 1 < text.size() && text[i + 1] == '\n')
        ++i;
    } else {
      out += text[i];
    }
  }
  return out;
}

std::string RichTextToPlain(std::string_view xhtml) {
  std::string out;
  while (!xhtml.empty()) {
    const size_t open = xhtml.find('<');
    AppendText(out, xhtml.substr(0, open));
    if (open == std::string_view::npos)
      break;
    xhtml.remove_prefix(open);
    std::string_view end_mark = ">";
    // A comment ends only at "-->", so a '>' inside it does not end it.
    if (xhtml.starts_with("<!--"))
      end_mark = "-->";
    else if (xhtml.starts_with("<![CDATA[")) {
      const size_t close = xhtml.find("]]>");
      // 9 is the length of "<![CDATA["; an unterminated CDATA section takes the rest of the input
      // as text.
      AppendText(out, xhtml.substr(9, close == std::string_view::npos ? close : close - 9));
      if (close == std::string_view::npos)
        break;
      xhtml.remove_prefix(close + 3);
      continue;
    }
    const size_t close = xhtml.find(end_mark);
    if (close == std::string_view::npos) {
      // A lone '<' that starts no tag is text.
      AppendText(out, xhtml);
      break;
    }
    // For a comment the text starts with '!', which gives an empty name, so comments never end a
    // line.
    if (EndsLine(TagName(xhtml.substr(1, close - 1))))
      EndLine(out);
    xhtml.remove_prefix(close + end_mark.size());
  }
  // Only trailing newlines and spaces are trimmed; leading ones stay.
  while (!out.empty() && (out.back() == '\n' || out.back() == ' '))
    out.pop_back();
  return out;
}

}  // namespace pellam
