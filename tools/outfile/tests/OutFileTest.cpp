#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>

#include "tools/outfile/OutFile.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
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

}  // namespace
