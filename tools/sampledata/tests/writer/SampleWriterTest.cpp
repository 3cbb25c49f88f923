#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tools/sampledata/SampleData.h"
#include "tools/sampledata/SampleWriterParts.h"

namespace {

std::string Read(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// An archive's pair is replaced as one: when the data or the header cannot be written
// (here a folder stands where its temporary file would go), the old pair stays whole and
// no temporary file is left; when both can, both are new, and a file whose bytes stay is
// not written again.
TEST(SampleWriter, AnArchivePairIsReplacedAsOne) {
  char pattern[] = "/tmp/gw-sample-writer-XXXXXX";
  ASSERT_NE(nullptr, ::mkdtemp(pattern));
  const std::string folder = pattern, stem = folder + "/dvdbnd0";
  const std::string pid = std::to_string(::getpid());
  std::string error;
  ASSERT_TRUE(gwtools::WriteArchivePair(stem, "header one", "data one", &error)) << error;
  const struct {
    const char* name;
    const char* blocked;  // the file whose temporary cannot be made (null: none)
  } cases[] = {{"the header (the second write) fails", ".bhd5"}, {"the data (the first write) fails", ".bdt"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string blocker = stem + c.blocked + ".writing." + pid;
    ASSERT_TRUE(std::filesystem::create_directory(blocker));
    EXPECT_FALSE(gwtools::WriteArchivePair(stem, "header two", "data two", &error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    EXPECT_EQ(Read(stem + ".bhd5"), "header one");
    EXPECT_EQ(Read(stem + ".bdt"), "data one");
    std::filesystem::remove(blocker);
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
      EXPECT_EQ(entry.path().string().find(".writing."), std::string::npos) << entry.path();
    }
  }
  // Both new; then a new header over the same data leaves the data's file as it is.
  ASSERT_TRUE(gwtools::WriteArchivePair(stem, "header two", "data two", &error)) << error;
  EXPECT_EQ(Read(stem + ".bhd5"), "header two");
  EXPECT_EQ(Read(stem + ".bdt"), "data two");
  struct stat before;
  ASSERT_EQ(0, ::stat((stem + ".bdt").c_str(), &before));
  ASSERT_TRUE(gwtools::WriteArchivePair(stem, "header three", "data two", &error)) << error;
  struct stat after;
  ASSERT_EQ(0, ::stat((stem + ".bdt").c_str(), &after));
  EXPECT_EQ(before.st_ino, after.st_ino);
  EXPECT_EQ(Read(stem + ".bhd5"), "header three");
  std::filesystem::remove_all(folder);
}

}  // namespace

// The player's animations go to the part binder their id names: category 0 in three by its
// number, categories 1 to 99 ten to a binder, the rest to the downloadable content's.
TEST(SampleWriter, PlayerAnimationsGoToThePartBinderOfTheirId) {
  const struct {
    int id;
    const char16_t* binder;
  } cases[] = {{0, u"c0000_a00_lo"},        {2999, u"c0000_a00_lo"},     {3000, u"c0000_a00_md"},
               {6999, u"c0000_a00_md"},     {7000, u"c0000_a00_hi"},     {9999, u"c0000_a00_hi"},
               {10000, u"c0000_a0x"},       {99999, u"c0000_a0x"},       {100000, u"c0000_a1x"},
               {233244, u"c0000_a2x"},      {480706, u"c0000_a4x"},      {999999, u"c0000_a9x"},
               {1000000, u"c0000_dlc"},     {1173244, u"c0000_dlc"},     {-1, u"c0000_dlc"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.id);
    const int k = gwtools::sampledata::PlayerPartAnibndOf(c.id);
    ASSERT_GE(k, 0);
    ASSERT_LT(k, gwtools::sampledata::kPlayerPartAnibndCount);
    EXPECT_EQ(std::u16string(c.binder), gwtools::sampledata::kPlayerPartAnibndNames[k]);
  }
  // The package and its fourteen binders are written.
  std::string main, error;
  std::vector<std::string> parts;
  ASSERT_TRUE(gwtools::sampledata::PlayerAnibnds(main, parts, &error)) << error;
  EXPECT_FALSE(main.empty());
  EXPECT_EQ(static_cast<std::size_t>(gwtools::sampledata::kPlayerPartAnibndCount), parts.size());
}
