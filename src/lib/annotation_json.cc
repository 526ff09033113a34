/*
 * Serialises annotations, attachment lists and document properties to JSON text by appending to
 * one string. Keys come in a fixed order, and absent optional values are written as null rather
 * than left out, so every object of a kind has the same keys. Strings and floats go through
 * StringToJson and FloatToJson from the shared JSON helpers.
 */
#include "src/lib/annotation_json.h"

#include <optional>
#include <string_view>

#include "src/lib/json_records.h"

namespace pellam {
namespace {

// Writes "key":value with no separator, so callers add the commas. The key is written unescaped,
// so only keys that need no escaping may be passed.
void AppendText(std::string& out, std::string_view key, const std::optional<std::string>& text) {
  out += '"';
  out += key;
  out += "\":";
  out += text ? StringToJson(*text) : "null";
}

void AppendNumber(std::string& out, std::string_view key, std::optional<uint64_t> number) {
  out += '"';
  out += key;
  out += "\":";
  out += number ? std::to_string(*number) : "null";
}

void AppendFloat(std::string& out, std::string_view key, std::optional<float> number) {
  out += '"';
  out += key;
  out += "\":";
  out += number ? FloatToJson(*number) : "null";
}

void AppendFlag(std::string& out, std::string_view key, bool flag) {
  out += '"';
  out += key;
  out += "\":";
  out += flag ? "true" : "false";
}

// Recursive, one call a level: replies nest at most kMaxReplyDepth deep.
void AppendAnnotations(std::string& out, const std::vector<Annotation>& annotations) {
  out += '[';
  for (size_t i = 0; i < annotations.size(); ++i) {
    const Annotation& a = annotations[i];
    if (i > 0)
      out += ',';
    // `kind` has no null case, so it is written directly rather than through AppendText.
    out += "{\"kind\":" + StringToJson(a.kind) + ',';
    AppendFloat(out, "x", a.rect.x);
    out += ',';
    AppendFloat(out, "y", a.rect.y);
    out += ',';
    AppendFloat(out, "w", a.rect.w);
    out += ',';
    AppendFloat(out, "h", a.rect.h);
    out += ',';
    AppendText(out, "author", a.author);
    out += ',';
    AppendText(out, "contents", a.contents);
    out += ',';
    AppendText(out, "subject", a.subject);
    out += ',';
    AppendText(out, "modified", a.modified);
    // Replies are written by the same function, so every level has the same shape; an annotation
    // with no replies gets "replies":[].
    out += ",\"replies\":";
    AppendAnnotations(out, a.replies);
    out += '}';
  }
  out += ']';
}

}  // namespace

std::string ToJson(const std::vector<Annotation>& annotations) {
  // An empty list gives "[]".
  std::string out;
  AppendAnnotations(out, annotations);
  return out;
}

std::string ToJson(const std::vector<AttachmentInfo>& attachments) {
  // Example: an attachment named "a.txt" of size 12 with nothing else set gives
  // {"name":"a.txt","size":12,"description":null,"modified":null,"page":null}.
  std::string out = "[";
  for (size_t i = 0; i < attachments.size(); ++i) {
    const AttachmentInfo& a = attachments[i];
    if (i > 0)
      out += ',';
    out += "{\"name\":" + StringToJson(a.name) + ',';
    AppendNumber(out, "size", a.size);
    out += ',';
    AppendText(out, "description", a.description);
    out += ',';
    AppendText(out, "modified", a.modified);
    out += ',';
    AppendNumber(out, "page", a.page);
    out += '}';
  }
  out += ']';
  return out;
}

std::string ToJson(const DocumentProperties& p) {
  std::string out = "{";
  // Pointers into `p` avoid copying the strings, and the array's order is the key order in the
  // output.
  const std::pair<std::string_view, const std::optional<std::string>*> texts[] = {
      {"title", &p.title},       {"author", &p.author},     {"subject", &p.subject},
      {"keywords", &p.keywords}, {"creator", &p.creator},   {"producer", &p.producer},
      {"created", &p.created},   {"modified", &p.modified}, {"version", &p.version},
  };
  for (const auto& [key, text] : texts) {
    AppendText(out, key, *text);
    out += ',';
  }
  AppendNumber(out, "page_count", p.page_count);
  out += ',';
  // Without a first page, both page_width and page_height are written as null.
  AppendFloat(out, "page_width",
              p.first_page ? std::optional<float>(p.first_page->width) : std::nullopt);
  out += ',';
  AppendFloat(out, "page_height",
              p.first_page ? std::optional<float>(p.first_page->height) : std::nullopt);
  out += ',';
  AppendNumber(out, "file_size", p.file_size);
  out += ',';
  // The three flags are always written, as true or false, never null.
  AppendFlag(out, "encrypted", p.encrypted);
  out += ',';
  AppendFlag(out, "tagged", p.tagged);
  out += ',';
  AppendFlag(out, "linearized", p.linearized);
  out += '}';
  return out;
}

}  // namespace pellam
