#include "src/pdfium/forms/save_copy.h"

namespace pellam {
namespace {

// The engine's writing record, followed by where its blocks go.
struct EngineWriter {
  FpdfFileWrite record{.version = 1, .write_block = &EngineWriter::WriteBlock};
  NewFileSink* sink = nullptr;

  static int WriteBlock(FpdfFileWrite* self, const void* data, unsigned long size) {
    // `record` is the first member, so the engine's pointer is the writer's.
    auto* writer = reinterpret_cast<EngineWriter*>(self);
    return writer->sink->Write(data, size) ? 1 : 0;
  }
};

}  // namespace

Result<void> SaveDocumentCopy(OpenDocument& doc,
                              const std::string& path,
                              const std::vector<FileIdentity>& refused) {
  return WriteNewFile(path, refused, [&doc](NewFileSink& sink) -> Result<void> {
    if (!doc.SourceUnchanged())
      return Fail("the document's file has changed since it was opened");
    const PdfiumApi& pdfium = Pdfium();
    // A value still being edited is committed first.
    if (FpdfForm form = doc.form())
      pdfium.FORM_ForceToKillFocus(form);
    EngineWriter writer;
    writer.sink = &sink;
    if (!pdfium.FPDF_SaveAsCopy(doc.document(), &writer.record, kFpdfSaveWhole))
      return Fail("the engine could not write the document");
    return {};
  });
}

}  // namespace pellam
