/*
 * Serves engine requests on the worker thread. It ends idle walks, lets SlowDocuments take what it
 * forwards, then dispatches to a Handle overload by request type. Open documents are kept in
 * registry_ by id, with their paths, search text, form state and walk state held alongside. Close
 * drops all of these together. Long walks over a document's pages may use a twin, a second open of
 * the same unchanged file. Renders are drawn here, then styled and PNG-encoded on encoder_.
 */
#include "src/pdfium/engine_service.h"

#include <memory>
#include <vector>

#include "src/pdfium/annotations/attachments.h"
#include "src/pdfium/annotations/document_properties.h"
#include "src/pdfium/annotations/page_annotations.h"
#include "src/pdfium/forms/save_copy.h"
#include "src/pdfium/library.h"
#include "src/pdfium/open_failure.h"
#include "src/pdfium/page_labels.h"
#include "src/pdfium/page_links.h"
#include "src/pdfium/page_requests.h"
#include "src/pdfium/region_render.h"
#include "src/pdfium/text_layout.h"

namespace pellam {

EngineService::EngineService(std::unique_ptr<SlowDocuments> slow) : slow_(std::move(slow)) {}

EngineService::~EngineService() = default;

void EngineService::Serve(EngineRequest& request) {
  // This is checked on every request, so an abandoned walk ends at the first request of any kind
  // that arrives after kWalkIdle.
  if (!walkers_.empty())
    EndIdleWalks();
  // When Forward returns true the request has been taken elsewhere and must not also be handled
  // here.
  if (slow_ && slow_->Forward(request))
    return;
  std::visit([this](auto& r) { Handle(r); }, request);
}

template <typename Req>
OpenDocument* EngineService::Lookup(Req& request) {
  // An unknown id is answered here with an error, so callers only need to return on null.
  auto it = registry_.find(request.id);
  if (it == registry_.end()) {
    request.reply.Send(Fail("document " + std::to_string(request.id) + " is not open"));
    return nullptr;
  }
  return it->second.get();
}

void EngineService::Handle(OpenRequest& request) {
  // A budget exists only when SlowDocuments can take opens; without one, the open runs to its end
  // on this worker.
  std::optional<ReadBudget> budget;
  if (slow_ && slow_->CanTakeOpens())
    budget.emplace(slow_->budget(), slow_->wall_budget());
  auto doc = OpenDocument::Open(request.path, request.password, budget ? &*budget : nullptr);
  // An open that ran out of budget is discarded even if it succeeded, since it may be incomplete.
  // It is handed to SlowDocuments, or, if TakeOpen declines, opened again here with no budget.
  if (budget && budget->ran_out()) {
    doc = nullptr;
    // What the cut-short open had read is of no further use here.
    ReturnFreedMemory();
    if (slow_->TakeOpen(request))
      return;
    doc = OpenDocument::Open(request.path, request.password);
  }
  if (!doc) {
    ReturnFreedMemory();  // what a failed open read, a damaged file's repair, can be much
    request.reply.Send(Fail(OpenFailureText(
        request.path, doc.error(), request.password ? PasswordGiven::kYes : PasswordGiven::kNo)));
    return;
  }
  DocumentInfo info{
      .id = request.id, .path = request.path, .title = (*doc)->Title(), .pages = (*doc)->pages()};
  // Registered before answering, so it stays open even if nobody takes the answer.
  Close(request.id);
  // Any document already under this id was closed just above, so no walk, search text or form
  // state of the old one carries over.
  registry_[request.id] = std::move(*doc);
  paths_[request.id] = request.path;
  request.reply.Send(std::move(info));
}

void EngineService::Handle(CloseRequest& request) {
  Close(request.id);
  ReturnFreedMemory();
}

void EngineService::Close(DocumentId id) {
  // Every per-id table is cleared, so a later open that reuses the id finds nothing left over.
  walkers_.erase(id);
  registry_.erase(id);
  paths_.erase(id);
  search_texts_.Drop(id);
  forms_.erase(id);
}

void EngineService::Handle(OutlineRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadOutline(*doc));
}

