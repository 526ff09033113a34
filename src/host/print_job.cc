#include "src/host/print_job.h"

#include <algorithm>
#include <memory>
#include <numeric>
#include <optional>
#include <string>
#include <utility>

#include "src/host/gobject_ptr.h"
#include "src/host/main_thread.h"
#include "src/host/print_page_handling.h"
#include "src/host/print_paper.h"
#include "src/lib/new_file.h"
#include "src/pdfium/rendered_page.h"

namespace pellam {
namespace {

constexpr char kPrintInProgress[] = "a print is already in progress";

// What the user chose in the last print of this run, offered again in the next.
struct Choices {
  RefPtr<GtkPrintSettings> settings;
  RefPtr<GtkPageSetup> page_setup;
  PrintLayout layout;
};

Choices& LastChoices() {
  static auto* last = new Choices();
  return *last;
}

bool IsLandscape(GtkPageOrientation orientation) {
  return orientation == GTK_PAGE_ORIENTATION_LANDSCAPE ||
         orientation == GTK_PAGE_ORIENTATION_REVERSE_LANDSCAPE;
}

// The file a print to a file writes (the dialog's "Print to File"); none for a printer.
std::optional<std::string> OutputFile(GtkPrintSettings* settings) {
  const char* uri =
      settings ? gtk_print_settings_get(settings, GTK_PRINT_SETTINGS_OUTPUT_URI) : nullptr;
  if (!uri)
    return std::nullopt;
  std::unique_ptr<char, GFreeDeleter> path(g_filename_from_uri(uri, nullptr, nullptr));
  if (!path)
    return std::nullopt;
  return std::string(path.get());
}

// The pages the operation will ask for, in order, as far as its settings tell: for rendering the
// next page while the current one is written out. A wrong guess costs one render.
std::vector<int> PagesToPrint(GtkPrintSettings* settings,
                              int page_count,
                              std::optional<int> current) {
  std::vector<int> pages;
  GtkPrintPages which =
      settings ? gtk_print_settings_get_print_pages(settings) : GTK_PRINT_PAGES_ALL;
  if (which == GTK_PRINT_PAGES_CURRENT && current) {
    pages.push_back(*current);
  } else if (which == GTK_PRINT_PAGES_RANGES) {
    gint count = 0;
    GtkPageRange* ranges = gtk_print_settings_get_page_ranges(settings, &count);
    for (gint i = 0; i < count; ++i) {
      for (int page = std::max(ranges[i].start, 0); page <= std::min(ranges[i].end, page_count - 1);
           ++page)
        pages.push_back(page);
    }
    g_free(ranges);
  } else {
    for (int page = 0; page < page_count; ++page)
      pages.push_back(page);
  }
  if (settings && gtk_print_settings_get_reverse(settings))
    std::reverse(pages.begin(), pages.end());
  return pages;
}

// Frees a page's pixels with the cairo surface that shows them.
const cairo_user_data_key_t kPixelsKey{};

// The page's pixels (B, G, R and an unused byte, as RGB24 wants them) as a cairo image that owns
// them.
cairo_surface_t* PageImage(RenderedPage rendered) {
  cairo_surface_t* image = cairo_image_surface_create_for_data(
      rendered.rgba.get(), CAIRO_FORMAT_RGB24, static_cast<int>(rendered.width),
      static_cast<int>(rendered.height), static_cast<int>(rendered.stride));
  uint8_t* pixels = rendered.rgba.release();
  cairo_surface_set_user_data(image, &kPixelsKey, pixels,
                              [](void* data) { delete[] static_cast<uint8_t*>(data); });
  return image;
}

// One print: the operation and what it needs to draw its pages. Lives while the operation runs
// (held by RunningPrint()), and ends on the main loop after the operation is done.
// The operation numbers the pages it prints from 0; `pages` maps each to the document's page.
class PrintJob : public std::enable_shared_from_this<PrintJob> {
 public:
  PrintJob(PrintSource source,
           DocumentInfo info,
           std::vector<uint64_t> pages,
           PrintLayout layout,
           PrintDone done)
      : operation_(RefPtr<GtkPrintOperation>::Adopt(gtk_print_operation_new())),
        source_(std::move(source)),
        info_(std::move(info)),
        pages_(std::move(pages)),
        layout_(layout),
        done_(std::move(done)) {
    GtkPrintOperation* op = operation_.get();
    std::unique_ptr<char, GFreeDeleter> name(g_path_get_basename(info_.path.c_str()));
    gtk_print_operation_set_job_name(op, name.get());
    gtk_print_operation_set_n_pages(op, static_cast<gint>(pages_.size()));
    if (auto current =
            std::find(pages_.begin(), pages_.end(), source_.current_page.value_or(~0ull));
        current != pages_.end()) {
      current_ = static_cast<int>(current - pages_.begin());
      gtk_print_operation_set_current_page(op, *current_);
    }
    gtk_print_operation_set_unit(op, GTK_UNIT_POINTS);
    gtk_print_operation_set_use_full_page(op, FALSE);
    gtk_print_operation_set_allow_async(op, TRUE);
    g_signal_connect(op, "begin-print", G_CALLBACK(OnBeginPrint), this);
    g_signal_connect(op, "request-page-setup", G_CALLBACK(OnRequestPageSetup), this);
    g_signal_connect(op, "draw-page", G_CALLBACK(OnDrawPage), this);
    g_signal_connect(op, "done", G_CALLBACK(OnDone), this);
  }

