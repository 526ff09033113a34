/*
 * Checks how command-line arguments become PDF files to open. Each fixture builds a fresh
 * temporary folder holding real files, a folder with a .pdf name, a link to a file and a link to
 * nothing, so FindLaunchPath and FindLaunchFiles are checked against the file system itself.
 * FindLaunchPath picks a single path, while FindLaunchFiles keeps every openable PDF in argument
 * order and gives a reason for each .pdf argument it cannot open. LaunchPath then holds such a
 * list and hands out the first path and the rest once each, and Add queues later hand-overs behind
 * whatever has not been taken yet.
 */
#include "src/lib/launch_path.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>

namespace pellam {
namespace {

namespace fs = std::filesystem;

class LaunchPathTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder name joins the run's random seed with the test's name, so each test of a run gets
    // a folder of its own.
    dir_ = fs::temp_directory_path() /
           ("pellam-launch-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) +
            "-" + ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::create_directories(dir_);
    // Every file starts like a PDF, so notes.txt differs from the others only in its ending.
    for (const char* name : {"a.pdf", "b.pdf", "Report.PDF", "notes.txt"})
      std::ofstream(dir_ / name) << "%PDF-1.4\n";
    // A folder whose name ends in .pdf shows that the ending alone is not enough.
    fs::create_directory(dir_ / "folder.pdf");
    fs::create_symlink(dir_ / "a.pdf", dir_ / "link.pdf");
    // gone.pdf is never created, so this link points at nothing.
    fs::create_symlink(dir_ / "gone.pdf", dir_ / "dangling.pdf");
  }
  // remove_all deletes the folder with everything in it, links included, so the next SetUp starts
  // from nothing.
  void TearDown() override { fs::remove_all(dir_); }

  std::string Path(const char* name) const { return (dir_ / name).string(); }

  // The arguments are taken by value so that a program path can be put in front, the way a real
  // argument list begins.
  std::optional<std::string> Find(std::vector<std::string> args) const {
    args.insert(args.begin(), Path("a.pdf"));  // the program's own path is never chosen
    return FindLaunchPath(args);
  }

