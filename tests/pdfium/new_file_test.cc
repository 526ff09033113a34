/*
 * Tests WriteNewFile. It writes a target path from a FileContent callback that feeds a
 * NewFileSink, refuses any target matching a given FileIdentity, and reports failures as "could
 * not save <path>: <reason>". Each test gets its own empty folder, which SetUp creates and
 * TearDown removes. Bytes builds content callbacks, and ExpectOnly checks after success and
 * failure alike that no temporary file was left next to the target.
 */
#include "src/pdfium/new_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace pellam {
namespace {

namespace fs = std::filesystem;

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The process id and test name keep parallel runs and separate tests out of each other's
    // folders.
    folder_ = fs::temp_directory_path() /
              ("pellam-new-file-" + std::to_string(getpid()) + "-" +
               ::testing::UnitTest::GetInstance()->current_test_info()->name());
    // Clears whatever an earlier run with the same process id and test name left behind.
    fs::remove_all(folder_);
    fs::create_directories(folder_);
  }
  void TearDown() override { fs::remove_all(folder_); }

  static std::string Read(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
  }
  static void Put(const fs::path& path, const std::string& bytes) {
    std::ofstream(path, std::ios::binary) << bytes;
  }
  static FileContent Bytes(std::string bytes) {
    // The bytes are captured by copy, so the callback outlives this call. For "%PDF-new" the
    // halves are 4 and 4 bytes; for 9 bytes the second write takes 5, since it uses size minus
    // size / 2.
    return [bytes](NewFileSink& sink) -> Result<void> {
      // In two pieces, as the engine hands its output over.
      sink.Write(bytes.data(), bytes.size() / 2);
      sink.Write(bytes.data() + bytes.size() / 2, bytes.size() - bytes.size() / 2);
      return {};
    };
  }
  // The folder holds exactly `names`: no temporary file is left behind.
  void ExpectOnly(std::initializer_list<std::string> names) {
    std::vector<std::string> found;
    for (const auto& entry : fs::directory_iterator(folder_))
      found.push_back(entry.path().filename().string());
    // directory_iterator gives no set order, so the names passed to ExpectOnly must be listed
    // sorted.
    std::sort(found.begin(), found.end());
    EXPECT_EQ(found, std::vector<std::string>(names));
  }

  fs::path folder_;
};

TEST_F(NewFileTest, WritesANewFileAndReplacesAnOldOneKeepingItsPermissions) {
  const fs::path target = folder_ / "copy.pdf";
  // An empty refused list lets any path be written.
  ASSERT_TRUE(WriteNewFile(target.string(), {}, Bytes("%PDF-new")));
  EXPECT_EQ(Read(target), "%PDF-new");

  // After the replacement the mode is still 0640, so the new file takes the old file's
  // permissions; the longer content shows the old bytes are fully replaced.
  chmod(target.c_str(), 0640);
  ASSERT_TRUE(WriteNewFile(target.string(), {}, Bytes("%PDF-newer, longer")));
  EXPECT_EQ(Read(target), "%PDF-newer, longer");
  struct stat status {};
  ASSERT_EQ(stat(target.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0640u);
  ExpectOnly({"copy.pdf"});
}

TEST_F(NewFileTest, RefusesTheOpenDocumentHoweverItsPathIsSpelled) {
  const fs::path open = folder_ / "open.pdf";
  Put(open, "original");
  fs::create_symlink(open, folder_ / "link.pdf");
  // The identity comes from the real file. The direct path, a path through ".", a symlink and a
  // path through ".." are all refused, and each error quotes the spelling that was given.
  const std::vector<FileIdentity> refused = {*IdentityOfPath(open.string())};
  for (const fs::path& spelling : {open, folder_ / "." / "open.pdf", folder_ / "link.pdf",
                                   folder_ / ".." / folder_.filename() / "open.pdf"}) {
    auto written = WriteNewFile(spelling.string(), refused, Bytes("replaced"));
    ASSERT_FALSE(written) << spelling;
    EXPECT_EQ(written.error(), "will not overwrite the open document: " + spelling.string());
  }
  EXPECT_EQ(Read(open), "original");
  ExpectOnly({"link.pdf", "open.pdf"});
}

TEST_F(NewFileTest, AFailureLeavesTheOldFileAndNoTemporaryFile) {
  const fs::path target = folder_ / "copy.pdf";
  Put(target, "old");
  // The callback writes part of its output and then fails; its message follows the save prefix,
  // and the old content survives.
  auto failed = WriteNewFile(target.string(), {}, [](NewFileSink& sink) -> Result<void> {
    sink.Write("half", 4);
    return Fail("the engine could not write the document");
  });
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "could not save " + target.string() + ": the engine could not write the document");
  EXPECT_EQ(Read(target), "old");
  ExpectOnly({"copy.pdf"});
}

TEST_F(NewFileTest, SystemFailuresGiveTheReason) {
  // A missing parent folder and a directory as target both give the system's reason text, and
  // neither leaves a temporary file in folder_.
  const std::string missing = (folder_ / "no such folder" / "copy.pdf").string();
  auto failed = WriteNewFile(missing, {}, Bytes("x"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(), "could not save " + missing + ": No such file or directory");

  fs::create_directory(folder_ / "folder.pdf");
  failed = WriteNewFile((folder_ / "folder.pdf").string(), {}, Bytes("x"));
  ASSERT_FALSE(failed);
  EXPECT_EQ(failed.error(),
            "could not save " + (folder_ / "folder.pdf").string() + ": Is a directory");
  ExpectOnly({"folder.pdf"});
}

}  // namespace
}  // namespace pellam
