/*
 * Gives each engine object an owner that releases it once: each deleter calls the matching close,
 * exit or destroy function of the binding that Pdfium() returns, and each alias pairs a deleter
 * with std::unique_ptr, so moving a handle also moves the duty to release it.
 */
#ifndef PELLAM_PDFIUM_SCOPED_H_
#define PELLAM_PDFIUM_SCOPED_H_

#include <memory>
#include <type_traits>

#include "src/pdfium/pdfium_api.h"

namespace pellam {

// Owning handles for engine objects, released through the process-wide binding. Borrowed
// handles (bookmarks, destinations) are never wrapped.
struct DocumentDeleter {
  // std::unique_ptr calls its deleter only for a non-null pointer. Pdfium() is looked up when the
  // handle is released, so the binding must still exist then.
  void operator()(fpdf_document_t* d) const { Pdfium().FPDF_CloseDocument(d); }
};
struct FormDeleter {
  // A form handle is released with its own exit call, apart from the document it was made for.
  void operator()(fpdf_form_handle_t* f) const { Pdfium().FPDFDOC_ExitFormFillEnvironment(f); }
};
struct PageDeleter {
  void operator()(fpdf_page_t* p) const { Pdfium().FPDF_ClosePage(p); }
};
struct TextPageDeleter {
  void operator()(fpdf_textpage_t* t) const { Pdfium().FPDFText_ClosePage(t); }
};
struct BitmapDeleter {
  void operator()(fpdf_bitmap_t* b) const { Pdfium().FPDFBitmap_Destroy(b); }
};

struct AnnotationDeleter {
  void operator()(fpdf_annotation_t* a) const { Pdfium().FPDFPage_CloseAnnot(a); }
};
struct WebLinksDeleter {
  void operator()(fpdf_pagelink_t* l) const { Pdfium().FPDFLink_CloseWebLinks(l); }
};

using ScopedDocument = std::unique_ptr<fpdf_document_t, DocumentDeleter>;
using ScopedForm = std::unique_ptr<fpdf_form_handle_t, FormDeleter>;
using ScopedTextPage = std::unique_ptr<fpdf_textpage_t, TextPageDeleter>;
using ScopedBitmap = std::unique_ptr<fpdf_bitmap_t, BitmapDeleter>;
using ScopedAnnotation = std::unique_ptr<fpdf_annotation_t, AnnotationDeleter>;
using ScopedWebLinks = std::unique_ptr<fpdf_pagelink_t, WebLinksDeleter>;

}  // namespace pellam

#endif  // PELLAM_PDFIUM_SCOPED_H_
