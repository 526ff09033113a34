// Arbitrary bytes opened as a document by the real engine, then everything read from its form,
// annotations, attached files and properties, one field filled in and a page drawn for a
// printer: nothing faults or hangs, every answer writes as valid JSON and stays within its
// limits.

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_engine.h"
#include "src/lib/annotation_json.h"
#include "src/lib/json_records.h"
#include "src/pdfium/annotations/attachments.h"
#include "src/pdfium/annotations/page_annotations.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"
#include "src/pdfium/forms/form_fields.h"

namespace {

// Pages whose annotations are read, from the first.
constexpr uint64_t kPagesRead = 3;

const pellam::EngineSender& Engine() {
  static const pellam::EngineSender sender = pellam::fuzzing::StartFuzzEngine();
  return sender;
}

// The document's bytes live in memory; the engine opens them by path like any file.
class MemoryFile {
 public:
  MemoryFile() : fd_(memfd_create("pellam-fuzz.pdf", MFD_CLOEXEC)) {
    if (fd_ < 0)
      std::abort();
    path_ = "/proc/self/fd/" + std::to_string(fd_);
  }

  const std::string& Fill(const uint8_t* data, size_t size) {
    if (ftruncate(fd_, 0) != 0 || (size > 0 && pwrite(fd_, data, size, 0) != ssize_t(size)))
      std::abort();
    return path_;
  }

 private:
  int fd_;
  std::string path_;
};

template <typename Record>
void ExpectJson(const Record& record) {
  if (!nlohmann::json::accept(pellam::ToJson(record)))
    __builtin_trap();
}

// Replies nest at most kMaxReplyDepth below a listed annotation; counted without recursion.
size_t Deepest(const std::vector<pellam::Annotation>& annotations) {
  size_t deepest = 0;
  std::vector<std::pair<const std::vector<pellam::Annotation>*, size_t>> pending = {
      {&annotations, 0}};
  while (!pending.empty()) {
    auto [level, depth] = pending.back();
    pending.pop_back();
    for (const pellam::Annotation& annotation : *level) {
      deepest = std::max(deepest, depth);
      pending.push_back({&annotation.replies, depth + 1});
    }
  }
  return deepest;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  static pellam::DocumentId next_id = 1;
  const pellam::DocumentId id = next_id++;
  auto info =
      pellam::RoundTrip(Engine(), pellam::OpenRequest{.path = file.Fill(data, size), .id = id});
  if (!info)
    return 0;

  auto fields = pellam::RoundTrip(Engine(), pellam::FormFieldsRequest{.id = id});
  if (!fields)
    __builtin_trap();  // an open document always answers its fields, if none
  ExpectJson(*fields);
  if (!fields->empty()) {
    const pellam::FormField& field = fields->front();
    const std::string value = field.options.empty() ? "x" : field.options.back();
    auto set = pellam::RoundTrip(
        Engine(), pellam::SetFormValueRequest{.id = id, .name = field.name, .value = value});
    if (set)
      ExpectJson(*set);
  }

  for (uint64_t page = 0; page < std::min<uint64_t>(info->pages.size(), kPagesRead); ++page) {
    auto annotations =
        pellam::RoundTrip(Engine(), pellam::PageAnnotationsRequest{.id = id, .page = page});
    if (!annotations)
      continue;  // a damaged page
    if (Deepest(*annotations) > pellam::kMaxReplyDepth)
      __builtin_trap();
    ExpectJson(*annotations);
  }

  auto attachments = pellam::RoundTrip(Engine(), pellam::AttachmentsRequest{.id = id});
  if (!attachments || attachments->attachments.size() > pellam::kMaxAttachments)
    __builtin_trap();
  ExpectJson(attachments->attachments);

  auto properties = pellam::RoundTrip(Engine(), pellam::PropertiesRequest{.id = id});
  if (!properties)
    __builtin_trap();
  ExpectJson(*properties);

  if (!info->pages.empty())
    (void)pellam::RoundTrip(Engine(), pellam::PrintPageRequest{.id = id, .page = 0, .width = 64});
  pellam::PostClose(Engine(), id);
  return 0;
}