void EngineService::Handle(PageTextRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadPageText(*doc, request.page));
}

void EngineService::Handle(TextLayoutRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadTextLayout(*doc, request.page));
}

void EngineService::Handle(PageLinksRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadPageLinks(*doc, request.page));
}

void EngineService::Handle(PageLabelsRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadPageLabels(*doc));
}

void EngineService::Handle(OutlineTargetRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadOutlineTarget(*doc, request.path));
}

void EngineService::Handle(PageAnnotationsRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadPageAnnotations(*doc, request.page));
}

OpenDocument& EngineService::Walker(DocumentId id, OpenDocument& doc) {
  Walk& walk = walkers_[id];
  walk.used = std::chrono::steady_clock::now();
  // A twin is tried once per walk (opened is set even when it fails), and only for documents of at
  // least kWalkerPages pages; smaller ones are walked in place.
  if (!walk.opened && doc.pages().size() >= kWalkerPages) {
    walk.opened = true;
    auto twin = OpenDocument::Open(paths_[id]);
    // Only the very file the document was read from, unchanged since, has the same pages.
    if (twin && doc.SourceUnchanged() && (*twin)->SourceIdentity() == doc.SourceIdentity() &&
        (*twin)->pages().size() == doc.pages().size()) {
      walk.twin = std::move(*twin);
    }
  }
  return walk.twin ? *walk.twin : doc;
}

PageSource EngineService::SearchSource(DocumentId id, OpenDocument& doc, uint64_t count) {
  // A new walk always reads the document itself. Later batches stay in place while their count
  // fits what remains of kSearchItselfPages. If it were 100: batches of 40 give read_itself 40,
  // then 80, and a third batch of 40 exceeds the 20 left and gets the twin source.
  auto [it, added] = walkers_.try_emplace(id);
  Walk& walk = it->second;
  walk.used = std::chrono::steady_clock::now();
  // read_itself never passes kSearchItselfPages, so the subtraction cannot wrap.
  if (added || (!walk.opened && count <= kSearchItselfPages - walk.read_itself)) {
    walk.read_itself += std::min(count, kSearchItselfPages);
    return {};
  }
  // The source opens the twin only when called; it holds `doc` by reference, so it is for use
  // within this request.
  return [this, id, &doc]() -> OpenDocument& { return Walker(id, doc); };
}

void EngineService::EndWalk(DocumentId id) {
  if (auto it = walkers_.find(id); it != walkers_.end()) {
    // Memory is handed back only when a twin was closed, since only then was a second document's
    // worth freed.
    const bool had_twin = it->second.twin != nullptr;
    walkers_.erase(it);
    if (had_twin)
      ReturnFreedMemory();
  }
}

void EngineService::EndIdleWalks() {
  const auto now = std::chrono::steady_clock::now();
  // Ids are gathered first because EndWalk erases from walkers_, which would invalidate the loop's
  // iterator.
  std::vector<DocumentId> idle;
  for (const auto& [id, walk] : walkers_) {
    if (now - walk.used >= kWalkIdle)
      idle.push_back(id);
  }
  for (DocumentId id : idle)
    EndWalk(id);
}

void EngineService::Handle(AttachmentsRequest& request) {
  OpenDocument* doc = Lookup(request);
  if (!doc)
    return;
  if (request.first_page == 0)
    EndWalk(request.id);  // a listing from the start begins a walk of its own
  AttachmentBatch batch =
      ListAttachments(Walker(request.id, *doc), request.first_page, request.listed_before);
  // A finished listing ends the walk at once instead of waiting for kWalkIdle.
  if (batch.complete)
    EndWalk(request.id);
  request.reply.Send(std::move(batch));
}

void EngineService::Handle(SaveAttachmentRequest& request) {
  OpenDocument* doc = Lookup(request);
  if (!doc)
    return;
  // No open document's file is ever written over, whichever document the file comes from.
  std::vector<FileIdentity> open;
  for (const auto& [id, entry] : registry_)
    open.push_back(entry->SourceIdentity());
  Result<void> saved = SaveAttachment(*doc, request.index, request.path, open);
  if (!saved)
    request.reply.Send(Fail(std::move(saved.error())));
  else
    request.reply.Send(std::monostate{});
}

