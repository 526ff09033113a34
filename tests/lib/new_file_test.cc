/*
 * Checks NewFile, which writes output to a temporary file next to the target and puts it in the
 * target's place only when Keep is called. Each test runs in its own mkdtemp folder that holds an
 * open document, and Entries counts the folder's files to show that a NewFile dropped without Keep
 * leaves nothing behind. Also checked are the kept file's permissions and that every path reaching
 * the open document (the document itself, a hard link, a symbolic link or an unnormalised path) is
 * refused as a target, both at Create and at Keep.
 */
#include "src/lib/new_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace pellam {
namespace {

namespace fs = std::filesystem;

class NewFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp replaces the six Xs in place with a unique name and creates the folder, returning
    // null on failure.
    char pattern[] = "/tmp/pellam-new-file-XXXXXX";
    ASSERT_TRUE(mkdtemp(pattern));
    dir_ = pattern;
    document_ = (dir_ / "open.pdf").string();
    Write(document_, "the open document");
  }
  void TearDown() override { fs::remove_all(dir_); }

  static void Write(const std::string& path, const std::string& text) {
    // Binary mode keeps the bytes exactly as given, so Read compares what was really written.
    std::ofstream(path, std::ios::binary) << text;
  }
  static std::string Read(const std::string& path) {
    std::stringstream text;
    text << std::ifstream(path, std::ios::binary).rdbuf();
    return text.str();
  }
  size_t Entries() const {
    // Only the folder's direct entries are counted, not those of subfolders.
    return static_cast<size_t>(std::distance(fs::directory_iterator(dir_), {}));
  }

  fs::path dir_;
  std::string document_;
};

TEST_F(NewFileTest, TheFileAppearsWhenKeptAndNothingIsLeftOtherwise) {
  const std::string target = (dir_ / "out.pdf").string();
  Write(target, "an earlier print");
  {
    // This NewFile goes out of scope at the closing brace without Keep being called.
    Result<NewFile> file = NewFile::Create(target, document_);
    ASSERT_TRUE(file) << file.error();
    EXPECT_EQ(fs::path(file->temporary_path()).parent_path(), dir_);
    Write(file->temporary_path(), "half a print");
    // While the temporary file is being written, the target keeps its old content.
    EXPECT_EQ(Read(target), "an earlier print");
  }
  // Dropping the NewFile leaves the earlier print in place and removes the temporary file.
  EXPECT_EQ(Read(target), "an earlier print");
  EXPECT_EQ(Entries(), 2u);  // the document and the earlier print

  Result<NewFile> file = NewFile::Create(target, document_);
  ASSERT_TRUE(file) << file.error();
  Write(file->temporary_path(), "the print");
  // Keep puts the temporary file's content in place of the target and leaves no extra entry
  // behind.
  ASSERT_TRUE(file->Keep());
  EXPECT_EQ(Read(target), "the print");
  EXPECT_EQ(Entries(), 2u);
  // Readable as the user's new files are: the umask's mode, not a temporary file's 0600.
  const mode_t mask = umask(0);
  umask(mask);
  // With a mask of 022, for example, the expected mode is 0644.
  EXPECT_EQ(fs::status(target).permissions(), static_cast<fs::perms>(0666 & ~mask));
}

TEST_F(NewFileTest, TheOpenDocumentIsNeverTheTargetWhateverItsPath) {
  fs::create_hard_link(document_, dir_ / "hard.pdf");
  fs::create_symlink(document_, dir_ / "soft.pdf");
  for (const fs::path& target :
       {fs::path(document_), dir_ / "hard.pdf", dir_ / "soft.pdf", dir_ / "." / "open.pdf"}) {
    Result<NewFile> file = NewFile::Create(target.string(), document_);
    ASSERT_FALSE(file) << target;
    EXPECT_EQ(file.error(), "will not overwrite the open document: " + target.string());
  }
  // A target that becomes the document while it is written.
  const std::string target = (dir_ / "later.pdf").string();
  Result<NewFile> file = NewFile::Create(target, document_);
  ASSERT_TRUE(file) << file.error();
  // Create accepted later.pdf; a hard link then makes it the document's file, so Keep refuses and
  // the document keeps its text.
  fs::create_hard_link(document_, target);
  EXPECT_EQ(file->Keep().error(), "will not overwrite the open document: " + target);
  EXPECT_EQ(Read(document_), "the open document");

  const std::string nowhere = (dir_ / "missing" / "out.pdf").string();
  // A target inside a folder that does not exist already fails at Create, with the system's error
  // text after the path.
  EXPECT_EQ(NewFile::Create(nowhere, document_).error(),
            "could not write " + nowhere + ": No such file or directory");
}

}  // namespace
}  // namespace pellam
