#ifndef PELLAM_PDFIUM_ENGINE_SERVICE_H_
#define PELLAM_PDFIUM_ENGINE_SERVICE_H_

#include <chrono>
#include <memory>
#include <string>
#include <unordered_map>

#include "src/pdfium/document.h"
#include "src/pdfium/encode_thread.h"
#include "src/pdfium/forms/form_fields.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/search_text_cache.h"
#include "src/pdfium/slow_documents.h"
#include "src/pdfium/worker.h"

namespace pellam {

// The engine worker's request handler: owns the document registry and answers every request.
// Created and used on the worker thread only, after the engine has been initialised. With `slow`,
// opens read for its budget only, and documents whose open runs out are served by its second
// worker (requests for them are handed over in arrival order).
class EngineService : public RequestHandler {
 public:
  explicit EngineService(std::unique_ptr<SlowDocuments> slow = nullptr);
  ~EngineService() override;

  void Serve(EngineRequest& request) override;

 private:
  void Handle(OpenRequest& request);
  void Handle(CloseRequest& request);
  void Handle(OutlineRequest& request);
  void Handle(PageTextRequest& request);
  void Handle(TextLayoutRequest& request);
  void Handle(PageLinksRequest& request);
  void Handle(PageLabelsRequest& request);
  void Handle(OutlineTargetRequest& request);
  void Handle(PageAnnotationsRequest& request);
  void Handle(AttachmentsRequest& request);
  void Handle(SaveAttachmentRequest& request);
  void Handle(PropertiesRequest& request);
  void Handle(SearchRequest& request);
  void Handle(RenderRequest& request);
  void Handle(RegionRenderRequest& request);
  void Handle(FormFieldsRequest& request);
  void Handle(SetFormValueRequest& request);
  void Handle(SaveCopyRequest& request);
  void Handle(DocumentInfoRequest& request);
  void Handle(PrintPageRequest& request);

  // Answers a render: its error, or its pixels finished and encoded beside the worker.
  void FinishRender(Result<RenderedPage> rendered, Reply<PngBytes>& reply, uint64_t page);

  // The registry entry for `id`, or null after answering "document {id} is not open".
  template <typename Req>
  OpenDocument* Lookup(Req& request);

  // Closes document `id`, if open, and forgets its search texts and form.
  void Close(DocumentId id);

  // What a walk through all pages of document `id` (listing its attachments, searching it) reads
  // pages from. The engine keeps what it parses of a page for as long as its document is open, so
  // a walk on a long document itself would leave it holding every page parsed, tens of megabytes
  // for a large manual. A walk of a long document therefore reads a second handle on the same
  // file, kept between the walk's batches (and between searches, which follow each other as the
  // query is typed) and closed by EndWalk, or by EndIdleWalks once unused for kWalkIdle. The
  // document itself when it is short or when no second handle can be opened (it needs a
  // password, or its file has changed).
  OpenDocument& Walker(DocumentId id, OpenDocument& doc);
  // Where a search's batch of `count` pages loads them. The first batch of a search with no walk
  // under way reads the document itself, and so do the batches after it while the walk has read
  // no more than kSearchItselfPages pages that way and its second handle is not open, so that the
  // first results never wait for a second handle to open (a tenth of a second of processor time
  // for a large manual); the batches after those read the walk's second handle.
  PageSource SearchSource(DocumentId id, OpenDocument& doc, uint64_t count);
  // Closes the second handle of the walk of `id`, if any, and gives its memory back.
  void EndWalk(DocumentId id);
  void EndIdleWalks();

  // The texts of a whole large manual fit several times over.
  static constexpr size_t kSearchTextBytes = size_t{64} << 20;

  // Declared first so that it is destroyed last: pending encodes finish after the documents
  // are closed, since they hold only plain pixels.
  EncodeThread encoder_;
  std::unordered_map<DocumentId, std::unique_ptr<OpenDocument>> registry_;
  std::unordered_map<DocumentId, std::string> paths_;  // as each open asked for it
  SearchTextCache search_texts_{kSearchTextBytes};
  std::unordered_map<DocumentId, DocumentForm> forms_;  // read on first use
  // Documents with fewer pages are walked themselves.
  static constexpr size_t kWalkerPages = 64;
  static constexpr std::chrono::seconds kWalkIdle{3};
  static constexpr uint64_t kSearchItselfPages = 16;
  struct Walk {
    std::unique_ptr<OpenDocument> twin;  // null for a document walked itself
    bool opened = false;                 // the second handle was asked for
    uint64_t read_itself = 0;            // pages searched from the document itself
    std::chrono::steady_clock::time_point used;
  };
  std::unordered_map<DocumentId, Walk> walkers_;
  std::unique_ptr<SlowDocuments> slow_;
};

}  // namespace pellam

#endif  // PELLAM_PDFIUM_ENGINE_SERVICE_H_