void EngineService::Handle(PropertiesRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(ReadDocumentProperties(*doc));
}

void EngineService::Handle(SearchRequest& request) {
  if (OpenDocument* doc = Lookup(request)) {
    const SearchQuery query{
        .text = request.query, .options = request.options, .context = request.context};
    request.reply.Send(SearchPages(*doc, {.cache = search_texts_, .id = request.id}, query,
                                   request.first, request.count,
                                   SearchSource(request.id, *doc, request.count)));
  }
}

void EngineService::Handle(FormFieldsRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(forms_[request.id].Fields(*doc));
}

void EngineService::Handle(SetFormValueRequest& request) {
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(forms_[request.id].SetValue(*doc, request.name, request.value));
}

void EngineService::Handle(SaveCopyRequest& request) {
  OpenDocument* doc = Lookup(request);
  if (!doc)
    return;
  // No open document's file is ever written over, this one's or another's.
  std::vector<FileIdentity> open_files;
  for (const auto& [id, open] : registry_)
    open_files.push_back(open->SourceIdentity());
  request.reply.Send(SaveDocumentCopy(*doc, request.path, open_files));
}

namespace {

// Whether a render is still wanted; one that is not is answered "skipped" here and false returned.
template <typename Req>
bool WantedOrSkipped(Req& request) {
  if (!request.still_wanted || request.still_wanted())
    return true;
  request.reply.Send(Fail(kSkippedText));
  return false;
}

}  // namespace

void EngineService::Handle(RenderRequest& request) {
  if (!WantedOrSkipped(request))
    return;
  OpenDocument* doc = Lookup(request);
  if (!doc)
    return;
  FinishRender(RenderPage(*doc, request.page, request.width, request.quarter_turns,
                          request.night ? PageStyle::kNight : PageStyle::kDay),
               request.reply, request.page);
}

void EngineService::Handle(RegionRenderRequest& request) {
  if (!WantedOrSkipped(request))
    return;
  OpenDocument* doc = Lookup(request);
  if (!doc)
    return;
  FinishRender(RenderRegion(*doc, request.page, request.region,
                            request.night ? PageStyle::kNight : PageStyle::kDay),
               request.reply, request.page);
}

void EngineService::Handle(DocumentInfoRequest& request) {
  if (OpenDocument* doc = Lookup(request)) {
    request.reply.Send(DocumentInfo{.id = request.id,
                                    .path = paths_[request.id],
                                    .title = doc->Title(),
                                    .pages = doc->pages()});
  }
}

void EngineService::Handle(PrintPageRequest& request) {
  // Unlike RenderRequest, the drawn page is sent as it is, unturned and without going through
  // FinishRender's encoding.
  if (OpenDocument* doc = Lookup(request))
    request.reply.Send(
        RenderPage(*doc, request.page, request.width, /*quarter_turns=*/0, PageStyle::kPrint));
}

void EngineService::FinishRender(Result<RenderedPage> rendered,
                                 Reply<PngBytes>& reply,
                                 uint64_t page) {
  if (!rendered) {
    reply.Send(Fail(std::move(rendered.error())));
    return;
  }
  // Night colours and encoding run beside the worker, which goes on with the next request
  // meanwhile. Renders are encoded in the order they were served.
  auto job = std::make_shared<std::pair<RenderedPage, Reply<PngBytes>>>(std::move(*rendered),
                                                                        std::move(reply));
  // The page and reply are held in a shared_ptr, so the job lambda captures one pointer;
  // std::function requires a copyable callable.
  encoder_.Post([job, page] {
    // This runs before encoding so that night colours are in the encoded bytes.
    FinishPageStyle(job->first);
    job->second.Send(EncodeRenderedPage(job->first, page));
  });
}

}  // namespace pellam
