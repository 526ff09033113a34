/*
 * Fills in a form through the real engine and checks how its fields are listed, set, saved and
 * drawn. FormDoc builds one document over two pages with four text fields, a checkbox, a
 * two-button radio group, a combo box and a list box; SetUp writes and opens it afresh for every
 * test, since tests change its values. Set sends a SetFormValueRequest and returns the widgets it
 * changed, while Values reads every field back into a name-to-value map. Saved copies are also
 * checked with the external qpdf and mutool tools.
 */
#include "src/pdfium/forms/form_fields.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixtureDoc;
using testing::FixtureField;
using testing::FixturePage;
using testing::FixtureRect;
using testing::FixtureWidget;
using testing::RealEngine;

// Appended to each of the four text fields' dictionaries: the field type plus a default appearance
// string used to draw their values.
constexpr char kText[] = " /FT /Tx /DA (/Helv 12 Tf 0 g)";

// A form of each kind of field, on two pages.
FixtureDoc FormDoc() {
  FixtureDoc doc;
  doc.pages = {FixturePage{}, FixturePage{}};
  // Each entry pairs a field dictionary's text with its widgets, each placed on a page by a
  // rectangle in points; checkbox and radio widgets also name their on-state. The colour field has
  // two widgets, so the listing holds nine entries for eight fields.
  doc.fields = {
      {"/T (name)" + std::string(kText), {{.page = 0, .rect = {72, 700, 300, 724}}}},
      {"/T (limited) /MaxLen 5" + std::string(kText), {{.page = 0, .rect = {72, 660, 300, 684}}}},
      {"/T (locked) /Ff 1 /V (fixed)" + std::string(kText),
       {{.page = 0, .rect = {72, 620, 300, 644}}}},
      {"/T (notes) /Ff 4098" + std::string(kText), {{.page = 0, .rect = {72, 500, 300, 600}}}},
      {"/T (agree) /FT /Btn", {{.page = 0, .rect = {72, 460, 90, 478}, .on_state = "Yes"}}},
      {"/T (colour) /FT /Btn /Ff 49152 /V /Off",
       {{.page = 1, .rect = {72, 700, 90, 718}, .on_state = "Red"},
        {.page = 1, .rect = {100, 700, 118, 718}, .on_state = "Blue"}}},
      {"/T (size) /FT /Ch /Ff 131072 /Opt [(Small) (Medium) (Large)] /V (Small) /DA (/Helv 12 Tf "
       "0 g)",
       {{.page = 1, .rect = {72, 640, 200, 664}}}},
      {"/T (fruit) /FT /Ch /Opt [(Apple) (Pear)] /DA (/Helv 12 Tf 0 g)",
       {{.page = 1, .rect = {72, 560, 200, 620}}}},
  };
  return doc;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  // Reads the whole file in binary so the saved-copy check compares bytes exactly; a file that
  // cannot be opened gives an empty string.
  return {std::istreambuf_iterator<char>(in), {}};
}

// What a shell command prints; empty when it fails.
std::string Output(const std::string& command) {
  std::string out;
  // pclose is the deleter and closes the pipe on return; if popen fails the pointer is null, the
  // loop never runs and the result is empty.
  std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
  char buffer[4096];
  while (pipe && fgets(buffer, sizeof(buffer), pipe.get()))
    out += buffer;
  return out;
}

class FormFieldsTest : public ::testing::Test {
 protected:
  // Runs before every test with a fresh dir_, so each test starts from the unmodified form and may
  // change its values freely.
  void SetUp() override {
    path_ = dir_.Write("form.pdf", FormDoc());
    id_ = Open(path_);
  }

  DocumentId Open(const std::string& path) {
    const DocumentId id = testing::NextTestDocumentId();
    auto info = RoundTrip(RealEngine(), OpenRequest{.path = path, .id = id});
    // Returns the id even when the open fails, so the failure shows here and again in whichever
    // request follows.
    EXPECT_TRUE(info) << info.error();
    return id;
  }

