/*
 * Reads each page's label into a vector indexed by page, decoding the engine's UTF-16LE bytes. One
 * byte buffer is resized and reused for every page, and the result is none when no page yields a
 * label.
 */
#include "src/pdfium/page_labels.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

std::optional<std::string> PageLabel(FpdfDocument document,
                                     int index,
                                     std::vector<uint8_t>& buffer) {
  const PdfiumApi& pdfium = Pdfium();
  // A first call without a buffer gives the label's length in bytes; zero means the page has none.
  unsigned long length = pdfium.FPDF_GetPageLabel(document, index, nullptr, 0);
  if (length == 0)
    return std::nullopt;
  buffer.resize(length);
  length = pdfium.FPDF_GetPageLabel(document, index, buffer.data(), length);
  if (length == 0 || length > buffer.size())
    return std::nullopt;
  return DecodeUtf16LeBytes(buffer.data(), length, UnpairedSurrogate::kReplaced);
}

}  // namespace

PageLabels ReadPageLabels(const OpenDocument& doc) {
  const size_t count = doc.pages().size();
  std::vector<std::optional<std::string>> labels(count);
  std::vector<uint8_t> buffer;
  bool any = false;
  for (size_t i = 0; i < count; ++i) {
    labels[i] = PageLabel(doc.document(), static_cast<int>(i), buffer);
    any = any || labels[i].has_value();
  }
  // Labels exist but none decoded or present: the same none as a document without labels.
  if (!any)
    return std::nullopt;
  return labels;
}

}  // namespace pellam
