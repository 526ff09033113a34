/*
 * Finds GTK paper sizes by name or by a page's dimensions. Each lookup walks GTK's list of
 * standard papers, with custom ones excluded, and copies the match out, so the caller owns the
 * result while the list is freed on return. PaperOfPage falls back to a custom paper when no
 * standard one is within the size tolerance.
 */
#include "src/host/print_paper.h"

#include <cmath>
#include <cstring>
#include <string>

namespace pellam {
namespace {

// Sizes are written to a tenth of a millimetre; a page made from one is within this of it.
constexpr double kSameSizePoints = 1.5;

// Frees every paper in the list and then the list itself.
struct PaperListDeleter {
  void operator()(GList* list) const {
    g_list_free_full(
        list, [](gpointer paper) { gtk_paper_size_free(static_cast<GtkPaperSize*>(paper)); });
  }
};
using PaperList = std::unique_ptr<GList, PaperListDeleter>;

PaperList StandardPapers() {
  return PaperList(gtk_paper_size_get_paper_sizes(/*include_custom=*/FALSE));
}

// This is an ASCII case-insensitive comparison. The lengths must agree, so "a4" matches "A4" but
// not "a4extra". A null name, such as one with no underscore or no PPD name, never matches.
bool SameName(std::string_view a, const char* b) {
  return b != nullptr && a.size() == std::strlen(b) &&
         g_ascii_strncasecmp(a.data(), b, a.size()) == 0;
}

// "iso_a4" → "a4", "na_letter" → "letter".
const char* WithoutFamily(const char* name) {
  // A name with no underscore gives null, which SameName treats as no match.
  const char* underscore = std::strchr(name, '_');
  return underscore ? underscore + 1 : nullptr;
}

// Example: a page 595.3 pt wide matches A4's 595.28 pt, because the difference of 0.02 is within
// 1.5.
bool Near(double a, double b) {
  return std::fabs(a - b) <= kSameSizePoints;
}

}  // namespace

PaperSize PaperNamed(std::string_view name) {
  PaperList papers = StandardPapers();
  for (GList* item = papers.get(); item; item = item->next) {
    auto* paper = static_cast<GtkPaperSize*>(item->data);
    const char* own = gtk_paper_size_get_name(paper);
    // The first paper in GTK's list to match any of the four names wins.
    if (SameName(name, own) || SameName(name, WithoutFamily(own)) ||
        SameName(name, gtk_paper_size_get_ppd_name(paper)) ||
        SameName(name, gtk_paper_size_get_display_name(paper)))
      return PaperSize(gtk_paper_size_copy(paper));
  }
  return nullptr;
}

PaperSize StandardPaperOfPage(PageSize page) {
  PaperList papers = StandardPapers();
  for (GList* item = papers.get(); item; item = item->next) {
    auto* paper = static_cast<GtkPaperSize*>(item->data);
    const double width = gtk_paper_size_get_width(paper, GTK_UNIT_POINTS);
    const double height = gtk_paper_size_get_height(paper, GTK_UNIT_POINTS);
    // Both orientations are checked, so a landscape 842×595 pt page still finds the portrait A4
    // paper.
    if ((Near(width, page.width) && Near(height, page.height)) ||
        (Near(width, page.height) && Near(height, page.width)))
      return PaperSize(gtk_paper_size_copy(paper));
  }
  return nullptr;
}

PaperSize PaperOfPage(PageSize page) {
  if (PaperSize standard = StandardPaperOfPage(page))
    return standard;
  // The name uses rounded points. Example: a 600.4×800.6 pt page is named "600×801 pt", while the
  // paper keeps the exact size.
  const std::string name = std::to_string(static_cast<int>(std::lround(page.width))) + "×" +
                           std::to_string(static_cast<int>(std::lround(page.height))) + " pt";
  return PaperSize(
      gtk_paper_size_new_custom("custom", name.c_str(), page.width, page.height, GTK_UNIT_POINTS));
}

}  // namespace pellam