  // Each field's value by name, as the engine now reads the document `id`.
  std::map<std::string, std::string> Values(DocumentId id) {
    auto fields = RoundTrip(RealEngine(), FormFieldsRequest{.id = id});
    EXPECT_TRUE(fields) << fields.error();
    // Radio widgets of one field share a name, so later widgets overwrite earlier ones in the map;
    // this works because each widget of a field reports the same value.
    std::map<std::string, std::string> values;
    for (const FormField& field : fields.value_or(std::vector<FormField>{}))
      values[field.name] = field.value;
    return values;
  }

  // Always targets the fixture's own document id_, never a document opened later in the test.
  Result<std::vector<FormField>> Set(const std::string& name, const std::string& value) {
    return RoundTrip(RealEngine(), SetFormValueRequest{.id = id_, .name = name, .value = value});
  }

  testing::TempDir dir_;
  std::string path_;
  DocumentId id_ = 0;
};

TEST_F(FormFieldsTest, ListsEveryWidgetWithItsField) {
  auto fields = RoundTrip(RealEngine(), FormFieldsRequest{.id = id_});
  ASSERT_TRUE(fields) << fields.error();
  // Eight fields, but colour has two widgets and each widget is its own entry.
  ASSERT_EQ(fields->size(), 9u);
  std::string kinds;
  for (const FormField& f : *fields)
    kinds += f.name + ":" + FieldKindName(f.kind) + "@" + std::to_string(f.page) + " ";
  EXPECT_EQ(kinds,
            "name:text@0 limited:text@0 locked:text@0 notes:text@0 agree:checkbox@0 "
            "colour:radio@1 colour:radio@1 size:combo@1 fruit:list@1 ");
  const FormField& name = (*fields)[0];
  // The rectangle is normalised to the page and measured from its top: the widget {72, 700, 300,
  // 724} gives x = 72/612, y = (792 - 724)/792, w = (300 - 72)/612 and h = (724 - 700)/792.
  EXPECT_FLOAT_EQ(name.rect.x, 72.0f / 612);
  EXPECT_FLOAT_EQ(name.rect.y, (792.0f - 724) / 792);
  EXPECT_FLOAT_EQ(name.rect.w, 228.0f / 612);
  EXPECT_FLOAT_EQ(name.rect.h, 24.0f / 792);
  EXPECT_EQ((*fields)[1].max_length, 5u);
  EXPECT_FALSE(name.max_length);
  EXPECT_TRUE((*fields)[2].read_only);
  EXPECT_EQ((*fields)[2].value, "fixed");
  EXPECT_TRUE((*fields)[3].multiline);
  EXPECT_TRUE((*fields)[3].required);
  // An unset checkbox reads "Off", while its export value names its on-state.
  EXPECT_EQ((*fields)[4].value, "Off");
  EXPECT_EQ((*fields)[4].export_value, "Yes");
  // Entry 6 is the second colour widget, whose export value is its own on-state.
  EXPECT_EQ((*fields)[6].export_value, "Blue");
  EXPECT_EQ((*fields)[7].options, (std::vector<std::string>{"Small", "Medium", "Large"}));
  EXPECT_EQ((*fields)[7].value, "Small");
  // The list box has no /V, so its value is empty.
  EXPECT_EQ((*fields)[8].value, "");
}

TEST_F(FormFieldsTest, ADocumentWithoutAFormHasNoFields) {
  const DocumentId id = Open(dir_.Write("plain.pdf", FixtureDoc{.pages = {FixturePage{}}}));
  auto fields = RoundTrip(RealEngine(), FormFieldsRequest{.id = id});
  ASSERT_TRUE(fields) << fields.error();
  EXPECT_TRUE(fields->empty());
}

