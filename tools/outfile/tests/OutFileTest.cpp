#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/outfile/OutFile.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The names in a folder, sorted, each followed by a space.
std::string Names(const std::string& folder) {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::string all;
  for (const std::string& name : names) all += name + " ";
  return all;
}

ino_t Inode(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class OutFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    char pattern[] = "/tmp/gw-outfile-XXXXXX";
    ASSERT_NE(nullptr, ::mkdtemp(pattern));
    folder_ = pattern;
  }
  void TearDown() override { std::system(("rm -rf '" + folder_ + "'").c_str()); }
  std::string folder_;
};

// A file is written when it is missing or differs (a longer, a shorter, an equally long
// one), and left alone (the same file, untouched) when it holds the bytes already.
TEST_F(OutFileTest, WritesOnlyChangedBytes) {
  const std::string path = folder_ + "/out.bin";
  const std::string steps[] = {"first", "first", "firsT", "first and more", "fir", "fir", ""};
  const bool expectWrite[] = {true, false, true, true, true, false, true};
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const ino_t before = Inode(path);
    bool written = !expectWrite[i];
    std::string error;
    ASSERT_TRUE(gwtools::WriteFileIfChanged(path, steps[i], &error, &written)) << error;
    EXPECT_EQ(expectWrite[i], written) << i;
    EXPECT_EQ(steps[i], Read(path)) << i;
    if (!expectWrite[i]) {
      EXPECT_EQ(before, Inode(path)) << "step " << i << " replaced the file";
    }
  }
  // Bytes with zeros and beyond one read piece.
  std::string big(200000, '\0');
  big[150000] = 'x';
  bool written = false;
  ASSERT_TRUE(gwtools::WriteFileIfChanged(path, big, nullptr, &written));
  EXPECT_TRUE(written);
  big[150000] = 'y';
  ASSERT_TRUE(gwtools::WriteFileIfChanged(path, big, nullptr, &written));
  EXPECT_TRUE(written);
  EXPECT_EQ(big, Read(path));
}

// A file that cannot be written says so, names the place and leaves no temporary file.
TEST_F(OutFileTest, AFailedWriteSaysSoAndLeavesTheOldFile) {
  std::string error;
  EXPECT_FALSE(gwtools::WriteFileIfChanged(folder_ + "/missing/out.bin", std::string("x"), &error));
  EXPECT_NE(std::string::npos, error.find(folder_ + "/missing/out.bin")) << error;
  // A folder where the file should be: the replacement fails, the temporary file goes.
  const std::string taken = folder_ + "/taken";
  ASSERT_EQ(0, ::mkdir(taken.c_str(), 0755));
  ASSERT_EQ(0, ::mkdir((taken + "/inside").c_str(), 0755));
  EXPECT_FALSE(gwtools::WriteFileIfChanged(taken, std::string("x"), &error));
  EXPECT_NE(std::string::npos, error.find("cannot replace " + taken)) << error;
  EXPECT_EQ(0, std::system(("test -z \"$(ls '" + folder_ + "' | grep writing)\"").c_str()));
}

// Files replaced as one: a second file that cannot be written (a folder stands where its
// temporary would go) leaves the first as it was too, and no temporary behind.
TEST_F(OutFileTest, FilesReplacedAsOneLeaveAllWhenOneCannotBeWritten) {
  const std::string a = folder_ + "/a.bdt", b = folder_ + "/a.bhd5";
  std::string error;
  const std::string oldA = "old data", oldB = "old header", newA = "new data", newB = "new header";
  ASSERT_TRUE(gwtools::WriteFilesIfChanged({{a, &oldA}, {b, &oldB}}, &error)) << error;
  const std::string blocker = b + ".writing." + std::to_string(::getpid());
  ASSERT_EQ(0, ::mkdir(blocker.c_str(), 0755));
  EXPECT_FALSE(gwtools::WriteFilesIfChanged({{a, &newA}, {b, &newB}}, &error));
  EXPECT_EQ(Read(a), oldA);
  EXPECT_EQ(Read(b), oldB);
  EXPECT_NE(0, ::access((a + ".writing." + std::to_string(::getpid())).c_str(), F_OK));
  ASSERT_EQ(0, ::rmdir(blocker.c_str()));
  ASSERT_TRUE(gwtools::WriteFilesIfChanged({{a, &newA}, {b, &newB}}, &error)) << error;
  EXPECT_EQ(Read(a), newA);
  EXPECT_EQ(Read(b), newB);
}

// Files replaced as one, where the header cannot take its place after the data did (a
// folder stands at the header's path): the call fails, and the data is the old data again
// (or no data file, where there was none before), with no temporary or kept copy behind.
// Once the folder is gone the pair becomes the new pair.
TEST_F(OutFileTest, APairWhoseHeaderCannotTakeItsPlaceStaysTheOldPair) {
  const struct {
    const char* name;
    bool oldData;
  } cases[] = {{"old data there", true}, {"no data before", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string a = folder_ + "/pair.bdt", b = folder_ + "/pair.bhd5";
    const std::string oldA = "old", newA = "new!", newB = "header";
    std::string error;
    if (c.oldData) {
      ASSERT_TRUE(gwtools::WriteFileIfChanged(a, oldA, &error)) << error;
    }
    ASSERT_EQ(0, ::mkdir(b.c_str(), 0755));
    ASSERT_EQ(0, ::mkdir((b + "/inside").c_str(), 0755));
    EXPECT_FALSE(gwtools::WriteFilesIfChanged({{a, &newA}, {b, &newB}}, &error));
    EXPECT_NE(std::string::npos, error.find("cannot replace " + b)) << error;
    if (c.oldData) {
      EXPECT_EQ(Read(a), oldA);
    } else {
      EXPECT_NE(0, ::access(a.c_str(), F_OK)) << "a data file without its header was left";
    }
    EXPECT_EQ(Names(folder_), c.oldData ? "pair.bdt pair.bhd5 " : "pair.bhd5 ") << "something was left beside the pair";
    ASSERT_EQ(0, std::system(("rm -rf '" + b + "'").c_str()));
    ASSERT_TRUE(gwtools::WriteFilesIfChanged({{a, &newA}, {b, &newB}}, &error)) << error;
    EXPECT_EQ(Read(a), newA);
    EXPECT_EQ(Read(b), newB);
    EXPECT_EQ(Names(folder_), "pair.bdt pair.bhd5 ");
    ASSERT_EQ(0, std::system(("rm -f '" + a + "' '" + b + "'").c_str()));
  }
}

}  // namespace
