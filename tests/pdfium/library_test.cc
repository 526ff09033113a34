/*
 * Tests how the PDFium library is found and loaded. LibraryCandidates turns search inputs into an
 * ordered list of directories. ProcessLibrarySearchInputs fills those inputs from the environment
 * and the running executable. PdfiumLibrary::Load opens one library file, and StartEngine tries
 * candidate directories in order. The load tests build a temporary folder holding a copy of the
 * PELLAM_FAKE_PDFIUM library, which Load rejects, next to folders with no library, and check which
 * error message reaches the caller.
 */
#include <gtest/gtest.h>

#include <stdlib.h>

#include "src/pdfium/engine.h"
#include "src/pdfium/library.h"
#include "tests/support/real_engine.h"

namespace pellam {
namespace {

namespace fs = std::filesystem;

TEST(LibrarySearchTest, CandidatesInOrder) {
  // With every input given, the order is: the env dir; the resource dir's pdfium subfolder, then
  // the resource dir; the executable's folder's pdfium subfolder, then that folder; and last the
  // build folder's pdfium subfolder, with the build folder itself never listed.
  LibrarySearchInputs all{.env_dir = "/env",
                          .resource_dir = fs::path("/res"),
                          .executable = fs::path("/opt/app/bin/pellam-pdf"),
                          .build_folder = fs::path("/src/pellam")};
  EXPECT_EQ(LibraryCandidates(all),
            (std::vector<fs::path>{"/env", "/res/pdfium", "/res", "/opt/app/bin/pdfium",
                                   "/opt/app/bin", "/src/pellam/pdfium"}));
  // Inputs that are absent just drop their entries, and no input at all gives an empty list.
  LibrarySearchInputs some{.executable = fs::path("/opt/app/bin/pellam-pdf"),
                           .build_folder = fs::path("/src/pellam")};
  EXPECT_EQ(LibraryCandidates(some),
            (std::vector<fs::path>{"/opt/app/bin/pdfium", "/opt/app/bin", "/src/pellam/pdfium"}));
  EXPECT_TRUE(LibraryCandidates({}).empty());
}

TEST(LibrarySearchTest, ProcessInputsReadTheEnvironment) {
  setenv("PDFIUM_LIB_DIR", "/some/where", 1);
  EXPECT_EQ(ProcessLibrarySearchInputs().env_dir, "/some/where");
  // A value holding the byte 0xFF comes back as nullopt, the same as an unset variable.
  setenv("PDFIUM_LIB_DIR", "/bad/\xFF", 1);
  EXPECT_EQ(ProcessLibrarySearchInputs().env_dir, std::nullopt);
  unsetenv("PDFIUM_LIB_DIR");
  LibrarySearchInputs inputs = ProcessLibrarySearchInputs();
  EXPECT_EQ(inputs.env_dir, std::nullopt);
  ASSERT_TRUE(inputs.executable);
  // The executable is taken from the running process, so here it is the test binary itself.
  EXPECT_EQ(inputs.executable->filename(), "pellam_pdfium_tests");
  // The final candidate, from the build folder, is where the real library sits for the tests.
  EXPECT_EQ(LibraryCandidates(inputs).back(), fs::path(PELLAM_REAL_PDFIUM_DIR));
}

TEST(LibraryLoadTest, FailuresNameTheLibraryPath) {
  testing::TempDir dir;
  fs::path missing = dir.path() / "libpdfium.so";
  auto library = PdfiumLibrary::Load(missing);
  ASSERT_FALSE(library);
  // The error names the exact file, then ": ", then the loader's own reason, checked just below.
  EXPECT_TRUE(library.error().starts_with("failed to load PDFium from " + missing.string() + ": "))
      << library.error();
  EXPECT_NE(library.error().find("No such file"), std::string::npos);

  // A library without every declared function is rejected like a missing file.
  fs::path lacking = dir.path() / "lacking";
  fs::create_directory(lacking);
  fs::copy_file(PELLAM_FAKE_PDFIUM, lacking / "libpdfium.so");
  library = PdfiumLibrary::Load(lacking / "libpdfium.so");
  ASSERT_FALSE(library);
  EXPECT_TRUE(library.error().starts_with("failed to load PDFium from " +
                                          (lacking / "libpdfium.so").string() + ": "));
  EXPECT_NE(library.error().find("FPDF_LoadCustomDocument"), std::string::npos);

  // The real library loads, so the failures above come from the files given, not from Load itself.
  ASSERT_TRUE(PdfiumLibrary::Load(fs::path(PELLAM_REAL_PDFIUM_DIR) / "libpdfium.so"));
}

TEST(LibraryLoadTest, OnlyTheLastFailureIsReported) {
  testing::TempDir dir;
  fs::path lacking = dir.path() / "lacking";
  fs::create_directory(lacking);
  fs::copy_file(PELLAM_FAKE_PDFIUM, lacking / "libpdfium.so");
  fs::path empty = dir.path() / "empty";

  // Both candidates fail, and only the second failure, for empty/libpdfium.so, follows the "could
  // not initialise PDFium:" prefix.
  auto engine = StartEngine({lacking, empty});
  ASSERT_FALSE(engine);
  EXPECT_TRUE(
      engine.error().starts_with("could not initialise PDFium: failed to load PDFium from " +
                                 (empty / "libpdfium.so").string() + ": "))
      << engine.error();

  EXPECT_EQ(StartEngine({}).error(),
            "could not initialise PDFium: no candidate directories were searched");
}

TEST(LibraryLoadTest, FirstWorkingCandidateWins) {
  testing::TempDir dir;
  fs::path lacking = dir.path() / "lacking";
  fs::create_directory(lacking);
  fs::copy_file(PELLAM_FAKE_PDFIUM, lacking / "libpdfium.so");
  // The first candidate is missing and the second is rejected, so the engine starts only because
  // the third candidate is tried.
  auto engine = StartEngine({dir.path() / "nothing", lacking, PELLAM_REAL_PDFIUM_DIR});
  ASSERT_TRUE(engine) << engine.error();
  // An outline request for an unopened id shows that the started engine answers requests.
  auto outline = RoundTrip(*engine, OutlineRequest{.id = 1});
  EXPECT_EQ(outline.error(), "document 1 is not open");
}

}  // namespace
}  // namespace pellam