  ~PrintJob() { g_signal_handlers_disconnect_by_data(operation_.get(), this); }

  PrintJob(const PrintJob&) = delete;
  PrintJob& operator=(const PrintJob&) = delete;

  GtkPrintOperation* operation() const { return operation_.get(); }
  const DocumentInfo& info() const { return info_; }

  // Adds our own tab to the dialog, showing the page handling of the last print.
  void OfferPageHandling() {
    gtk_print_operation_set_custom_tab_label(operation(), kPageHandlingLabel);
    g_signal_connect(operation(), "create-custom-widget", G_CALLBACK(OnCreateCustomWidget), this);
    g_signal_connect(operation(), "custom-widget-apply", G_CALLBACK(OnCustomWidgetApply), this);
  }

  void Run(GtkPrintOperationAction action, GtkWindow* parent) {
    GError* error = nullptr;
    GtkPrintOperationResult result = gtk_print_operation_run(operation(), action, parent, &error);
    if (result == GTK_PRINT_OPERATION_RESULT_ERROR && !finished_)
      Finish(Fail(PrintFailed(error)));
    if (error)
      g_error_free(error);
  }

 private:
  // One render of a page for this print, told apart from others of the same page by `serial`.
  struct Render {
    uint64_t serial = 0;
    int page = 0;
    uint32_t width = 0;
    std::optional<Result<RenderedPage>> result;  // once it has arrived
  };

  static std::string PrintFailed(const GError* error) {
    return std::string("could not print: ") + (error ? error->message : "the print system failed");
  }

  static void OnBeginPrint(GtkPrintOperation* op, GtkPrintContext*, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    GtkPrintSettings* settings = gtk_print_operation_get_print_settings(op);
    // The dialog's "Print to File" may name the document being printed.
    if (std::optional<std::string> output = OutputFile(settings)) {
      if (std::optional<std::string> refused = RefuseOpenDocument(*output, job->info_.path)) {
        job->Abort(std::move(*refused));
        return;
      }
    }
    job->plan_ = PagesToPrint(settings, static_cast<int>(job->pages_.size()), job->current_);
  }

  static void OnRequestPageSetup(GtkPrintOperation*,
                                 GtkPrintContext*,
                                 gint page,
                                 GtkPageSetup* setup,
                                 gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    if (job->layout_.auto_rotate)
      job->TurnSheet(page, setup);
  }

  static void OnDrawPage(GtkPrintOperation*, GtkPrintContext* context, gint page, gpointer data) {
    static_cast<PrintJob*>(data)->DrawPage(context, page);
  }

