#include "src/pdfium/forms/form_fields.h"

#include <algorithm>

#include "src/pdfium/page_geometry.h"
#include "src/pdfium/scoped.h"
#include "src/pdfium/utf16.h"

namespace pellam {
namespace {

// Parent fields a maximum length is looked for in; real forms nest a few levels.
constexpr int kMaxFieldDepth = 32;

// A text the engine writes as UTF-16LE with a terminator, asked for twice (its length, then the
// text); none when the engine fails.
template <typename Get>
std::optional<std::string> EngineText(Get get) {
  unsigned long bytes = get(nullptr, 0);
  if (bytes == 0)
    return std::nullopt;
  std::vector<uint16_t> units((bytes + 1) / 2);
  unsigned long again = get(units.data(), static_cast<unsigned long>(units.size() * 2));
  if (again == 0 || again > units.size() * 2)
    return std::nullopt;
  return DecodeUtf16Units(units.data(), again / 2);
}

// Line breaks as the page and the command line write them: "\n" only.
std::string UnixLineBreaks(std::string text) {
  std::string out;
  out.reserve(text.size());
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\r')
      out += text[i];
    else if (i + 1 >= text.size() || text[i + 1] != '\n')
      out += '\n';
  }
  return out;
}

size_t CodePoints(std::string_view utf8) {
  return static_cast<size_t>(
      std::count_if(utf8.begin(), utf8.end(), [](char c) { return (c & 0xC0) != 0x80; }));
}

std::optional<FieldKind> KindOf(int type) {
  switch (type) {
    case kFpdfFieldTextField:
      return FieldKind::kText;
    case kFpdfFieldCheckBox:
      return FieldKind::kCheckbox;
    case kFpdfFieldRadioButton:
      return FieldKind::kRadio;
    case kFpdfFieldComboBox:
      return FieldKind::kCombo;
    case kFpdfFieldListBox:
      return FieldKind::kList;
    case kFpdfFieldPushButton:
      return FieldKind::kButton;
    case kFpdfFieldSignature:
      return FieldKind::kSignature;
    default:
      return std::nullopt;  // unknown, or a kind of the other form technology
  }
}

// The /MaxLen of the field, looked for in the widget and then up its parent fields.
std::optional<uint32_t> MaxLength(FpdfAnnotation widget) {
  const PdfiumApi& pdfium = Pdfium();
  ScopedAnnotation parent;
  FpdfAnnotation at = widget;
  for (int depth = 0; at && depth < kMaxFieldDepth; ++depth) {
    float length = 0;
    if (pdfium.FPDFAnnot_GetNumberValue(at, "MaxLen", &length)) {
      if (!(length >= 0) || length > 1e9f)
        return std::nullopt;
      return static_cast<uint32_t>(length);
    }
    parent.reset(pdfium.FPDFAnnot_GetLinkedAnnot(at, "Parent"));
    at = parent.get();
  }
  return std::nullopt;
}

std::vector<std::string> Options(FpdfForm form, FpdfAnnotation widget) {
  const PdfiumApi& pdfium = Pdfium();
  std::vector<std::string> options;
  const int count = std::min(pdfium.FPDFAnnot_GetOptionCount(form, widget), 100'000);
  for (int i = 0; i < count; ++i) {
    options.push_back(EngineText([&](uint16_t* buffer, unsigned long size) {
                        return pdfium.FPDFAnnot_GetOptionLabel(form, widget, i, buffer, size);
                      }).value_or(""));
  }
  return options;
}

// The chosen option's label of a choice field; none when no option is chosen.
std::optional<std::string> ChosenOption(FpdfForm form,
                                        FpdfAnnotation widget,
                                        const std::vector<std::string>& options) {
  for (size_t i = 0; i < options.size(); ++i) {
    if (Pdfium().FPDFAnnot_IsOptionSelected(form, widget, static_cast<int>(i)))
      return options[i];
  }
  return std::nullopt;
}

// The widget as a record; none for an annotation that is not a widget of a field of this kind of
// form, or one that is hidden.
std::optional<FormField> ReadWidget(FpdfForm form,
                                    FpdfAnnotation widget,
                                    uint64_t page,
                                    const PageGeometry& geometry) {
  const PdfiumApi& pdfium = Pdfium();
  if (pdfium.FPDFAnnot_GetSubtype(widget) != kFpdfAnnotWidget ||
      (pdfium.FPDFAnnot_GetFlags(widget) & kFpdfAnnotFlagHidden) != 0)
    return std::nullopt;
  std::optional<FieldKind> kind = KindOf(pdfium.FPDFAnnot_GetFormFieldType(form, widget));
  FpdfRectF box{};
  if (!kind || !pdfium.FPDFAnnot_GetRect(widget, &box))
    return std::nullopt;
  auto text = [&](auto get_text) {
    return EngineText([&](uint16_t* buffer, unsigned long size) {
             return get_text(form, widget, buffer, size);
           })
        .value_or("");
  };
  FormField field;
  field.name = text(pdfium.FPDFAnnot_GetFormFieldName);
  field.kind = *kind;
  field.page = page;
  field.rect = geometry.ToFractions(box.left, box.top, box.right, box.bottom);
  field.value = UnixLineBreaks(text(pdfium.FPDFAnnot_GetFormFieldValue));
  const int flags = pdfium.FPDFAnnot_GetFormFieldFlags(form, widget);
  field.read_only = (flags & kFpdfFieldReadOnly) != 0;
  field.required = (flags & kFpdfFieldRequired) != 0;
  switch (*kind) {
    case FieldKind::kText:
      field.multiline = (flags & kFpdfFieldMultiline) != 0;
      field.max_length = MaxLength(widget);
      break;
    case FieldKind::kCheckbox:
    case FieldKind::kRadio:
      field.export_value = text(pdfium.FPDFAnnot_GetFormFieldExportValue);
      break;
    case FieldKind::kCombo:
    case FieldKind::kList:
      field.options = Options(form, widget);
      if (std::optional<std::string> chosen = ChosenOption(form, widget, field.options))
        field.value = *chosen;
      break;
    default:
      break;
  }
  return field;
}

// One widget as read, and where its annotation is among the page's.
struct PageWidget {
  FormField field;
  int annotation = 0;
};

std::vector<PageWidget> ReadPageWidgets(FpdfForm form, FpdfPage page, uint64_t index) {
  const PdfiumApi& pdfium = Pdfium();
  const PageGeometry geometry = PageGeometry::Of(page);
  // Some of a widget's state (its on-state) is read through the page's view in the form
  // environment, which must be live.
  pdfium.FORM_OnAfterLoadPage(page, form);
  std::vector<PageWidget> widgets;
  const int count = pdfium.FPDFPage_GetAnnotCount(page);
  for (int i = 0; i < count && widgets.size() < kMaxPageWidgets; ++i) {
    ScopedAnnotation annotation(pdfium.FPDFPage_GetAnnot(page, i));
    if (!annotation)
      continue;
    if (std::optional<FormField> field = ReadWidget(form, annotation.get(), index, geometry))
      widgets.push_back({std::move(*field), i});
  }
  return widgets;
}

// Whether the field takes `value` at all, before the engine is asked.
bool Accepts(const std::vector<FormField>& widgets, const std::string& value) {
  const FormField& field = widgets.front();
  if (field.read_only || !IsValidUtf8(value))
    return false;
  auto is_export = [&](const FormField& w) { return w.export_value == value; };
  switch (field.kind) {
    case FieldKind::kText:
      return (field.multiline || value.find_first_of("\r\n") == std::string::npos) &&
             (!field.max_length || CodePoints(value) <= *field.max_length);
    case FieldKind::kCheckbox:
      return value == "Off" || std::any_of(widgets.begin(), widgets.end(), is_export);
    case FieldKind::kRadio:
      return (value == "Off" && field.value == "Off") ||
             (value != "Off" && std::any_of(widgets.begin(), widgets.end(), is_export));
    case FieldKind::kCombo:
    case FieldKind::kList:
      return std::find(field.options.begin(), field.options.end(), value) != field.options.end();
    default:
      return false;
  }
}

// Which of the widgets the change is made through: the one turned on (or the one that is on, to
// turn a checkbox off) for buttons, the first for the others.
size_t WidgetToChange(const std::vector<FormField>& widgets, const std::string& value) {
  const FormField& first = widgets.front();
  if (first.kind != FieldKind::kCheckbox && first.kind != FieldKind::kRadio)
    return 0;
  const std::string& wanted = value == "Off" ? first.value : value;
  for (size_t i = 0; i < widgets.size(); ++i) {
    if (widgets[i].export_value == wanted)
      return i;
  }
  return 0;
}

// Makes the change through the focused widget, as the user's keys and choices would.
void ChangeFocused(FpdfForm form, FpdfPage page, const FormField& field, const std::string& value) {
  const PdfiumApi& pdfium = Pdfium();
  switch (field.kind) {
    case FieldKind::kCheckbox:
    case FieldKind::kRadio:
      // Space toggles a checkbox and turns a radio button on.
      if (field.value != value)
        pdfium.FORM_OnChar(form, page, ' ', 0);
      return;
    case FieldKind::kCombo:
    case FieldKind::kList: {
      auto at = std::find(field.options.begin(), field.options.end(), value);
      if (at != field.options.end()) {
        // A list that takes several choices keeps only this one.
        for (size_t i = 0; i < field.options.size(); ++i) {
          if (field.options[i] != value)
            pdfium.FORM_SetIndexSelected(form, page, static_cast<int>(i), false);
        }
        pdfium.FORM_SetIndexSelected(form, page, static_cast<int>(at - field.options.begin()),
                                     true);
        return;
      }
      [[fallthrough]];  // the typed text of an editable combo box
    }
    default: {
      std::vector<uint16_t> text = EncodeUtf16WithNul(value);
      pdfium.FORM_SelectAllText(form, page);
      pdfium.FORM_ReplaceSelection(form, page, text.data());
      return;
    }
  }
}

}  // namespace

std::string FieldRefuses(const std::string& name, const std::string& value) {
  return "field " + name + " does not accept " + value;
}

const char* FieldKindName(FieldKind kind) {
  switch (kind) {
    case FieldKind::kText:
      return "text";
    case FieldKind::kCheckbox:
      return "checkbox";
    case FieldKind::kRadio:
      return "radio";
    case FieldKind::kCombo:
      return "combo";
    case FieldKind::kList:
      return "list";
    case FieldKind::kButton:
      return "button";
    case FieldKind::kSignature:
      return "signature";
  }
  return "text";
}

const std::vector<FormField>& DocumentForm::Fields(OpenDocument& doc) {
  if (fields_)
    return *fields_;
  fields_.emplace();
  FpdfForm form = doc.form();
  if (!form)
    return *fields_;
  for (uint64_t i = 0; i < doc.pages().size(); ++i) {
    auto page = doc.LoadPage(i, PageUse::kPassing);
    if (!page)
      continue;
    for (PageWidget& widget : ReadPageWidgets(form, page->get(), i)) {
      std::vector<uint64_t>& pages = pages_of_[widget.field.name];
      if (pages.empty() || pages.back() != i)
        pages.push_back(i);
      fields_->push_back(std::move(widget.field));
    }
  }
  return *fields_;
}

namespace {

// The field's widgets on `pages`, read afresh, with their annotations' places.
std::vector<PageWidget> ReadFieldWidgets(OpenDocument& doc,
                                         const std::vector<uint64_t>& pages,
                                         const std::string& name) {
  std::vector<PageWidget> widgets;
  for (uint64_t index : pages) {
    auto page = doc.LoadPage(index);
    if (!page)
      continue;
    for (PageWidget& widget : ReadPageWidgets(doc.form(), page->get(), index)) {
      if (widget.field.name == name)
        widgets.push_back(std::move(widget));
    }
  }
  return widgets;
}

std::vector<FormField> FieldsOf(const std::vector<PageWidget>& widgets) {
  std::vector<FormField> fields;
  for (const PageWidget& widget : widgets)
    fields.push_back(widget.field);
  return fields;
}

// Changes the field of `widgets` (read just before) to `value`; false when the engine does not
// let the widget take focus.
bool Change(OpenDocument& doc, const std::vector<PageWidget>& widgets, const std::string& value) {
  const PdfiumApi& pdfium = Pdfium();
  const PageWidget& target = widgets[WidgetToChange(FieldsOf(widgets), value)];
  auto page = doc.LoadPage(target.field.page);
  if (!page)
    return false;
  FpdfForm form = doc.form();
  // The page's view in the form environment must be live for its widgets to take focus.
  pdfium.FORM_OnAfterLoadPage(page->get(), form);
  ScopedAnnotation annotation(pdfium.FPDFPage_GetAnnot(page->get(), target.annotation));
  if (!annotation || !pdfium.FORM_SetFocusedAnnot(form, annotation.get()))
    return false;
  ChangeFocused(form, page->get(), target.field, value);
  // Leaving the widget commits the value and draws its appearance anew.
  pdfium.FORM_ForceToKillFocus(form);
  return true;
}

}  // namespace

Result<std::vector<FormField>> DocumentForm::SetValue(OpenDocument& doc,
                                                      const std::string& name,
                                                      const std::string& value) {
  Fields(doc);
  auto found = pages_of_.find(name);
  if (found == pages_of_.end())
    return Fail("no field named " + name);
  const std::vector<uint64_t>& pages = found->second;
  std::vector<PageWidget> before = ReadFieldWidgets(doc, pages, name);
  if (before.empty() || !Accepts(FieldsOf(before), value))
    return Fail(FieldRefuses(name, value));

  const std::string old_value = before.front().field.value;
  const bool changed = Change(doc, before, value);
  std::vector<PageWidget> after = ReadFieldWidgets(doc, pages, name);
  const bool kept = changed && !after.empty() && after.front().field.value == value;
  if (!kept && !after.empty() && after.front().field.value != old_value) {
    // The engine kept something else (a limit this reader does not see): the old value goes back.
    Change(doc, after, old_value);
    after = ReadFieldWidgets(doc, pages, name);
  }
  // The kept records follow the field's new state.
  size_t next = 0;
  for (FormField& field : *fields_) {
    if (field.name == name && next < after.size())
      field = after[next++].field;
  }
  if (!kept)
    return Fail(FieldRefuses(name, value));
  return FieldsOf(after);
}

}  // namespace pellam
