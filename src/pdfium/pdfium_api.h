#ifndef PELLAM_PDFIUM_PDFIUM_API_H_
#define PELLAM_PDFIUM_PDFIUM_API_H_

// Our own declarations of the part of the engine's C interface that this program uses. The
// library is never linked: every entry point is looked up by name at run time (library.cc).

#include <cstddef>
#include <cstdint>

namespace pellam {

extern "C" {

struct fpdf_document_t;
struct fpdf_page_t;
struct fpdf_textpage_t;
struct fpdf_schhandle_t;
struct fpdf_bitmap_t;
struct fpdf_bookmark_t;
struct fpdf_dest_t;
struct fpdf_form_handle_t;
struct fpdf_link_t;
struct fpdf_action_t;
struct fpdf_pagelink_t;
struct fpdf_pageobject_t;
struct fpdf_annotation_t;
struct fpdf_attachment_t;

using FpdfDocument = fpdf_document_t*;
using FpdfPage = fpdf_page_t*;
using FpdfTextPage = fpdf_textpage_t*;
using FpdfSearch = fpdf_schhandle_t*;
using FpdfBitmap = fpdf_bitmap_t*;
using FpdfBookmark = fpdf_bookmark_t*;
using FpdfDest = fpdf_dest_t*;
using FpdfForm = fpdf_form_handle_t*;
using FpdfLink = fpdf_link_t*;
using FpdfAction = fpdf_action_t*;
using FpdfPageLink = fpdf_pagelink_t*;  // the web addresses found in a page's text
using FpdfPageObject = fpdf_pageobject_t*;
using FpdfAnnotation = fpdf_annotation_t*;
using FpdfAttachment = fpdf_attachment_t*;  // an embedded file, valid while its document is open
using FpdfAvail = void*;                    // a document availability provider
using FpdfBool = int;

// The custom file-access record: the engine asks for blocks through `get_block` for as long as
// the document is open. On this platform the length is 64 bits wide.
struct FpdfFileAccess {
  unsigned long file_length;
  int (*get_block)(void* param, unsigned long position, unsigned char* buffer, unsigned long size);
  void* param;
};

// The form-fill information record, laid out as the engine's version-2 interface expects. We
// install no callbacks, so every slot after `version` stays null.
struct FpdfFormFillInfo {
  int version;
  // Version 1 callbacks, in the engine's order: release, invalidate, output selected rect,
  // set cursor, set timer, kill timer, get local time, on change, get page, get current page,
  // get rotation, execute named action, set text field focus, do URI action, do go-to action.
  void* version1_callbacks[15];
  void* js_platform;
  // Version 2: the XFA switch, then display caret, get current page index, set current page,
  // go to URL, get page view rect, page event, popup menu, open file, email to, upload to,
  // get platform, get language, download from URL, post request URL, put request URL, on focus
  // change, do URI action with keyboard modifier. The engine reads every one of them (a field
  // taking focus calls the focus change slot when it is set), so the record must hold them all.
  FpdfBool xfa_disabled;
  void* version2_callbacks[17];
};
static_assert(sizeof(FpdfFormFillInfo) == 280, "version-2 form-fill record layout");

// The custom file-writing record of a save: the engine hands the file over in blocks through
// `write_block`, which answers non-zero when the block was written.
struct FpdfFileWrite {
  int version;  // 1
  int (*write_block)(FpdfFileWrite* self, const void* data, unsigned long size);
};

// A point in page space.
struct FpdfPointF {
  float x;
  float y;
};

// The availability record of FPDFAvail_Create: asked whether a byte range of the file is there.
struct FpdfFileAvail {
  int version;  // 1
  FpdfBool (*is_data_avail)(FpdfFileAvail* self, size_t offset, size_t size);
};

struct FpdfSizeF {
  float width;
  float height;
};

// A rectangle in page space (points, y upwards), in the engine's field order.
struct FpdfRectF {
  float left;
  float top;
  float right;
  float bottom;
};

// An affine transformation in the engine's field order: x' = a x + c y + e, y' = b x + d y + f.
struct FpdfMatrix {
  float a;
  float b;
  float c;
  float d;
  float e;
  float f;
};

}  // extern "C"

inline constexpr int kFpdfBitmapBgra = 4;
inline constexpr int kFpdfRenderAnnotations = 0x01;
inline constexpr int kFpdfRenderReverseByteOrder = 0x10;
inline constexpr int kFpdfRenderPrinting = 0x800;
inline constexpr int kFpdfPageObjectImage = 3;
inline constexpr int kFpdfPageObjectForm = 5;

inline constexpr int kFpdfAnnotWidget = 20;
inline constexpr int kFpdfAnnotFlagHidden = 1 << 1;

// Kinds of form field (FPDFAnnot_GetFormFieldType).
inline constexpr int kFpdfFieldPushButton = 1;
inline constexpr int kFpdfFieldCheckBox = 2;
inline constexpr int kFpdfFieldRadioButton = 3;
inline constexpr int kFpdfFieldComboBox = 4;
inline constexpr int kFpdfFieldListBox = 5;
inline constexpr int kFpdfFieldTextField = 6;
inline constexpr int kFpdfFieldSignature = 7;

// Form field flags (FPDFAnnot_GetFormFieldFlags).
inline constexpr int kFpdfFieldReadOnly = 1 << 0;
inline constexpr int kFpdfFieldRequired = 1 << 1;
inline constexpr int kFpdfFieldMultiline = 1 << 12;
inline constexpr int kFpdfFieldPassword = 1 << 13;
inline constexpr int kFpdfFieldChoiceEdit = 1 << 18;
inline constexpr int kFpdfFieldMultiSelect = 1 << 21;

// A save that writes the whole document anew (FPDF_SaveAsCopy).
inline constexpr unsigned long kFpdfSaveWhole = 2;
inline constexpr int kFpdfAnnotFlagNoView = 1 << 5;

// FPDFAvail_IsLinearized.
inline constexpr int kFpdfLinearized = 1;

// Kinds of action (FPDFAction_GetType).
inline constexpr unsigned long kFpdfActionGoTo = 1;
inline constexpr unsigned long kFpdfActionUri = 3;

// Kinds of destination view (FPDFDest_GetView) that place the view's top edge.
inline constexpr unsigned long kFpdfViewXyz = 1;
inline constexpr unsigned long kFpdfViewFitH = 3;
inline constexpr unsigned long kFpdfViewFitR = 5;
inline constexpr unsigned long kFpdfViewFitBH = 7;

// X(name, return type, parameter types...) for every entry point the binding declares, in the
// order they are bound. A library lacking any of them is rejected.
#define PELLAM_PDFIUM_FUNCTIONS(X)                                                                 \
  X(FPDF_InitLibrary, void)                                                                        \
  X(FPDF_GetLastError, unsigned long)                                                              \
  X(FPDF_LoadCustomDocument, FpdfDocument, FpdfFileAccess*, const char*)                           \
  X(FPDF_CloseDocument, void, FpdfDocument)                                                        \
  X(FPDFDOC_InitFormFillEnvironment, FpdfForm, FpdfDocument, FpdfFormFillInfo*)                    \
  X(FPDFDOC_ExitFormFillEnvironment, void, FpdfForm)                                               \
  X(FPDF_GetFormType, int, FpdfDocument)                                                           \
  X(FPDF_GetPageCount, int, FpdfDocument)                                                          \
  X(FPDF_GetPageSizeByIndexF, FpdfBool, FpdfDocument, int, FpdfSizeF*)                             \
  X(FPDF_LoadPage, FpdfPage, FpdfDocument, int)                                                    \
  X(FPDF_ClosePage, void, FpdfPage)                                                                \
  X(FPDF_GetPageWidthF, float, FpdfPage)                                                           \
  X(FPDF_GetPageHeightF, float, FpdfPage)                                                          \
  X(FPDFPage_GetRotation, int, FpdfPage)                                                           \
  X(FPDF_GetPageBoundingBox, FpdfBool, FpdfPage, FpdfRectF*)                                       \
  X(FPDF_GetMetaText, unsigned long, FpdfDocument, const char*, void*, unsigned long)              \
  X(FPDFBookmark_GetFirstChild, FpdfBookmark, FpdfDocument, FpdfBookmark)                          \
  X(FPDFBookmark_GetNextSibling, FpdfBookmark, FpdfDocument, FpdfBookmark)                         \
  X(FPDFBookmark_GetTitle, unsigned long, FpdfBookmark, void*, unsigned long)                      \
  X(FPDFBookmark_GetDest, FpdfDest, FpdfDocument, FpdfBookmark)                                    \
  X(FPDFDest_GetDestPageIndex, int, FpdfDocument, FpdfDest)                                        \
  X(FPDFDest_GetView, unsigned long, FpdfDest, unsigned long*, float*)                             \
  X(FPDFDest_GetLocationInPage, FpdfBool, FpdfDest, FpdfBool*, FpdfBool*, FpdfBool*, float*,       \
    float*, float*)                                                                                \
  X(FPDFLink_Enumerate, FpdfBool, FpdfPage, int*, FpdfLink*)                                       \
  X(FPDFLink_GetAnnotRect, FpdfBool, FpdfLink, FpdfRectF*)                                         \
  X(FPDFLink_GetDest, FpdfDest, FpdfDocument, FpdfLink)                                            \
  X(FPDFLink_GetAction, FpdfAction, FpdfLink)                                                      \
  X(FPDFAction_GetType, unsigned long, FpdfAction)                                                 \
  X(FPDFAction_GetDest, FpdfDest, FpdfDocument, FpdfAction)                                        \
  X(FPDFAction_GetURIPath, unsigned long, FpdfDocument, FpdfAction, void*, unsigned long)          \
  X(FPDF_GetPageLabel, unsigned long, FpdfDocument, int, void*, unsigned long)                     \
  X(FPDFText_LoadPage, FpdfTextPage, FpdfPage)                                                     \
  X(FPDFText_ClosePage, void, FpdfTextPage)                                                        \
  X(FPDFText_GetBoundedText, int, FpdfTextPage, double, double, double, double, uint16_t*, int)    \
  X(FPDFText_CountChars, int, FpdfTextPage)                                                        \
  X(FPDFText_GetText, int, FpdfTextPage, int, int, uint16_t*)                                      \
  X(FPDFText_GetUnicode, unsigned int, FpdfTextPage, int)                                          \
  X(FPDFText_IsGenerated, int, FpdfTextPage, int)                                                  \
  X(FPDFText_IsHyphen, int, FpdfTextPage, int)                                                     \
  X(FPDFText_GetFontSize, double, FpdfTextPage, int)                                               \
  X(FPDFText_GetCharAngle, float, FpdfTextPage, int)                                               \
  X(FPDFText_GetLooseCharBox, FpdfBool, FpdfTextPage, int, FpdfRectF*)                             \
  X(FPDFText_GetCharBox, FpdfBool, FpdfTextPage, int, double*, double*, double*, double*)          \
  X(FPDFText_GetCharOrigin, FpdfBool, FpdfTextPage, int, double*, double*)                         \
  X(FPDFText_FindStart, FpdfSearch, FpdfTextPage, const uint16_t*, unsigned long, int)             \
  X(FPDFText_FindNext, FpdfBool, FpdfSearch)                                                       \
  X(FPDFText_GetSchResultIndex, int, FpdfSearch)                                                   \
  X(FPDFText_GetSchCount, int, FpdfSearch)                                                         \
  X(FPDFText_FindClose, void, FpdfSearch)                                                          \
  X(FPDFText_CountRects, int, FpdfTextPage, int, int)                                              \
  X(FPDFText_GetRect, FpdfBool, FpdfTextPage, int, double*, double*, double*, double*)             \
  X(FPDFLink_LoadWebLinks, FpdfPageLink, FpdfTextPage)                                             \
  X(FPDFLink_CountWebLinks, int, FpdfPageLink)                                                     \
  X(FPDFLink_GetURL, int, FpdfPageLink, int, uint16_t*, int)                                       \
  X(FPDFLink_CountRects, int, FpdfPageLink, int)                                                   \
  X(FPDFLink_GetRect, FpdfBool, FpdfPageLink, int, int, double*, double*, double*, double*)        \
  X(FPDFLink_CloseWebLinks, void, FpdfPageLink)                                                    \
  X(FPDFBitmap_CreateEx, FpdfBitmap, int, int, int, void*, int)                                    \
  X(FPDFBitmap_FillRect, FpdfBool, FpdfBitmap, int, int, int, int, unsigned long)                  \
  X(FPDF_RenderPageBitmap, void, FpdfBitmap, FpdfPage, int, int, int, int, int, int)               \
  X(FPDF_RenderPageBitmapWithMatrix, void, FpdfBitmap, FpdfPage, const FpdfMatrix*,                \
    const FpdfRectF*, int)                                                                         \
  X(FPDF_FFLDraw, void, FpdfForm, FpdfBitmap, FpdfPage, int, int, int, int, int, int)              \
  X(FPDFBitmap_GetWidth, int, FpdfBitmap)                                                          \
  X(FPDFBitmap_GetHeight, int, FpdfBitmap)                                                         \
  X(FPDFBitmap_GetStride, int, FpdfBitmap)                                                         \
  X(FPDFBitmap_GetBuffer, void*, FpdfBitmap)                                                       \
  X(FPDFBitmap_GetFormat, int, FpdfBitmap)                                                         \
  X(FPDFBitmap_Destroy, void, FpdfBitmap)                                                          \
  X(FPDFPage_CountObjects, int, FpdfPage)                                                          \
  X(FPDFPage_GetObject, FpdfPageObject, FpdfPage, int)                                             \
  X(FPDFPageObj_GetType, int, FpdfPageObject)                                                      \
  X(FPDFPageObj_GetBounds, FpdfBool, FpdfPageObject, float*, float*, float*, float*)               \
  X(FPDFPageObj_GetMatrix, FpdfBool, FpdfPageObject, FpdfMatrix*)                                  \
  X(FPDFFormObj_CountObjects, int, FpdfPageObject)                                                 \
  X(FPDFFormObj_GetObject, FpdfPageObject, FpdfPageObject, unsigned long)                          \
  X(FPDFPage_GetAnnotCount, int, FpdfPage)                                                         \
  X(FPDFPage_GetAnnot, FpdfAnnotation, FpdfPage, int)                                              \
  X(FPDFPage_CloseAnnot, void, FpdfAnnotation)                                                     \
  X(FPDFAnnot_GetSubtype, int, FpdfAnnotation)                                                     \
  X(FPDFAnnot_GetFlags, int, FpdfAnnotation)                                                       \
  X(FPDFAnnot_GetRect, FpdfBool, FpdfAnnotation, FpdfRectF*)                                       \
  X(FPDFAnnot_GetNumberValue, FpdfBool, FpdfAnnotation, const char*, float*)                       \
  X(FPDFAnnot_GetLinkedAnnot, FpdfAnnotation, FpdfAnnotation, const char*)                         \
  X(FPDFAnnot_GetFormFieldType, int, FpdfForm, FpdfAnnotation)                                     \
  X(FPDFAnnot_GetFormFieldFlags, int, FpdfForm, FpdfAnnotation)                                    \
  X(FPDFAnnot_GetFormFieldName, unsigned long, FpdfForm, FpdfAnnotation, uint16_t*, unsigned long) \
  X(FPDFAnnot_GetFormFieldValue, unsigned long, FpdfForm, FpdfAnnotation, uint16_t*,               \
    unsigned long)                                                                                 \
  X(FPDFAnnot_GetFormFieldExportValue, unsigned long, FpdfForm, FpdfAnnotation, uint16_t*,         \
    unsigned long)                                                                                 \
  X(FPDFAnnot_GetOptionCount, int, FpdfForm, FpdfAnnotation)                                       \
  X(FPDFAnnot_GetOptionLabel, unsigned long, FpdfForm, FpdfAnnotation, int, uint16_t*,             \
    unsigned long)                                                                                 \
  X(FPDFAnnot_IsOptionSelected, FpdfBool, FpdfForm, FpdfAnnotation, int)                           \
  X(FPDFAnnot_IsChecked, FpdfBool, FpdfForm, FpdfAnnotation)                                       \
  X(FORM_OnAfterLoadPage, void, FpdfPage, FpdfForm)                                                \
  X(FORM_SetFocusedAnnot, FpdfBool, FpdfForm, FpdfAnnotation)                                      \
  X(FORM_ForceToKillFocus, FpdfBool, FpdfForm)                                                     \
  X(FORM_SelectAllText, FpdfBool, FpdfForm, FpdfPage)                                              \
  X(FORM_ReplaceSelection, void, FpdfForm, FpdfPage, const uint16_t*)                              \
  X(FORM_OnChar, FpdfBool, FpdfForm, FpdfPage, int, int)                                           \
  X(FORM_SetIndexSelected, FpdfBool, FpdfForm, FpdfPage, int, FpdfBool)                            \
  X(FPDF_SaveAsCopy, FpdfBool, FpdfDocument, FpdfFileWrite*, unsigned long)                        \
  X(FPDFPage_GetAnnotIndex, int, FpdfPage, FpdfAnnotation)                                         \
  X(FPDFAnnot_GetStringValue, unsigned long, FpdfAnnotation, const char*, uint16_t*,               \
    unsigned long)                                                                                 \
  X(FPDFAnnot_GetFileAttachment, FpdfAttachment, FpdfAnnotation)                                   \
  X(FPDFDoc_GetAttachmentCount, int, FpdfDocument)                                                 \
  X(FPDFDoc_GetAttachment, FpdfAttachment, FpdfDocument, int)                                      \
  X(FPDFAttachment_GetName, unsigned long, FpdfAttachment, uint16_t*, unsigned long)               \
  X(FPDFAttachment_GetDescription, unsigned long, FpdfAttachment, uint16_t*, unsigned long)        \
  X(FPDFAttachment_GetStringValue, unsigned long, FpdfAttachment, const char*, uint16_t*,          \
    unsigned long)                                                                                 \
  X(FPDFAttachment_GetFile, FpdfBool, FpdfAttachment, void*, unsigned long, unsigned long*)        \
  X(FPDF_GetFileVersion, FpdfBool, FpdfDocument, int*)                                             \
  X(FPDF_GetSecurityHandlerRevision, int, FpdfDocument)                                            \
  X(FPDFCatalog_IsTagged, FpdfBool, FpdfDocument)                                                  \
  X(FPDFAvail_Create, FpdfAvail, FpdfFileAvail*, FpdfFileAccess*)                                  \
  X(FPDFAvail_IsLinearized, int, FpdfAvail)                                                        \
  X(FPDFAvail_Destroy, void, FpdfAvail)                                                            \
  X(FPDF_DestroyLibrary, void)

// The bound entry points.
struct PdfiumApi {
#define PELLAM_DECLARE_ENTRY(name, ret, ...) ret (*name)(__VA_ARGS__) = nullptr;
  PELLAM_PDFIUM_FUNCTIONS(PELLAM_DECLARE_ENTRY)
#undef PELLAM_DECLARE_ENTRY
};

// The binding of the calling thread: the process-wide one installed by the engine worker before it
// serves its first request, or on the worker of a second copy of the library, that copy's. Only
// engine workers may call through it.
const PdfiumApi& Pdfium();
void InstallPdfium(const PdfiumApi& api);

}  // namespace pellam

#endif  // PELLAM_PDFIUM_PDFIUM_API_H_
