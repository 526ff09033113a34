// Writes the fuzz targets' seed corpora: pellam-fuzz-seeds DIR makes DIR/<target>/ with a few
// inputs each that reach the paths worth mutating from.

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/pdf_builder.h"

namespace {

namespace fs = std::filesystem;
using pellam::testing::BuildPdf;
using pellam::testing::FixtureBookmark;
using pellam::testing::FixtureDoc;
using pellam::testing::FixturePage;
using pellam::testing::FixtureRect;
using pellam::testing::RawBookmark;

// Creates the folder and any missing parents before each write, so a target's folder need not
// exist beforehand; binary mode keeps NUL and high bytes as given, and a file of the same name is
// replaced.
void Write(const fs::path& folder, const std::string& name, const std::string& bytes) {
  fs::create_directories(folder);
  std::ofstream(folder / name, std::ios::binary) << bytes;
}

// Seeds for the tile URI parser: both host forms, signed and repeated keys, night, rotation and
// region, and numbers at and just past the unsigned 64- and 32-bit limits, a negative width and
// empty parts.
void TileUris(const fs::path& folder) {
  const char* kUris[] = {
      "pdftile://localhost/3/0?w=800",
      "http://pdftile.localhost/3/0?w=200&cache=0",
      "pdftile://localhost/+3/+0?cache=0&w=300&w=500",
      "pdftile://localhost/3/0?w=1024&night=1",
      "pdftile://localhost/3/0?w=800&r=90&night=1",
      "pdftile://localhost/3/0?w=9792&x=4&y=7&ts=512&night=1",
      "pdftile://localhost/x/3/18446744073709551615?w=4294967295",
      "pdftile://localhost/4294967296/0?w=-5",
      "pdftile://localhost/3/?w=",
  };
  // Files are named uri0, uri1 and so on in list order, so inserting an entry renames every later
  // seed.
  int n = 0;
  for (const char* uri : kUris)
    Write(folder, "uri" + std::to_string(n++), uri);
}

// Each call is a command name, a newline and JSON text, the form the command fuzzer splits its
// input into; later entries give wrong types, a fraction, a negative id, null and an out-of-range
// page.
void Commands(const fs::path& folder) {
  const char* kCalls[] = {
      "open_document\n{\"path\":\"/tmp/a.pdf\"}",
      "open_document\n{\"path\":\"/tmp/a.pdf\",\"page_runs\":true}",
      "open_document\n{\"path\":\"broken.pdf\"}",
      "close_document\n{\"id\":4294967295}",
      "document_outline\n{\"id\":1}",
      "page_text\n{\"id\":1,\"page\":18446744073709551615}",
      "search_pages\n{\"id\":1,\"query\":\"fox\",\"first\":0,\"count\":16}",
      "search_pages\n{\"id\":-1,\"query\":7,\"first\":0.5}",
      "take_launch_path\n{}",
      "take_other_launch_files\nnull",
  };
  int n = 0;
  for (const char* call : kCalls)
    Write(folder, "call" + std::to_string(n++), call);
}

void Documents(const fs::path& folder) {
  // Three pages: one with a line of text, one left at its defaults, and one with its own size.
  const std::vector<FixturePage> three = {{.lines = {"one"}}, {}, {.width = 300, .height = 400}};
  Write(folder, "plain.pdf", BuildPdf({.pages = three, .title_literal = "(Seed)"}));
  // Nesting one level down, an item with no page, and an item pointing at page 7 when only pages 0
  // to 2 exist.
  Write(folder, "outline.pdf",
        BuildPdf({.pages = three,
                  .outline = {{.title = "A", .page = 0, .children = {{.title = "A1", .page = 2}}},
                              {.title = "B"},
                              {.page = 7}}}));
  // Loops, a child link to its parent, and items listed by two parents.
  Write(folder, "looping.pdf",
        BuildPdf({.pages = three,
                  .raw_outline = {{"a", 0, 1, 2},
                                  {"a1", 1, -1, 0},
                                  {"b", 2, 3, 2},
                                  {"x", 0, 4, -1},
                                  {"y", 1, -1, 3}}}));
  // A chain of 300 raw bookmarks: deep[0].first is 1, deep[298].first is 299, and deep[299] keeps
  // its default, so the chain ends there.
  std::vector<RawBookmark> deep(300);
  for (size_t i = 0; i + 1 < deep.size(); ++i)
    deep[i].first = static_cast<int>(i + 1);
  Write(folder, "deep.pdf", BuildPdf({.pages = three, .raw_outline = deep}));
  // Five pages are claimed but three are given, one of them missing and one with a crop box of its
  // own.
  Write(
      folder, "damaged-pages.pdf",
      BuildPdf({.pages = {{}, {.missing = true}, {.crop_box = FixtureRect{1000, 1000, 2000, 2000}}},
                .claimed_page_count = 5}));
}

void Images(const fs::path& folder) {
  // Width - 1 (two bytes, little end first), flags (bit 0: RGBA, bits 1-3: padding, bit 7: the
  // render path), height - 1, then the pattern that fills the rows.
  const auto image = [](int width, int flags, int height, std::string pattern) {
    // Width 200 gives the bytes 199 and 0, width 9000 gives 8999 as 0x27 then 0x23; the height
    // byte is height - 1, which the fuzzer uses only as an upper bound.
    return std::string{char((width - 1) & 0xff), char((width - 1) >> 8), char(flags),
                       char(height - 1)} +
           pattern;
  };
  std::string text;  // white with a dark stem every few pixels
  // Indices 0, 1, 13, 14, 26, 27 and 39 of the 40 bytes get 30; the rest get 255.
  for (int i = 0; i < 40; ++i)
    text += char(i % 13 < 2 ? 30 : 255);
  // Flags 0b110 select grey pixels with 3 bytes of padding after each row.
  Write(folder, "grey-text", image(200, 0b110, 60, text));
  Write(folder, "grey-column", image(1, 0, 8, "\xff"));
  Write(folder, "rgba-noise", image(64, 1, 16, "\x13\x9a\x07\xf1\x55\x02\xc3\x7e\x21"));
  // RGBA rows of 36,000 bytes: the fuzzer's quarter-megabyte cap allows 262,144 / 36,000 = 7 rows,
  // clamped to the 3 this height byte permits.
  Write(folder, "rgba-wide", image(9000, 1, 3, std::string(8, '\xff')));
  // Bit 7 takes the render path; each pixel has equal R, G and B, so the encoder may write it as
  // grey.
  Write(folder, "render-grey",
        image(300, 0x80, 40, std::string("\x80\x80\x80\xff\xff\xff\xff\xff")));
  Write(folder, "render-colour", image(300, 0x80, 40, "\xff\x00\x00\xff\xff\xff\xff\xff"));
}

// An options byte, then the query.
void Queries(const fs::path& folder) {
  // The option bits are those of the search fuzzer (bit 0 case, bit 1 whole words, bit 2
  // diacritics, bit 3 context); explicit lengths keep the NUL option and query bytes that a plain
  // literal would end at.
  const std::string kQueries[] = {
      std::string("\0resume", 7),
      std::string("\x01r\xC3\xA9sum\xC3\xA9", 9),
      std::string("\x0F"
                  "extraordinary"),
      std::string("\x02"
                  "cat",
                  4),
      std::string("\x00\x00trace", 7),
      std::string("\x04zu", 3),
      std::string("\x08 \t ", 4),
      std::string("\x06\xEF\xAC\x81ne", 6),
  };
  int n = 0;
  for (const std::string& query : kQueries)
    Write(folder, "query" + std::to_string(n++), query);
}

// Forms with fields of every kind, annotations that answer one another, and attached files.
void FormsAndAnnotations(const fs::path& folder) {
  using pellam::testing::FixtureField;
  using pellam::testing::FixtureFile;
  // A text note, a reply linked to it by /IRT, a rich-text free text and a file attachment, so
  // replies and attached files are both reached.
  FixturePage annotated{
      .lines = {"notes"},
      .annotations = {"/Subtype /Text /Rect [10 10 30 30] /Contents (Hi) /T (Ann) "
                      "/M (D:20210314092653+01'00')",
                      "/Subtype /Text /Rect [40 10 60 30] /Contents (Re) /IRT {annot 0}",
                      "/Subtype /FreeText /Rect [10 40 300 90] /RC (<body><p>A &amp; B</p></body>)",
                      "/Subtype /FileAttachment /Rect [70 10 90 30] /FS {file 1}"}};
  // A checkbox, a button with flag 32768 (radio) across two widgets on page 1, a choice with flag
  // 131072 (combo) and paired options, and a text field holding 2 of its 3 allowed characters; one
  // attached file is kept out of the name tree.
  Write(folder, "form.pdf",
        BuildPdf({.pages = {annotated, {}},
                  .text_field = true,
                  .fields = {{.entries = "/FT /Btn /T (agree)",
                              .widgets = {{.rect = {72, 200, 92, 220}, .on_state = "Yes"}}},
                             {.entries = "/FT /Btn /Ff 32768 /T (size)",
                              .widgets = {{.page = 1, .rect = {72, 200, 92, 220}, .on_state = "S"},
                                          {.page = 1,
                                           .rect = {100, 200, 120, 220},
                                           .on_state = "L",
                                           .on = true}}},
                             {.entries = "/FT /Ch /Ff 131072 /T (pick) /Opt [(a) [(b) (B)]] /V (a)",
                              .widgets = {{.rect = {72, 300, 200, 320}}}},
                             {.entries = "/FT /Tx /T (short) /MaxLen 3 /V (ab)",
                              .widgets = {{.rect = {72, 400, 200, 420}}}}},
                  .files = {{.name = "a.txt", .data = "hello", .description = "greeting"},
                            {.name = "b.bin", .data = "\x01\x02", .in_name_tree = false}},
                  .info_entries = "/Author (Ann) /CreationDate (D:20210314092653+01'00')"}));
}

}  // namespace

// Exits with 2 on a wrong argument count, before anything is written.
int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: pellam-fuzz-seeds DIR\n");
    return 2;
  }
  const fs::path root = argv[1];
  // Each folder name must match its fuzz target's name, or the target starts without these seeds.
  TileUris(root / "tile_uri_fuzzer");
  Commands(root / "command_args_fuzzer");
  Documents(root / "outline_fuzzer");
  Images(root / "png_round_trip_fuzzer");
  Queries(root / "search_fuzzer");
  FormsAndAnnotations(root / "form_annotations_fuzzer");
  return 0;
}