  fs::path dir_;
};

TEST_F(LaunchPathTest, ChoosesTheFirstExistingPdfAsGiven) {
  // Neither the flag nor the existing .txt file is chosen, and the first path that qualifies wins
  // even though b.pdf also qualifies.
  EXPECT_EQ(Find({"--verbose", Path("notes.txt"), Path("a.pdf"), Path("b.pdf")}), Path("a.pdf"));
  EXPECT_EQ(Find({Path("missing.pdf"), Path("b.pdf")}), Path("b.pdf"));
  // The argument is kept exactly, not normalised.
  std::string unnormalised = dir_.string() + "/./a.pdf";
  // A path containing "./" comes back exactly as typed, so callers get no canonical form.
  EXPECT_EQ(Find({unnormalised}), unnormalised);
}

TEST_F(LaunchPathTest, SuffixIsMatchedInAnyLetterCase) {
  // The ending is accepted in capitals too.
  EXPECT_EQ(Find({Path("Report.PDF")}), Path("Report.PDF"));
}

TEST_F(LaunchPathTest, OnlyExistingRegularFilesQualify) {
  // With nothing beyond the program's own path there is no launch path.
  EXPECT_EQ(Find({}), std::nullopt);
  EXPECT_EQ(Find({Path("folder.pdf")}), std::nullopt);
  EXPECT_EQ(Find({Path("dangling.pdf")}), std::nullopt);
  // Bare endings and an empty string are refused like a missing file.
  EXPECT_EQ(Find({Path("missing.pdf"), "pdf", ".pdf", ""}), std::nullopt);
  // An existing file with another ending is not opened.
  EXPECT_EQ(Find({Path("notes.txt")}), std::nullopt);
  // A link is followed to the file it names.
  EXPECT_EQ(Find({Path("link.pdf")}), Path("link.pdf"));
}

TEST_F(LaunchPathTest, ListsEveryPdfInOrderAndSaysWhyTheOthersCannotOpen) {
  // The list mixes every kind of argument. The expected result shows the flag and the .txt file
  // dropped without a reason, each unopenable .pdf argument given a reason in argument order, and
  // the dangling link reported as not found, the same as a missing file.
  std::vector<std::string> args = {"pellam-pdf",        Path("b.pdf"),        "--verbose",
                                   Path("missing.pdf"), Path("notes.txt"),    Path("folder.pdf"),
                                   Path("a.pdf"),       Path("dangling.pdf"), Path("Report.PDF")};
  LaunchFiles expected{
      .paths = {Path("b.pdf"), Path("a.pdf"), Path("Report.PDF")},
      .problems = {{Path("missing.pdf"), "file not found"},
                   {Path("folder.pdf"), "it is a folder"},
                   {Path("dangling.pdf"), "file not found"}},
  };
  EXPECT_EQ(FindLaunchFiles(args), expected);
}

TEST_F(LaunchPathTest, AFileThatCannotBeReadIsAProblem) {
  if (::geteuid() == 0)
    GTEST_SKIP() << "the superuser reads every file";
  // Clearing every permission bit leaves b.pdf present but unreadable; it moves from paths to
  // problems while a.pdf stays.
  fs::permissions(dir_ / "b.pdf", fs::perms::none);
  LaunchFiles expected{.paths = {Path("a.pdf")},
                       .problems = {{Path("b.pdf"), "permission denied"}}};
  EXPECT_EQ(FindLaunchFiles({"pellam-pdf", Path("b.pdf"), Path("a.pdf")}), expected);
}

TEST(LaunchPathHolderTest, HandsTheFirstPathAndTheOthersOutOnce) {
  // Take hands out the first path once; TakeOthers hands out the remaining paths and every problem
  // once, and after that an empty LaunchFiles.
  LaunchPath launch_path(LaunchFiles{.paths = {"a.pdf", "b.pdf", "c.pdf"},
                                     .problems = {{"gone.pdf", "file not found"}}});
  EXPECT_EQ(launch_path.Take(), "a.pdf");
  EXPECT_EQ(launch_path.Take(), std::nullopt);
  LaunchFiles others{.paths = {"b.pdf", "c.pdf"}, .problems = {{"gone.pdf", "file not found"}}};
  EXPECT_EQ(launch_path.TakeOthers(), others);
  EXPECT_EQ(launch_path.TakeOthers(), LaunchFiles{});
}

TEST(LaunchPathHolderTest, HandsThePathOutOnce) {
  // Built from a single path, the holder behaves like a list of one.
  LaunchPath launch_path("doc.pdf");
  EXPECT_EQ(launch_path.Take(), "doc.pdf");
  EXPECT_EQ(launch_path.Take(), std::nullopt);
}

TEST(LaunchPathAddTest, HandedOverFilesWaitBehindTheOnesNotYetTaken) {
  LaunchPath launch(LaunchFiles{.paths = {"/a.pdf", "/b.pdf"}});
  // /a.pdf and /b.pdf are still waiting, so the added files queue behind them and their problems
  // join the others; page 3 does not appear in the others handed out below, because the launch
  // path did not come from this hand-over.
  launch.Add(
      {.paths = {"/c.pdf", "/d.pdf"}, .problems = {{"/e.pdf", "file not found"}}, .page = 3});
  EXPECT_EQ(launch.Take(), "/a.pdf");
  LaunchFiles others{.paths = {"/b.pdf", "/c.pdf", "/d.pdf"},
                     .problems = {{"/e.pdf", "file not found"}}};
  EXPECT_EQ(launch.TakeOthers(), others);

  // Once everything was taken, the next hand-over's first file is the launch path, at its page.
  launch.Add({.paths = {"/f.pdf", "/g.pdf"}, .page = 40});
  EXPECT_EQ(launch.Take(), "/f.pdf");
  // The rest of that hand-over carries its page, 40.
  LaunchFiles rest{.paths = {"/g.pdf"}, .page = 40};
  EXPECT_EQ(launch.TakeOthers(), rest);
  // Once the second hand-over's first path is taken, Take has nothing more to give.
  EXPECT_EQ(launch.Take(), std::nullopt);
}

}  // namespace
}  // namespace pellam
