// Protected documents, encrypted by qpdf in each of the schemes readers meet.

#include <cstdlib>
#include <string>

#include <gtest/gtest.h>

#include "src/pdfium/channel.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

using testing::FixturePage;
using testing::RealEngine;
using testing::TempDir;

constexpr char kLine[] = "Quarterly statement";
constexpr char kOwner[] = "owner-secret";

struct Protection {
  const char* name;
  const char* user;  // "" for a document that opens without asking
  const char* owner;
  const char* scheme;  // qpdf's key length and options
};

constexpr Protection kProtections[] = {
    {"rc4-40", "user-secret", kOwner, "40"},
    {"rc4-128", "user-secret", kOwner, "128 --use-aes=n"},
    {"aes-128", "user-secret", kOwner, "128 --use-aes=y"},
    {"aes-256", "user-secret", kOwner, "256"},
    // Typed passwords arrive as UTF-8, whatever encoding the scheme itself uses.
    {"rc4-128-non-ascii", "pässwört", kOwner, "128 --use-aes=n"},
    {"aes-256-non-ascii", "pässwört", kOwner, "256"},
    // Only the permissions are protected.
    {"owner-only", "", kOwner, "256 --print=none --modify=none"},
    {"empty-passwords", "", "", "128 --use-aes=y"},
};

// Writes the plain document encrypted as `protection` says; empty when qpdf fails. RC4 is weak,
// but readers still meet it, so qpdf is told to write it.
std::string WriteProtected(const TempDir& dir, const Protection& protection) {
  std::string plain = dir.Write("plain.pdf", {.pages = {FixturePage{.lines = {kLine}}},
                                              .outline = {{.title = "Summary", .page = 0}}});
  std::string path = (dir.path() / (std::string(protection.name) + ".pdf")).string();
  std::string command = std::string("qpdf --allow-weak-crypto --encrypt '") + protection.user +
                        "' '" + protection.owner + "' " + protection.scheme + " -- '" + plain +
                        "' '" + path + "'";
  return std::system(command.c_str()) == 0 ? path : "";
}

Result<DocumentInfo> Open(DocumentId id,
                          const std::string& path,
                          std::optional<std::string> password) {
  return RoundTrip(RealEngine(),
                   OpenRequest{.path = path, .id = id, .password = std::move(password)});
}

// What the engine reads from an opened document: its text, outline, search and page image all
// come through the decryption.
void ExpectReadable(DocumentId id) {
  EXPECT_EQ(RoundTrip(RealEngine(), PageTextRequest{.id = id, .page = 0}).value_or("failed"),
            kLine);
  auto outline = RoundTrip(RealEngine(), OutlineRequest{.id = id});
  ASSERT_TRUE(outline && outline->size() == 1) << (outline ? "" : outline.error());
  EXPECT_EQ((*outline)[0].title, "Summary");
  auto hits = RoundTrip(RealEngine(), SearchRequest{.id = id, .query = "statement", .count = 1});
  EXPECT_TRUE(hits && hits->size() == 1);
  EXPECT_TRUE(RoundTrip(RealEngine(), RenderRequest{.id = id, .page = 0, .width = 200}));
}

TEST(PasswordTest, ProtectedDocumentsAskAndOpenWithEitherPassword) {
  if (std::system("qpdf --version > /dev/null 2>&1") != 0)
    GTEST_SKIP() << "qpdf is not installed (scripts/bootstrap installs it)";
  for (const Protection& protection : kProtections) {
    SCOPED_TRACE(protection.name);
    TempDir dir;
    std::string path = WriteProtected(dir, protection);
    ASSERT_FALSE(path.empty()) << "qpdf could not write " << protection.name;

    if (*protection.user == '\0') {
      DocumentId id = testing::NextTestDocumentId();
      auto info = Open(id, path, std::nullopt);
      ASSERT_TRUE(info) << info.error();
      ExpectReadable(id);
      PostClose(RealEngine(), id);
      continue;
    }
    // The failures name the path and nothing of what was typed.
    EXPECT_EQ(Open(testing::NextTestDocumentId(), path, std::nullopt).error(),
              "password required: " + path);
    EXPECT_EQ(Open(testing::NextTestDocumentId(), path, "user-secreT").error(),
              "wrong password: " + path);
    EXPECT_EQ(Open(testing::NextTestDocumentId(), path, "").error(), "wrong password: " + path);
    for (const char* password : {protection.user, protection.owner}) {
      DocumentId id = testing::NextTestDocumentId();
      auto info = Open(id, path, password);
      ASSERT_TRUE(info) << info.error();
      EXPECT_EQ(info->pages.size(), 1u);
      ExpectReadable(id);
      PostClose(RealEngine(), id);
    }
  }
}

TEST(PasswordTest, OtherFailuresKeepTheirTextWhenAPasswordIsGiven) {
  TempDir dir;
  std::string not_pdf = dir.WriteBytes("notes.pdf", "just some text, not a PDF\n");
  EXPECT_EQ(Open(testing::NextTestDocumentId(), not_pdf, "secret").error(),
            "could not open " + not_pdf + ": the file is not a PDF (no PDF header)");
  // An unprotected document ignores a password.
  std::string plain = dir.Write("plain.pdf", {.pages = {FixturePage{.lines = {kLine}}}});
  DocumentId id = testing::NextTestDocumentId();
  ASSERT_TRUE(Open(id, plain, "secret"));
  PostClose(RealEngine(), id);
}

}  // namespace
}  // namespace pellam