  static void OnDone(GtkPrintOperation* op, GtkPrintOperationResult result, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    if (result == GTK_PRINT_OPERATION_RESULT_APPLY) {
      LastChoices().settings =
          RefPtr<GtkPrintSettings>::Share(gtk_print_operation_get_print_settings(op));
      LastChoices().page_setup =
          RefPtr<GtkPageSetup>::Share(gtk_print_operation_get_default_page_setup(op));
      job->Finish(PrintOutcome::kPrinted);
    } else if (result == GTK_PRINT_OPERATION_RESULT_ERROR) {
      GError* error = nullptr;
      gtk_print_operation_get_error(op, &error);
      job->Finish(Fail(PrintFailed(error)));
    } else if (job->error_) {
      job->Finish(Fail(*job->error_));
    } else {
      job->Finish(PrintOutcome::kCancelled);
    }
  }

  static GObject* OnCreateCustomWidget(GtkPrintOperation*, gpointer data) {
    return G_OBJECT(MakePageHandlingTab(static_cast<PrintJob*>(data)->layout_));
  }

  static void OnCustomWidgetApply(GtkPrintOperation*, GtkWidget* tab, gpointer data) {
    auto* job = static_cast<PrintJob*>(data);
    job->layout_ = PageHandlingOf(tab);
    LastChoices().layout = job->layout_;
  }

  // The document's page that the operation's `page` is.
  uint64_t DocumentPage(int page) const { return pages_[static_cast<size_t>(page)]; }

  PrintBox PageBox(int page) const {
    const PageSize& size = info_.pages[DocumentPage(page)];
    return {size.width, size.height};
  }

  // Lays the sheet of `page` so that the page's long side runs along the paper's.
  void TurnSheet(int page, GtkPageSetup* setup) const {
    GtkPaperSize* paper = gtk_page_setup_get_paper_size(setup);
    std::optional<bool> landscape =
        WantsLandscapeSheet(PageBox(page), {gtk_paper_size_get_width(paper, GTK_UNIT_POINTS),
                                            gtk_paper_size_get_height(paper, GTK_UNIT_POINTS)});
    if (landscape && *landscape != IsLandscape(gtk_page_setup_get_orientation(setup))) {
      gtk_page_setup_set_orientation(
          setup, *landscape ? GTK_PAGE_ORIENTATION_LANDSCAPE : GTK_PAGE_ORIENTATION_PORTRAIT);
    }
  }

  // Where `page` goes within the printable area of `setup`'s sheet, and how many pixels wide it
  // is drawn for a printer of `dpi`.
  std::pair<PrintPlacement, uint32_t> Place(int page, PrintBox printable, double dpi) const {
    PrintPlacement place = PlaceOnSheet(PageBox(page), printable, layout_.scaling);
    return {place, PrintPixelWidth({place.width, place.height}, dpi)};
  }

  void DrawPage(GtkPrintContext* context, int page) {
    const PrintBox printable{gtk_print_context_get_width(context),
                             gtk_print_context_get_height(context)};
    const double dpi = gtk_print_context_get_dpi_x(context);
    auto [place, width] = Place(page, printable, dpi);
    if (ahead_ && ahead_->page == page && ahead_->width == width) {
      waiting_ = std::move(ahead_);
    } else {
      waiting_ = Render{.serial = ++serial_, .page = page, .width = width};
      Request(*waiting_);
    }
    ahead_.reset();
    context_ = context;
    placement_ = place;
    printable_ = printable;
    if (waiting_->result) {
      DrawWaiting();
    } else {
      gtk_print_operation_set_defer_drawing(operation());
      deferred_ = true;
    }
    RenderAhead(page, context, dpi);
  }

  // Starts the render of the page after `page`, on the sheet it will most likely get.
  void RenderAhead(int page, GtkPrintContext* context, double dpi) {
    auto at = std::find(plan_.begin(), plan_.end(), page);
    if (at == plan_.end() || ++at == plan_.end() || error_)
      return;
    const int next = *at;
    auto setup =
        RefPtr<GtkPageSetup>::Adopt(gtk_page_setup_copy(gtk_print_context_get_page_setup(context)));
    if (layout_.auto_rotate)
      TurnSheet(next, setup.get());
    const PrintBox printable{gtk_page_setup_get_page_width(setup.get(), GTK_UNIT_POINTS),
                             gtk_page_setup_get_page_height(setup.get(), GTK_UNIT_POINTS)};
    ahead_ = Render{.serial = ++serial_, .page = next, .width = Place(next, printable, dpi).second};
    Request(*ahead_);
  }