TEST_F(FormFieldsTest, ValuesAreSetSavedAndReadBackByOtherTools) {
  // The open file's bytes before any save, compared afterwards to show the copy leaves the
  // original untouched.
  const std::string source = ReadFile(path_);
  const std::pair<std::string, std::string> kValues[] = {
      {"name", "Ada Lovelace"}, {"limited", "12345"},     {"notes", "first line\nsecond line"},
      {"agree", "Yes"},         {"colour", "Blue"},       {"size", "Large"},
      {"fruit", "Pear"},        {"name", "Grace Hopper"},
  };
  // name is set twice, so the saved copy must hold the later value. Each set returns every widget
  // of the field, and each must report the new value.
  for (const auto& [name, value] : kValues) {
    auto widgets = Set(name, value);
    ASSERT_TRUE(widgets) << widgets.error();
    ASSERT_FALSE(widgets->empty());
    for (const FormField& widget : *widgets)
      EXPECT_EQ(widget.value, value) << name;
  }
  // Radio buttons of one field answer together, each with its own on-state.
  EXPECT_EQ(Set("colour", "Red").value().size(), 2u);

  const std::string copy = (dir_.path() / "filled.pdf").string();
  auto saved = RoundTrip(RealEngine(), SaveCopyRequest{.id = id_, .path = copy});
  ASSERT_TRUE(saved) << saved.error();
  EXPECT_EQ(ReadFile(path_), source);

  // The copy is opened as a separate document, so these values are read from the saved file.
  auto values = Values(Open(copy));
  EXPECT_EQ(values["name"], "Grace Hopper");
  EXPECT_EQ(values["notes"], "first line\nsecond line");
  EXPECT_EQ(values["agree"], "Yes");
  // Red, not Blue, because the set after the loop changed it last.
  EXPECT_EQ(values["colour"], "Red");
  EXPECT_EQ(values["size"], "Large");
  EXPECT_EQ(values["fruit"], "Pear");

  // qpdf reads the saved dictionaries directly: the text value must appear as a string and the
  // checkbox value as the name of its on-state.
  const std::string json = Output("qpdf --json " + copy + " 2>/dev/null");
  EXPECT_NE(json.find("\"/V\": \"u:Grace Hopper\""), std::string::npos) << json.substr(0, 2000);
  EXPECT_NE(json.find("\"/V\": \"/Yes\""), std::string::npos);
  // Another renderer, drawing only the saved appearances, shows the typed text in the field.
  const std::string text = Output("mutool draw -q -F txt " + copy + " 1 2>/dev/null");
  EXPECT_NE(text.find("Grace Hopper"), std::string::npos) << text;
  EXPECT_NE(text.find("12345"), std::string::npos) << text;
}

TEST_F(FormFieldsTest, ValuesAFieldDoesNotTakeAreRefusedAndChangeNothing) {
  const std::pair<std::string, std::string> kRefused[] = {
      {"locked", "changed"}, {"limited", "123456"}, {"name", "two\nlines"}, {"agree", "Maybe"},
      {"colour", "Green"},   {"colour", "Off"},     {"size", "Huge"},       {"fruit", "Plum"},
  };
  // colour is set first so that refusing "Off" is checked against a radio group already holding a
  // value, and the snapshot includes it.
  ASSERT_TRUE(Set("colour", "Red"));
  const auto before = Values(id_);
  for (const auto& [name, value] : kRefused) {
    auto refused = Set(name, value);
    ASSERT_FALSE(refused) << name << "=" << value;
    EXPECT_EQ(refused.error(), "field " + name + " does not accept " + value);
  }
  // A name that matches no field gets its own message rather than the "does not accept" one.
  auto unknown = Set("nobody", "x");
  ASSERT_FALSE(unknown);
  EXPECT_EQ(unknown.error(), "no field named nobody");
  // The values after all refusals must equal the snapshot, so no refused value was partly applied.
  EXPECT_EQ(Values(id_), before);
}

TEST_F(FormFieldsTest, PageImagesShowTheNewValueAndTheOpenFileIsNeverOverwritten) {
  auto before = RoundTrip(RealEngine(), RenderRequest{.id = id_, .page = 0, .width = 612});
  ASSERT_TRUE(Set("name", "WWWWWWWW"));
  auto after = RoundTrip(RealEngine(), RenderRequest{.id = id_, .page = 0, .width = 612});
  ASSERT_TRUE(before && after);
  // Changing name's text must change page 0's image, showing the edit reaches the rendered page.
  EXPECT_NE(*before, *after);

  // Saving a copy onto the open document's own path is refused, with that path in the message.
  auto refused = RoundTrip(RealEngine(), SaveCopyRequest{.id = id_, .path = path_});
  ASSERT_FALSE(refused);
  EXPECT_EQ(refused.error(), "will not overwrite the open document: " + path_);
}

}  // namespace
}  // namespace pellam
