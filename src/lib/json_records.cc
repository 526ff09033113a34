/*
 * Builds compact JSON text for the engine's records by appending into one string per record,
 * without building a JSON tree. Small helpers append shared pieces: boxes, page targets and link
 * targets. Every float goes through FloatToJson and every string through StringToJson, so the
 * rules for numbers and for escaping live in one place. Document records share a head, and their
 * callers finish the open object.
 */
#include "src/lib/json_records.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstdint>

#include <nlohmann/json.hpp>

#include "src/pdfium/forms/form_fields.h"

namespace pellam {
namespace {

void AppendString(std::string& out, std::string_view text) {
  out += StringToJson(text);
}

void AppendFloat(std::string& out, float value) {
  out += FloatToJson(value);
}

void AppendPageSize(std::string& out, const PageSize& size) {
  out += "{\"width\":";
  AppendFloat(out, size.width);
  out += ",\"height\":";
  AppendFloat(out, size.height);
  out += '}';
}

// Recursive, one call a level: outlines come from the engine's walk, which keeps them within
// kMaxOutlineDepth levels.
void AppendOutline(std::string& out, const std::vector<OutlineNode>& nodes) {
  out += '[';
  for (size_t i = 0; i < nodes.size(); ++i) {
    const OutlineNode& node = nodes[i];
    if (i > 0)
      out += ',';
    out += "{\"title\":";
    AppendString(out, node.title);
    out += ",\"page\":";
    // An outline entry without a page is written as null.
    out += node.page ? std::to_string(*node.page) : "null";
    out += ",\"children\":";
    AppendOutline(out, node.children);
    out += '}';
  }
  out += ']';
}

// The members "x", "y", "w", "h" of a rectangle on a page, without the braces.
void AppendBoxMembers(std::string& out, float x, float y, float w, float h) {
  out += "\"x\":";
  AppendFloat(out, x);
  out += ",\"y\":";
  AppendFloat(out, y);
  out += ",\"w\":";
  AppendFloat(out, w);
  out += ",\"h\":";
  AppendFloat(out, h);
}

void AppendHitRect(std::string& out, const HitRect& rect) {
  out += '{';
  AppendBoxMembers(out, rect.x, rect.y, rect.w, rect.h);
  out += '}';
}

// The members before the page sizes: id, path, title and page_count.
std::string DocumentHead(const DocumentInfo& info, size_t reserve) {
  std::string out;
  out.reserve(reserve);
  out += "{\"id\":" + std::to_string(info.id) + ",\"path\":";
  AppendString(out, info.path);
  out += ",\"title\":";
  if (info.title)
    AppendString(out, *info.title);
  else
    out += "null";
  // page_count is the length of `pages`, so the two can never disagree.
  out += ",\"page_count\":" + std::to_string(info.pages.size());
  return out;
}

bool SameSize(const PageSize& a, const PageSize& b) {
  // Bit patterns: 0.0 and -0.0 are written apart, and equal NaNs still form a run.
  return std::bit_cast<uint32_t>(a.width) == std::bit_cast<uint32_t>(b.width) &&
         std::bit_cast<uint32_t>(a.height) == std::bit_cast<uint32_t>(b.height);
}

// The members "page" and "at" of an internal destination, without the braces.
void AppendPageTargetMembers(std::string& out, const PageTarget& target) {
  out += "\"page\":" + std::to_string(target.page) + ",\"at\":";
  if (target.at)
    AppendFloat(out, *target.at);
  else
    out += "null";
}

// Any alternative that is neither a page nor a URI is written as kind "other".
void AppendLinkTarget(std::string& out, const LinkTarget& target) {
  if (const auto* page = std::get_if<PageTarget>(&target)) {
    out += "{\"kind\":\"page\",";
    AppendPageTargetMembers(out, *page);
    out += '}';
  } else if (const auto* uri = std::get_if<UriTarget>(&target)) {
    out += "{\"kind\":\"uri\",\"uri\":";
    AppendString(out, uri->uri);
    out += '}';
  } else {
    out += "{\"kind\":\"other\"}";
  }
}

// What a run's `before` puts into the reading text, as a JSON string.
const char* BreakJson(RunBreak before) {
  // kLine, and any value outside the enumerators, both fall through to a newline.
  switch (before) {
    case RunBreak::kSpace:
      return "\" \"";
    case RunBreak::kDirect:
      return "\"\"";
    case RunBreak::kLine:
      break;
  }
  return "\"\\n\"";
}

}  // namespace

std::string FloatToJson(float value) {
  if (!std::isfinite(value))
    return "null";
  char buffer[32];
  // 32 characters hold every float in its shortest form ("-1.17549435e-38").
  char* end = std::to_chars(buffer, buffer + sizeof(buffer), value).ptr;
  std::string text(buffer, end);
  // A bare integer would read back as an integer, not a float; exponent forms ("1e+20") are
  // already valid JSON numbers.
  if (text.find_first_not_of("-0123456789") == std::string::npos)
    text += ".0";
  return text;
}

std::string StringToJson(std::string_view text) {
  // ensure_ascii=false keeps valid UTF-8 as it is rather than escaping it. The replace handler
  // turns invalid bytes into U+FFFD, where the default handler would throw.
  return nlohmann::json(std::string(text))
      .dump(/*indent=*/-1, /*indent_char=*/' ', /*ensure_ascii=*/false,
            nlohmann::json::error_handler_t::replace);
}

std::string ToJson(const DocumentInfo& info) {
  // About 30 characters a page ({"width":612.0,"height":792.0}).
  std::string out = DocumentHead(info, 256 + info.path.size() + 32 * info.pages.size());
  out += ",\"pages\":[";
  for (size_t i = 0; i < info.pages.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendPageSize(out, info.pages[i]);
  }
  out += "]}";
  return out;
}

std::string ToJsonWithPageRuns(const DocumentInfo& info) {
  std::string out = DocumentHead(info, 256 + info.path.size());
  out += ",\"page_runs\":[";
  // Groups consecutive pages of one size. Pages 612x792, 612x792, 595x842 give
  // [[612.0,792.0,2],[595.0,842.0,1]], and a document with no pages gives [].
  for (size_t start = 0; start < info.pages.size();) {
    size_t end = start + 1;
    while (end < info.pages.size() && SameSize(info.pages[end], info.pages[start]))
      ++end;
    if (start > 0)
      out += ',';
    out += '[';
    AppendFloat(out, info.pages[start].width);
    out += ',';
    AppendFloat(out, info.pages[start].height);
    out += ',' + std::to_string(end - start) + ']';
    start = end;
  }
  out += "]}";
  return out;
}

std::string ToJson(const std::vector<OutlineNode>& outline) {
  std::string out;
  AppendOutline(out, outline);
  return out;
}

std::string ToJson(const std::vector<SearchHit>& hits) {
  std::string out = "[";
  for (size_t i = 0; i < hits.size(); ++i) {
    if (i > 0)
      out += ',';
    out += "{\"page\":" + std::to_string(hits[i].page) + ",\"rects\":[";
    for (size_t j = 0; j < hits[i].rects.size(); ++j) {
      if (j > 0)
        out += ',';
      AppendHitRect(out, hits[i].rects[j]);
    }
    out += ']';
    // "context" is left out of the object, not written as null, when the hit has none.
    if (const std::optional<HitContext>& context = hits[i].context) {
      out += ",\"context\":{\"before\":";
      AppendString(out, context->before);
      out += ",\"match\":";
      AppendString(out, context->match);
      out += ",\"after\":";
      AppendString(out, context->after);
      out += '}';
    }
    out += '}';
  }
  out += ']';
  return out;
}

std::string ToJson(const TextLayout& layout) {
  // About 70 characters a run besides its text.
  std::string out;
  // The reserve is a guess of 96 characters per run, beyond which the string just grows.
  out.reserve(16 + layout.runs.size() * 96);
  out += "{\"runs\":[";
  for (size_t i = 0; i < layout.runs.size(); ++i) {
    const TextRun& run = layout.runs[i];
    if (i > 0)
      out += ',';
    out += "{\"text\":";
    AppendString(out, run.text);
    out += ',';
    AppendBoxMembers(out, run.x, run.y, run.w, run.h);
    out += ",\"angle\":" + std::to_string(run.angle);
    out += ",\"before\":";
    out += BreakJson(run.before);
    // The hyphen member also closes the run's object.
    out += run.hyphen ? ",\"hyphen\":true}" : ",\"hyphen\":false}";
  }
  out += "]}";
  return out;
}

std::string ToJson(const std::vector<PageLink>& links) {
  std::string out;
  out.reserve(2 + links.size() * 128);
  out += '[';
  for (size_t i = 0; i < links.size(); ++i) {
    const PageLink& link = links[i];
    if (i > 0)
      out += ',';
    out += '{';
    AppendBoxMembers(out, link.rect.x, link.rect.y, link.rect.w, link.rect.h);
    out += ",\"target\":";
    AppendLinkTarget(out, link.target);
    out += '}';
  }
  out += ']';
  return out;
}

std::string ToJson(const std::optional<PageTarget>& target) {
  if (!target)
    return "null";
  std::string out = "{";
  AppendPageTargetMembers(out, *target);
  out += '}';
  return out;
}

std::string ToJson(const PageLabels& labels) {
  // An absent label table is written as the JSON null, and an absent label inside it as null.
  if (!labels)
    return "null";
  std::string out = "[";
  for (size_t i = 0; i < labels->size(); ++i) {
    if (i > 0)
      out += ',';
    if (const std::optional<std::string>& label = (*labels)[i])
      AppendString(out, *label);
    else
      out += "null";
  }
  out += ']';
  return out;
}

namespace {

void AppendFormField(std::string& out, const FormField& field) {
  auto flag = [](bool on) { return on ? "true" : "false"; };
  out += "{\"name\":";
  AppendString(out, field.name);
  out += ",\"kind\":\"";
  // The kind name is placed between quotes without escaping, unlike the strings that go through
  // AppendString.
  out += FieldKindName(field.kind);
  out += "\",\"page\":" + std::to_string(field.page) + ',';
  AppendBoxMembers(out, field.rect.x, field.rect.y, field.rect.w, field.rect.h);
  out += ",\"value\":";
  AppendString(out, field.value);
  out += ",\"options\":[";
  for (size_t i = 0; i < field.options.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendString(out, field.options[i]);
  }
  out += "],\"export\":";
  AppendString(out, field.export_value);
  out += ",\"read_only\":";
  out += flag(field.read_only);
  out += ",\"required\":";
  out += flag(field.required);
  out += ",\"multiline\":";
  out += flag(field.multiline);
  out += ",\"max_length\":";
  // A field without a maximum length is written as null.
  out += field.max_length ? std::to_string(*field.max_length) : "null";
  out += '}';
}

}  // namespace

std::string ToJson(const std::vector<FormField>& fields) {
  std::string out = "[";
  for (size_t i = 0; i < fields.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendFormField(out, fields[i]);
  }
  out += ']';
  return out;
}

}  // namespace pellam