  void Request(const Render& render) {
    std::weak_ptr<PrintJob> job = weak_from_this();
    const uint64_t serial = render.serial;
    SendRequest(source_.sender,
                PrintPageRequest{
                    .id = source_.id, .page = DocumentPage(render.page), .width = render.width},
                [job, serial](Result<RenderedPage> result) {
                  auto arrived = std::make_shared<Result<RenderedPage>>(std::move(result));
                  RunOnMainThread([job, serial, arrived] {
                    if (auto self = job.lock())
                      self->Arrived(serial, std::move(*arrived));
                  });
                });
  }

  void Arrived(uint64_t serial, Result<RenderedPage> result) {
    if (waiting_ && waiting_->serial == serial) {
      waiting_->result = std::move(result);
      if (deferred_)
        DrawWaiting();
    } else if (ahead_ && ahead_->serial == serial) {
      ahead_->result = std::move(result);
    }
  }

  // Draws the awaited page once its render is in, and lets the operation go on. A page that
  // could not be drawn ends the print with its error text.
  void DrawWaiting() {
    Result<RenderedPage> result = std::move(*waiting_->result);
    waiting_.reset();
    if (!result)
      Abort(std::move(result.error()));
    else if (!finished_)
      Paint(std::move(*result));
    if (std::exchange(deferred_, false))
      gtk_print_operation_draw_page_finish(operation());
  }

  void Paint(RenderedPage rendered) {
    cairo_t* cr = gtk_print_context_get_cairo_context(context_);
    const double pixels_wide = rendered.width;
    const double pixels_high = rendered.height;
    cairo_surface_t* image = PageImage(std::move(rendered));
    cairo_save(cr);
    // At actual size a page larger than the sheet is cut at the printable area's edges.
    cairo_rectangle(cr, 0, 0, printable_.width, printable_.height);
    cairo_clip(cr);
    cairo_translate(cr, placement_.x, placement_.y);
    cairo_scale(cr, placement_.width / pixels_wide, placement_.height / pixels_high);
    cairo_set_source_surface(cr, image, 0, 0);
    cairo_paint(cr);
    cairo_restore(cr);
    cairo_surface_destroy(image);
  }

  // Ends the print with `error`, keeping the first error there was.
  void Abort(std::string error) {
    if (!error_)
      error_ = std::move(error);
    ahead_.reset();
    gtk_print_operation_cancel(operation());
  }

  void Finish(Result<PrintOutcome> outcome);

  RefPtr<GtkPrintOperation> operation_;
  PrintSource source_;
  DocumentInfo info_;
  std::vector<uint64_t> pages_;
  std::optional<int> current_;  // the operation's page that is the current page
  PrintLayout layout_;
  PrintDone done_;
  std::vector<int> plan_;
  std::optional<std::string> error_;
  bool finished_ = false;

