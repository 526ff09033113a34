#include "src/lib/json_records.h"

#include <charconv>
#include <cmath>

#include <nlohmann/json.hpp>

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

void AppendOutline(std::string& out, const std::vector<OutlineNode>& nodes) {
  out += '[';
  for (size_t i = 0; i < nodes.size(); ++i) {
    const OutlineNode& node = nodes[i];
    if (i > 0)
      out += ',';
    out += "{\"title\":";
    AppendString(out, node.title);
    out += ",\"page\":";
    out += node.page ? std::to_string(*node.page) : "null";
    out += ",\"children\":";
    AppendOutline(out, node.children);
    out += '}';
  }
  out += ']';
}

void AppendHitRect(std::string& out, const HitRect& rect) {
  out += "{\"x\":";
  AppendFloat(out, rect.x);
  out += ",\"y\":";
  AppendFloat(out, rect.y);
  out += ",\"w\":";
  AppendFloat(out, rect.w);
  out += ",\"h\":";
  AppendFloat(out, rect.h);
  out += '}';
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
  return nlohmann::json(std::string(text))
      .dump(/*indent=*/-1, /*indent_char=*/' ', /*ensure_ascii=*/false,
            nlohmann::json::error_handler_t::replace);
}

std::string ToJson(const DocumentInfo& info) {
  std::string out = "{\"id\":" + std::to_string(info.id) + ",\"path\":";
  AppendString(out, info.path);
  out += ",\"title\":";
  if (info.title)
    AppendString(out, *info.title);
  else
    out += "null";
  out += ",\"page_count\":" + std::to_string(info.pages.size()) + ",\"pages\":[";
  for (size_t i = 0; i < info.pages.size(); ++i) {
    if (i > 0)
      out += ',';
    AppendPageSize(out, info.pages[i]);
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
    out += "]}";
  }
  out += ']';
  return out;
}

}  // namespace pellam
