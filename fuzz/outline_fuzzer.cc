// Arbitrary bytes opened as a document by the real engine, then its outline walked and written
// as JSON: nothing faults or hangs, the JSON is valid, and the outline stays within its limits.

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "fuzz/fuzz_engine.h"
#include "src/lib/json_records.h"
#include "src/pdfium/channel.h"
#include "src/pdfium/engine.h"
#include "src/pdfium/page_requests.h"

namespace {

// Nodes in all and levels, counted without recursion.
std::pair<size_t, size_t> NodesAndDepth(const std::vector<pellam::OutlineNode>& outline) {
  size_t nodes = 0, depth = 0;
  std::vector<std::pair<const std::vector<pellam::OutlineNode>*, size_t>> pending = {{&outline, 1}};
  while (!pending.empty()) {
    auto [level, at] = pending.back();
    pending.pop_back();
    for (const pellam::OutlineNode& node : *level) {
      ++nodes;
      depth = std::max(depth, at);
      pending.push_back({&node.children, at + 1});
    }
  }
  return {nodes, depth};
}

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

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  static MemoryFile file;
  static pellam::DocumentId next_id = 1;
  const pellam::DocumentId id = next_id++;
  auto info =
      pellam::RoundTrip(Engine(), pellam::OpenRequest{.path = file.Fill(data, size), .id = id});
  if (!info)
    return 0;
  const nlohmann::json document =
      nlohmann::json::parse(pellam::ToJson(*info), /*cb=*/nullptr, /*allow_exceptions=*/false);
  if (document.is_discarded() || document["page_count"] != info->pages.size())
    __builtin_trap();
  auto outline = pellam::RoundTrip(Engine(), pellam::OutlineRequest{.id = id});
  pellam::PostClose(Engine(), id);
  if (!outline)
    __builtin_trap();  // an open document always has an outline, if only an empty one
  const auto [nodes, depth] = NodesAndDepth(*outline);
  if (nodes > pellam::kMaxOutlineNodes || depth > pellam::kMaxOutlineDepth)
    __builtin_trap();
  if (!nlohmann::json::accept(pellam::ToJson(*outline)))
    __builtin_trap();
  return 0;
}