  uint64_t serial_ = 0;
  std::optional<Render> waiting_;  // the page the operation is drawing
  std::optional<Render> ahead_;    // the page expected next
  bool deferred_ = false;          // the operation waits for draw_page_finish
  GtkPrintContext* context_ = nullptr;
  PrintPlacement placement_;
  PrintBox printable_;
};

std::shared_ptr<PrintJob>& RunningPrint() {
  static auto* running = new std::shared_ptr<PrintJob>();
  return *running;
}

void PrintJob::Finish(Result<PrintOutcome> outcome) {
  if (std::exchange(finished_, true))
    return;
  waiting_.reset();
  ahead_.reset();
  PrintDone done = std::move(done_);
  // The operation may still be inside its own signal: the job (and with it the operation) goes
  // once the main loop is back.
  g_idle_add_full(
      G_PRIORITY_DEFAULT,
      [](gpointer) -> gboolean {
        RunningPrint().reset();
        return G_SOURCE_REMOVE;
      },
      nullptr, nullptr);
  done(std::move(outcome));
}

// Asks the engine what the document is, then starts the print with `start` on the main thread.
template <typename Start>
void WithDocumentInfo(const PrintSource& source, PrintDone done, Start start) {
  if (RunningPrint()) {
    done(Fail(kPrintInProgress));
    return;
  }
  SendRequest(source.sender, DocumentInfoRequest{.id = source.id},
              [done = std::move(done), start = std::move(start)](Result<DocumentInfo> info) {
                auto shared = std::make_shared<Result<DocumentInfo>>(std::move(info));
                RunOnMainThread([done, start, shared] {
                  if (!*shared)
                    done(Fail(shared->error()));
                  else if (RunningPrint())
                    done(Fail(kPrintInProgress));
                  else
                    start(std::move(**shared));
                });
              });
}

// The paper the dialog offers first: the last print's, else a standard paper of the first page's
// size, else the desktop's default.
RefPtr<GtkPageSetup> DialogPageSetup(const DocumentInfo& info) {
  if (LastChoices().page_setup)
    return LastChoices().page_setup;
  auto setup = RefPtr<GtkPageSetup>::Adopt(gtk_page_setup_new());
  if (!info.pages.empty()) {
    if (PaperSize paper = StandardPaperOfPage(info.pages.front()))
      gtk_page_setup_set_paper_size_and_default_margins(setup.get(), paper.get());
  }
  return setup;
}

}  // namespace

void PrintWithDialog(GtkWindow* parent, PrintSource source, PrintDone done) {
  PrintSource kept = source;
  WithDocumentInfo(source, done, [parent, kept, done](DocumentInfo info) {
    std::vector<uint64_t> pages(info.pages.size());
    std::iota(pages.begin(), pages.end(), uint64_t{0});
    auto job = std::make_shared<PrintJob>(kept, std::move(info), std::move(pages),
                                          LastChoices().layout, done);
    RunningPrint() = job;
    GtkPrintOperation* op = job->operation();
    if (LastChoices().settings)
      gtk_print_operation_set_print_settings(op, LastChoices().settings.get());
    gtk_print_operation_set_default_page_setup(op, DialogPageSetup(job->info()).get());
    gtk_print_operation_set_embed_page_setup(op, TRUE);
    gtk_print_operation_set_show_progress(op, TRUE);
    job->OfferPageHandling();
    job->Run(GTK_PRINT_OPERATION_ACTION_PRINT_DIALOG, parent);
  });
}

void PrintToPdf(PrintSource source, const PdfExport& target, PrintDone done) {
  PrintSource kept = source;
  auto paper =
      std::make_shared<PaperSize>(target.paper ? gtk_paper_size_copy(target.paper) : nullptr);
  WithDocumentInfo(source, done, [kept, target, paper, done](DocumentInfo info) {
    if (info.pages.empty()) {
      done(Fail("the document has no pages to print"));
      return;
    }
    PaperSize first_page = PaperOfPage(info.pages.front());
    GtkPaperSize* sheet = *paper ? paper->get() : first_page.get();
    std::vector<uint64_t> pages;
    for (const PageSpan& span : target.pages) {
      for (uint64_t page = span.first; page <= span.last && page < info.pages.size(); ++page)
        pages.push_back(page);
    }
    if (target.pages.empty()) {
      pages.resize(info.pages.size());
      std::iota(pages.begin(), pages.end(), uint64_t{0});
    }
    auto job =
        std::make_shared<PrintJob>(kept, std::move(info), std::move(pages), target.layout, done);
    RunningPrint() = job;
    GtkPrintOperation* op = job->operation();
    // A file has no unprintable edges.
    auto setup = RefPtr<GtkPageSetup>::Adopt(gtk_page_setup_new());
    gtk_page_setup_set_paper_size(setup.get(), sheet);
    for (auto set_margin : {gtk_page_setup_set_top_margin, gtk_page_setup_set_bottom_margin,
                            gtk_page_setup_set_left_margin, gtk_page_setup_set_right_margin})
      set_margin(setup.get(), 0, GTK_UNIT_POINTS);
    gtk_print_operation_set_default_page_setup(op, setup.get());
    gtk_print_operation_set_export_filename(op, target.path.c_str());
    job->Run(GTK_PRINT_OPERATION_ACTION_EXPORT, nullptr);
  });
}

}  // namespace pellam
