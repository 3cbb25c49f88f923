#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>
#include <vector>

#include "ClassLibrary/Core/IO/Binder/TLBinder4Archive.h"
#include "ClassLibrary/Core/IO/Binder/TLBinderIO.h"
#include "ClassLibrary/Core/IO/Binder/tests/BinderTestSupport.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

namespace binder4archive {

using namespace TLIO;
using bindertest::Image;
using bindertest::WrongAnswersFromFourThreads;

std::vector<gwtools::Bnd4Entry> Sample() {
  return {{u"a\\b.txt", "hello", 10, 0},
          {u"a\\d\\long.bin", std::string(300, 'L'), 20, 0},
          {u"c\\x.dat", "xyz", 30, gwtools::kBnd4EntryInline}};
}

Image Bnd4(const std::vector<gwtools::Bnd4Entry>& entries, gwtools::Bnd4Options options = {}) {
  std::string file, data, error;
  EXPECT_TRUE(gwtools::WriteBnd4(entries, options, file, data, &error)) << error;
  return bindertest::ToImage(file);
}

// Turns the first letter of entry 0's stored name ("a\b.txt" of the sample) into 'q',
// behind the archive's back.
void SpoilFirstName(Image& image, const TLBinder4Archive& archive) {
  TLBinder4Entry entry;
  ASSERT_EQ(0, archive.GetEntry(0, &entry));
  image[bindertest::GetU32(image, 0x40 + entry.GetFieldOffset(4))] = 'q';
}

// The header block alone: its size is stored at 0x28.
tl_uint64 BlockSize(const Image& image) { return bindertest::GetU32(image, 0x28); }

TEST(Binder4Archive, AttachChecksMagicStatusBytesAndNull) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive;
  EXPECT_EQ(-2, archive.Attach(nullptr, 0, false, TLGetDefaultHeap()));
  EXPECT_EQ(0u, archive.GetCacheBits());
  EXPECT_FALSE(archive.IsAttached());
  EXPECT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
  EXPECT_TRUE(archive.Exists(u"a\\b.txt"));
  EXPECT_NE(0u, archive.GetCacheBits());
  // Attaching again clears the cache bits.
  EXPECT_EQ(-2, archive.Attach(nullptr, 0, false, nullptr));
  EXPECT_EQ(0u, archive.GetCacheBits());

  Image bhf = image;
  std::memcpy(bhf.data(), "BHF4", 4);
  EXPECT_EQ(0, TLBinder4Archive().Attach(bhf.data(), bhf.size(), false, nullptr));
  Image wrong = image;
  std::memcpy(wrong.data(), "BND3", 4);
  EXPECT_EQ(-2, TLBinder4Archive().Attach(wrong.data(), wrong.size(), false, nullptr));
  for (int at : {4, 5}) {
    Image status = image;
    status[at] = 0xFF;
    TLBinder4Archive refused;
    EXPECT_EQ(-14, refused.Attach(status.data(), status.size(), false, nullptr));
    EXPECT_FALSE(TLBinder4Archive(status.data(), status.size(), false).IsAttached());
    TLBinder4Archive allowed;
    EXPECT_EQ(0, allowed.Attach(status.data(), status.size(), true, nullptr));
    EXPECT_EQ(at == 4, allowed.IsStatusByteASet());
    EXPECT_EQ(at == 5, allowed.IsStatusByteBSet());
  }
}

// A block whose parts lie outside the size it is given is refused.
TEST(Binder4Archive, AttachRefusesPartsOutsideTheBlock) {
  const Image good = Bnd4(Sample());
  const tl_uint64 block = BlockSize(good);
  ASSERT_EQ(0, TLBinder4Archive().Attach(good.data(), block, false, nullptr));
  struct Case {
    const char* what;
    std::size_t at;
    std::uint32_t value;
  };
  const tl_uint32 stride = bindertest::GetU32(good, 0x20);
  const std::size_t record2 = 0x40 + 2 * stride;
  const Case cases[] = {
      {"entry count beyond the block", 0x0C, 1000},
      {"stride smaller than the record's fields", 0x20, 0x10},
      {"name offset outside", 0x40 + 0x18 + 8 + 4, static_cast<std::uint32_t>(block + 10)},
      {"name at an odd address", 0x40 + 0x18 + 8 + 4, 0x41},
      {"inline entry beyond the block", record2 + 0x18, static_cast<std::uint32_t>(block - 2)},
      {"inline entry too long", record2 + 8, static_cast<std::uint32_t>(block)},
  };
  for (const Case& c : cases) {
    Image bad = good;
    bindertest::PutU32(bad, c.at, c.value);
    TLBinder4Archive archive;
    EXPECT_EQ(-2, archive.Attach(bad.data(), block, false, nullptr)) << c.what;
    EXPECT_FALSE(archive.IsAttached()) << c.what;
  }
  EXPECT_EQ(-2, TLBinder4Archive().Attach(good.data(), 0x3F, false, nullptr));
  // A name whose terminator lies beyond the block given.
  Image cut = Bnd4({{u"abc", "1", 0, 0}});
  const std::uint32_t nameAt = bindertest::GetU32(cut, 0x40 + 0x18 + 8 + 4);
  EXPECT_EQ(-2, TLBinder4Archive().Attach(cut.data(), nameAt + 4, false, nullptr));
}

TEST(Binder4Archive, GetEntryChecksAttachmentFirstThenTheIndex) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive(image.data(), image.size(), false);
  TLBinder4Entry entry;
  EXPECT_EQ(-3, archive.GetEntry(3, &entry));
  EXPECT_EQ(-2, archive.GetEntry(0, nullptr));
  EXPECT_EQ(0, archive.GetEntry(2, &entry));
  EXPECT_TRUE(entry.IsInline());
  EXPECT_EQ("xyz", std::string(reinterpret_cast<const char*>(entry.GetInlineData()), 3));
  TLBinder4Archive none;
  EXPECT_EQ(-4, none.GetEntry(99, nullptr));
}

TEST(Binder4Archive, FindsIdsByHalvingThenScanning) {
  std::vector<gwtools::Bnd4Entry> entries;
  for (std::uint32_t i = 0; i < 60; ++i) entries.push_back({u"f" + std::u16string(1, u'0' + i % 10), "x", 5 + 3 * i, 0});
  Image image = Bnd4(entries);
  TLBinder4Archive archive(image.data(), image.size(), false);
  TLBinder4Entry entry;
  for (std::uint32_t i = 0; i < 60; ++i) {
    ASSERT_EQ(0, archive.FindEntryById(5 + 3 * i, &entry)) << i;
    EXPECT_EQ(i, entry.GetIndex());
  }
  EXPECT_EQ(-3, archive.FindEntryById(4, &entry));
  EXPECT_EQ(-3, archive.FindEntryById(5 + 3 * 59 + 1, &entry));
  EXPECT_EQ(-12, archive.FindEntryById(6, &entry));
  EXPECT_EQ(-12, archive.FindEntryById(100, &entry));
  gwtools::Bnd4Options noIds;
  noIds.formatFlags = gwtools::kBnd4Names | gwtools::kBnd4LongOffsets;
  Image plain = Bnd4({{u"a", "1", 0, 0}}, noIds);
  EXPECT_EQ(-5, TLBinder4Archive(plain.data(), plain.size(), false).FindEntryById(0, &entry));
}

TEST(Binder4Archive, HonoursARecordStrideLargerThanItsFields) {
  gwtools::Bnd4Options options;
  options.formatFlags = gwtools::kBnd4LongOffsets | gwtools::kBnd4Ids | gwtools::kBnd4Names;
  ASSERT_EQ(0x20u, gwtools::Bnd4LayoutSize(options.formatFlags));
  options.stride = 0x24;
  Image image = Bnd4(Sample(), options);
  TLBinder4Archive archive(image.data(), image.size(), false);
  ASSERT_TRUE(archive.IsAttached());
  EXPECT_EQ(0x24u, archive.GetEntryRecordSize());
  TLBinder4Entry entry;
  ASSERT_EQ(0, archive.FindEntryByName(u"c\\x.dat", &entry));
  EXPECT_EQ(2u, entry.GetIndex());
  EXPECT_EQ(30u, entry.GetId());
  EXPECT_EQ(0x24u * 2 + 0x40, static_cast<tl_uint64>(TLBinder4Entry::GetRecordAddress(image.data(), 2) - image.data()));
  ASSERT_EQ(0, archive.FindEntryById(20, &entry));
  EXPECT_EQ(300u, entry.GetStoredSize());
  EXPECT_EQ("L", std::string(reinterpret_cast<const char*>(image.data() + entry.GetDataOffset()), 1));
}

TEST(Binder4Archive, ScanFindsSlashedNamesInEitherEncodingAndKeepsItsHint) {
  for (bool wide : {true, false}) {
    gwtools::Bnd4Options options;
    options.utf16Names = wide;
    std::vector<gwtools::Bnd4Entry> entries;
    for (int i = 0; i < 10; ++i) entries.push_back({u"dir\\n" + std::u16string(1, u'0' + i), "x", std::uint32_t(i), 0});
    Image image = Bnd4(entries, options);
    TLBinder4Archive archive(image.data(), image.size(), false);
    TLBinder4Entry entry;
    ASSERT_EQ(0, archive.FindEntryByName(u"DIR/N7", &entry)) << wide;
    EXPECT_EQ(7u, entry.GetIndex());
    EXPECT_EQ(7u, archive.GetScanHint());
    ASSERT_EQ(0, archive.FindEntryByName("dir/n3", &entry)) << wide;
    EXPECT_EQ(3u, entry.GetIndex());
    EXPECT_EQ(3u, archive.GetScanHint());
    EXPECT_EQ(-12, archive.FindEntryByName(u"dir/n", &entry));
    EXPECT_EQ(-2, archive.FindEntryByName(static_cast<const char*>(nullptr), &entry));
  }
  gwtools::Bnd4Options nameless;
  nameless.formatFlags = gwtools::kBnd4Ids;
  Image image = Bnd4({{u"", "1", 1, 0}}, nameless);
  TLBinder4Entry entry;
  EXPECT_EQ(-12, TLBinder4Archive(image.data(), image.size(), false).FindEntryByName(u"a", &entry));
}

// The cache answers a repeated text; changing the block's name bytes afterwards shows
// which answers came from it.
TEST(Binder4Archive, ExistsAndDirectoryPathAnswerARepeatedTextFromTheCache) {
  for (bool wide : {true, false}) {
    gwtools::Bnd4Options options;
    options.utf16Names = wide;
    Image image = Bnd4(Sample(), options);
    TLBinder4Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
    EXPECT_TRUE(archive.Exists(u"a\\b.txt"));
    EXPECT_TRUE(archive.Exists("a\\b.txt"));
    EXPECT_FALSE(archive.IsDirectoryPath(u"a"));
    EXPECT_TRUE(archive.IsDirectoryPath(u"a\\"));
    // Spoil every name: "a\b.txt" becomes "q\b.txt".
    SpoilFirstName(image, archive);
    EXPECT_TRUE(archive.Exists(u"a\\b.txt"));
    EXPECT_TRUE(archive.Exists("a\\b.txt"));
    EXPECT_FALSE(archive.Exists(u"A\\b.txt"));
    EXPECT_TRUE(archive.Exists(u"q\\B.TXT"));
    EXPECT_TRUE(archive.IsDirectoryPath(u"a\\"));
  }
}

// Only the remembered text itself answers from the cache: a text that begins like it but
// is shorter or longer, or differs in its last character, is asked of the names anew,
// which are spoiled after the answer was remembered; so is the remembered text once
// another one has taken its slot.
TEST(Binder4Archive, OnlyTheWholeRememberedTextAnswersFromTheCache) {
  const struct {
    const tl_wchar* path;
    bool exists;
  } cases[] = {{u"a\\b.tx", false},   {u"a\\b.txt2", false}, {u"a\\b.txs", false},
               {u"a\\b.txt\\", false}, {u"q\\b.txt", true},  {u"a\\b.txt", false}};
  for (bool wide : {true, false}) {
    SCOPED_TRACE(wide ? "UTF-16" : "narrow");
    gwtools::Bnd4Options options;
    options.utf16Names = wide;
    Image image = Bnd4(Sample(), options);
    TLBinder4Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
    ASSERT_TRUE(archive.Exists(u"a\\b.txt"));
    ASSERT_TRUE(archive.IsDirectoryPath(u"a\\"));
    // Spoil every name: "a\b.txt" becomes "q\b.txt".
    SpoilFirstName(image, archive);
    EXPECT_TRUE(archive.Exists(u"a\\b.txt"));
    for (const auto& c : cases) {
      const std::u16string path(c.path);
      EXPECT_EQ(c.exists, archive.Exists(c.path)) << std::string(path.begin(), path.end());
    }
    bool directory = true;
    EXPECT_FALSE(archive.ExistsAsDirectory(u"a\\b.tx", &directory));
    EXPECT_FALSE(directory);
    EXPECT_TRUE(archive.IsDirectoryPath(u"a\\"));
    EXPECT_FALSE(archive.IsDirectoryPath(u"a"));
    EXPECT_TRUE(archive.IsDirectoryPath(u"a\\\\"));
  }
}

// Exists remembers the directory answer it rests on, as asking IsDirectoryPath first
// would; ExistsAsDirectory answers both from the cache when it remembers both.
TEST(Binder4Archive, ExistsKeepsItsDirectoryAnswerAndBothComeBackTogether) {
  const struct {
    const tl_wchar* path;
    bool exists;
    bool directory;
  } cases[] = {{u"a\\b.txt", true, false}, {u"a\\", true, true}, {u"z.txt", false, false}, {u"z\\", false, true}};
  for (bool wide : {true, false}) {
    gwtools::Bnd4Options options;
    options.utf16Names = wide;
    Image image = Bnd4(Sample(), options);
    TLBinder4Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(wide ? "UTF-16 " : "narrow ") + (c.exists ? "present" : "absent"));
      EXPECT_EQ(c.exists, archive.Exists(c.path));
      if (wide) {
        const tl_uint32 bits = archive.GetCacheBits();
        EXPECT_EQ(TLBinder4Archive::kExistsWideValid | TLBinder4Archive::kDirectoryWideValid,
                  bits & (TLBinder4Archive::kExistsWideValid | TLBinder4Archive::kDirectoryWideValid));
        EXPECT_EQ(c.directory, (bits & TLBinder4Archive::kDirectoryWideAnswer) != 0);
      }
      // A directory path counts as present here, as an operator's set-up counts it.
      bool directory = !c.directory;
      EXPECT_EQ(c.exists || c.directory, archive.ExistsAsDirectory(c.path, &directory));
      EXPECT_EQ(c.directory, directory);
      EXPECT_EQ(c.directory, archive.IsDirectoryPath(c.path));
    }
    // Spoil every name: the remembered answers still come back for the last path.
    ASSERT_TRUE(archive.Exists(u"a\\b.txt"));
    SpoilFirstName(image, archive);
    bool directory = true;
    EXPECT_TRUE(archive.ExistsAsDirectory(u"a\\b.txt", &directory));
    EXPECT_FALSE(directory);
  }
}

// The wide Exists remembers its path once for both slots: a directory question asked of
// another path in between takes the directory slot with its own text, and the answers
// that come back together (ExistsAsDirectory) are those of the path asked, never of the
// text another question left.
TEST(Binder4Archive, TheDirectorySlotKeepsItsOwnTextOnceAnotherQuestionTakesIt) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive;
  ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
  const tl_uint32 valid = TLBinder4Archive::kDirectoryWideValid;
  const tl_uint32 directoryBits = valid | TLBinder4Archive::kDirectoryWideAnswer;
  const struct {
    const tl_wchar* exists;     // asked of Exists first (null: not asked)
    const tl_wchar* directory;  // then of IsDirectoryPath (null: not asked)
    const tl_wchar* both;       // then of ExistsAsDirectory
    bool present;
    bool isDirectory;
    tl_uint32 bitsAfter;  // the directory bits after all three
  } cases[] = {
      {u"a\\b.txt", u"z\\", u"a\\b.txt", true, false, valid},
      {u"a\\b.txt", u"z\\", u"z\\", true, true, directoryBits},
      {u"z\\", nullptr, u"a\\b.txt", true, false, valid},
      {u"z\\", u"a\\b.txt", u"z\\", true, true, directoryBits},
      {u"a\\", u"c\\x.dat", u"a\\", true, true, directoryBits},
      {u"c\\x.dat", nullptr, u"c\\x.dat", true, false, valid},
      {u"q.txt", u"a\\", u"q.txt", false, false, valid},
  };
  for (const auto& c : cases) {
    const std::u16string both(c.both);
    SCOPED_TRACE(std::string(both.begin(), both.end()));
    if (c.exists) archive.Exists(c.exists);
    if (c.directory) archive.IsDirectoryPath(c.directory);
    bool directory = !c.isDirectory;
    EXPECT_EQ(c.present, archive.ExistsAsDirectory(c.both, &directory));
    EXPECT_EQ(c.isDirectory, directory);
    EXPECT_EQ(c.isDirectory, archive.IsDirectoryPath(c.both));
    EXPECT_EQ(c.bitsAfter, archive.GetCacheBits() & directoryBits);
  }
}

// A path of a given length is answered as the same path measured to its terminator,
// with the same entry told, from the names and from the cache alike.
TEST(Binder4Archive, ExistsOfAGivenLengthAnswersAsTheMeasuredPath) {
  const tl_wchar* paths[] = {u"a\\b.txt",       u"A/B.TXT",  u"\\a\\b.txt", u"a\\",      u"",
                             u"a\\d\\long.bin", u"c\\x.dat", u"c\\x.dat2",  u"q\\b.txt", u"z\\"};
  Image image = Bnd4(Sample());
  TLBinder4Archive measured;
  TLBinder4Archive given;
  ASSERT_EQ(0, measured.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
  ASSERT_EQ(0, given.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
  for (int round = 0; round < 2; ++round) {
    for (const tl_wchar* path : paths) {
      const std::u16string text(path);
      SCOPED_TRACE(std::string(text.begin(), text.end()) + (round ? ", again" : ""));
      tl_uint32 foundMeasured = 12345;
      tl_uint32 foundGiven = 54321;
      EXPECT_EQ(measured.Exists(path, &foundMeasured), given.Exists(path, text.size(), &foundGiven));
      EXPECT_EQ(foundMeasured, foundGiven);
      EXPECT_EQ(measured.GetCacheBits(), given.GetCacheBits());
      EXPECT_EQ(measured.GetScanHint(), given.GetScanHint());
    }
  }
}

// The devices' turn of a path's separators: every '/' becomes '\\' and nothing else
// changes, at every length and place (eight characters at a time and the rest), and a
// terminator before the end is told wherever it lies.
TEST(BinderIO, TurnsSlashesToBackslashesAndTellsATerminatorBeforeTheEnd) {
  for (tl_size size = 0; size <= 26; ++size) {
    for (tl_size at = 0; at <= size; ++at) {
      for (const tl_wchar mark : {u'/', u'\\', u'\0', u'x'}) {
        std::u16string text;
        for (tl_size i = 0; i < size; ++i) text.push_back(i % 3 == 0 ? u'/' : static_cast<char16_t>(u'a' + i));
        if (at < size) text[at] = mark;
        std::u16string expected = text;
        for (char16_t& c : expected) c = c == u'/' ? u'\\' : c;
        const bool early = text.find(u'\0') != std::u16string::npos;
        std::u16string turned = text + u"!";
        EXPECT_EQ(early, TurnSlashesToBackslashes(turned.data(), size)) << size << " " << at;
        EXPECT_EQ(expected + u"!", turned) << size << " " << at;
      }
    }
  }
}

// Exists scans the stored wide names from the scan hint round to where it began, its
// first places while it holds the cache's lock and the rest without: wherever the hint
// stands, it finds the first name from there that is the path (ASCII case ignored, the
// path's '/' read as '\\'), tells that entry when the path had no separator of its own to
// drop, and leaves the hint there. The names end the block, and the block its buffer, so
// that a comparison reading past the block shows.
TEST(Binder4Archive, ExistsFindsTheFirstNameFromTheHintWhereverItLies) {
  const std::u16string names[] = {u"dir\\n0.bin", u"dup\\name.bin", u"dir\\n2.bin", u"dir\\n3.bin",
                                  u"s/t.bin",      u"dir\\n5.bin",   u"dir\\n6.bin", u"DUP\\NAME.BIN",
                                  u"dir\\n8.bin", u"dir\\averyveryverylongname.bin"};
  const tl_uint32 none = TLBinder4Archive::kNoEntry;
  const struct {
    const char16_t* path;
    tl_uint32 hint;
    bool exists;
    tl_uint32 found;
    tl_uint32 hintAfter;
  } cases[] = {
      {u"dir\\n3.bin", 3, true, 3, 3},     {u"dir\\n3.bin", 2, true, 3, 3},
      {u"dir\\n2.bin", 3, true, 2, 2},     {u"dir\\n8.bin", 3, true, 8, 8},
      {u"DIR/N6.BIN", 9, true, 6, 6},       {u"dup\\name.bin", 0, true, 1, 1},
      {u"dup\\name.bin", 3, true, 7, 7},   {u"dup\\name.bin", 4, true, 7, 7},
      {u"Dup\\Name.bin", 8, true, 1, 1},   {u"\\dir\\n5.bin", 0, true, none, 5},
      {u"/dir/n5.bin", 6, true, none, 5},   {u"s/t.bin", 0, false, none, 0},
      {u"dir\\n5.bi", 4, false, none, 4},  {u"dir\\n5.binx", 4, false, none, 4},
      {u"dir\\averyveryverylongname.bin", 0, true, 9, 9},
      {u"dir\\averyveryverylongname.bin.and.more", 9, false, none, 9},
  };
  std::vector<gwtools::Bnd4Entry> entries;
  for (const std::u16string& name : names) entries.push_back({name, "x", static_cast<std::uint32_t>(entries.size()), 0});
  gwtools::Bnd4Options options;
  options.headerOnly = true;
  options.align = 1;
  const Image image = Bnd4(entries, options);
  TLBinder4Entry last;
  ASSERT_EQ(0, TLBinder4Archive(image.data(), image.size(), false).GetEntry(9, &last));
  ASSERT_EQ(image.data() + image.size(),
            reinterpret_cast<const std::uint8_t*>(last.GetNameW() + names[9].size() + 1));
  for (const bool cached : {true, false}) {
    for (const auto& c : cases) {
      const std::u16string path(c.path);
      SCOPED_TRACE(std::string(path.begin(), path.end()) + " from " + std::to_string(c.hint) +
                   (cached ? ", cached" : ""));
      TLBinder4Archive archive;
      ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, cached ? TLGetDefaultHeap() : nullptr));
      TLBinder4Entry entry;
      ASSERT_TRUE(archive.TakeFoundEntry(c.hint, &entry));
      tl_uint32 found = 12345;
      EXPECT_EQ(c.exists, archive.Exists(c.path, &found));
      EXPECT_EQ(c.found, found);
      EXPECT_EQ(c.hintAfter, archive.GetScanHint());
      // Asked again, the answer comes from the cache, which tells no entry; without one
      // the scan from the hint it left finds the same entry.
      EXPECT_EQ(c.exists, archive.Exists(c.path, &found));
      EXPECT_EQ(cached ? none : c.found, found);
    }
  }
}

// Lookups from several threads share one archive, its hint and its cache: each finds its
// own entry and tells it (or, answered from a slot another thread left, tells none), and
// a missing path stays missing, wherever the others left the hint.
TEST(Binder4Archive, WideLookupsFromSeveralThreadsTellTheirEntries) {
  auto pathOf = [](std::uint32_t i, const char16_t* tail) {
    return u"d" + std::u16string(1, static_cast<char16_t>(u'a' + i % 8)) + u"\\f" +
           std::u16string(1, static_cast<char16_t>(u'0' + i / 8)) + tail;
  };
  std::vector<gwtools::Bnd4Entry> entries;
  for (std::uint32_t i = 0; i < 64; ++i) entries.push_back({pathOf(i, u".bin"), "x", i, 0});
  const Image image = Bnd4(entries);
  TLBinder4Archive archive;
  ASSERT_EQ(0, archive.Attach(image.data(), image.size(), false, TLGetDefaultHeap()));
  EXPECT_EQ(0, WrongAnswersFromFourThreads(300, [&](int t, int round) {
    int wrong = 0;
    const std::uint32_t i = static_cast<std::uint32_t>((round * (t + 1) + t * 13) % 64);
    tl_uint32 found = 0;
    if (!archive.Exists(pathOf(i, u".bin").c_str(), &found)) ++wrong;
    if (found != i && found != TLBinder4Archive::kNoEntry) ++wrong;
    if (archive.Exists(pathOf(i, u".bix").c_str(), &found) || found != TLBinder4Archive::kNoEntry) ++wrong;
    TLBinder4Entry entry;
    if (!archive.TakeFoundEntry(i, &entry) || entry.GetId() != i) ++wrong;
    return wrong;
  }));
}

TEST(Binder4Archive, DirectoryAndFileExistenceWithoutAPathTree) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive(image.data(), image.size(), false);
  EXPECT_TRUE(archive.DirectoryExists(u""));
  EXPECT_TRUE(archive.FileExists(u""));
  EXPECT_TRUE(archive.DirectoryExists(u"a\\d"));
  EXPECT_FALSE(archive.DirectoryExists(u"z"));
  EXPECT_TRUE(archive.FileExists(u"/A/B.txt"));
  EXPECT_FALSE(archive.FileExists(u"a\\b.tx"));
  EXPECT_TRUE(archive.IsDirectoryPath(u"a\\"));
  EXPECT_FALSE(archive.IsDirectoryPath(u"a"));
  EXPECT_TRUE(archive.Exists(u"a\\"));
  EXPECT_FALSE(archive.Exists(u"z\\"));
  EXPECT_EQ(TLBinder4Archive::kNoPathTree, archive.FindDirectoryHandle(u"a"));
}

// Names are compared where they are stored; the looked-up path reads '/' as '\\' (and
// loses one leading separator for the existence checks), the stored name does not.
TEST(Binder4Archive, LookupsWithoutAPathTreeMatchWholeNamesInEitherEncoding) {
  struct Case {
    const char16_t* path;
    bool file;       // FileExists
    bool directory;  // IsDirectoryPath
    tl_int32 found;  // FindEntryByName
  };
  const Case cases[] = {
      {u"a\\b.txt", true, false, 0},      {u"A/B.TXT", true, false, 0},     {u"\\a/b.txt", true, false, -12},
      {u"//a/b.txt", false, false, -12},  {u"a\\b.txtx", false, false, -12}, {u"a\\b.tx", false, false, -12},
      {u"s/t.bin", false, false, -12},    {u"s\\t.bin", false, false, -12}, {u"a/", false, true, -12},
      {u"/", false, true, -12},           {u"a", false, false, -12},
  };
  for (bool wide : {true, false}) {
    gwtools::Bnd4Options options;
    options.utf16Names = wide;
    std::vector<gwtools::Bnd4Entry> entries = Sample();
    entries.push_back({u"s/t.bin", "slash", 40, 0});
    Image image = Bnd4(entries, options);
    TLBinder4Archive archive(image.data(), image.size(), false);
    for (const Case& c : cases) {
      const std::u16string path(c.path);
      TLBinder4Entry entry;
      EXPECT_EQ(c.file, archive.FileExists(c.path)) << wide << " " << std::string(path.begin(), path.end());
      EXPECT_EQ(c.directory, archive.IsDirectoryPath(c.path)) << wide << " " << std::string(path.begin(), path.end());
      EXPECT_EQ(c.found, archive.FindEntryByName(c.path, &entry)) << wide << " " << std::string(path.begin(), path.end());
    }
  }
}

TEST(Binder4Archive, PathTreeServesLookupsAndListings) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive(image.data(), image.size(), false);
  ASSERT_TRUE(archive.BuildPathTree(nullptr));
  TLBinder4Entry entry;
  ASSERT_EQ(0, archive.FindEntryByName(u"a\\d\\long.bin", &entry));
  EXPECT_EQ(1u, entry.GetIndex());
  EXPECT_EQ(-12, archive.FindEntryByName(u"a\\d", &entry));
  EXPECT_TRUE(archive.IsDirectoryPath(u"a\\d"));
  EXPECT_TRUE(archive.Exists(u"c"));
  EXPECT_FALSE(archive.Exists(u"c\\y.dat"));
  EXPECT_EQ(0u, archive.FindDirectoryHandle(u"nowhere"));
  tl_uint32 handle = archive.FindDirectoryHandle(u"a");
  ASSERT_NE(0u, handle);
  TLWString name = TLMakeWString(TLGetDefaultHeap());
  std::vector<std::u16string> names;
  while (archive.GetNextName(&handle, name)) names.emplace_back(name.c_str());
  EXPECT_EQ((std::vector<std::u16string>{u"b.txt", u"d\\"}), names);
  EXPECT_TRUE(name.empty());
}

TEST(Binder4Archive, CompletesNamesByTheGreatestMatch) {
  Image image = Bnd4(Sample());
  TLBinder4Archive archive(image.data(), image.size(), false);
  TLWString out = TLMakeWString(TLGetDefaultHeap());
  struct Case {
    const char16_t* text;
    bool inDirectory;
    bool found;
    const char16_t* expected;
  };
  const Case cases[] = {
      {u"A", false, true, u"a\\d\\"},     {u"c\\x", false, true, u"c\\x.dat"}, {u"q", false, false, u""},
      {u"a\\d\\l", true, true, u"a\\d\\long.bin"}, {u"c\\x.dat", false, true, u"c\\x.dat"},
      {u"a", true, false, u""},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.found, c.inDirectory ? archive.CompleteNameInDirectory(c.text, out) : archive.CompleteName(c.text, out))
        << std::string(c.text, c.text + std::char_traits<char16_t>::length(c.text));
    EXPECT_EQ(std::u16string(c.expected), std::u16string(out.c_str()));
  }
}

TEST(Binder4Archive, LogicalSizesFollowTheEntryFlags) {
  const std::string payload(0x100, 'p');
  Image image = Bnd4({{u"d", payload, 1, gwtools::kBnd4EntryDigest},
                      {u"z", payload, 2, gwtools::kBnd4EntryCompressed},
                      {u"p", payload, 3, 0}});
  TLBinder4Archive archive(image.data(), image.size(), false);
  TLBinder4Entry entry;
  ASSERT_EQ(0, archive.GetEntry(0, &entry));
  EXPECT_EQ(0x110u, entry.GetStoredSize());
  EXPECT_EQ(0x100u, entry.GetLogicalSize());
  entry.Next();
  EXPECT_TRUE(entry.IsCompressed());
  EXPECT_EQ(0x100u, entry.GetUnpackedSize());
  EXPECT_EQ(0x100u, entry.GetLogicalSize());
  EXPECT_LT(entry.GetStoredSize(), 0x100u);
  TLBinder4Entry last = entry + 1;
  EXPECT_TRUE(entry < last);
  EXPECT_EQ(0u, last.GetUnpackedSize());
  EXPECT_EQ(0x100u, last.GetLogicalSize());
  const Image second = image;
  TLBinder4Entry other(second.data(), 2);
  EXPECT_FALSE(other < last);
  EXPECT_FALSE(other == last);
}

}  // namespace binder4archive

namespace binder4archive {

// A head that counts entries its block has no room for is refused before a record is
// read (the block here ends with the head).
TEST(Binder4Archive, RecordsThatLieBeyondTheBlockAreNeverRead) {
  Image head = Bnd4(Sample());
  head.resize(TLBinder4Entry::kHeaderSize);
  head.shrink_to_fit();
  for (std::uint32_t stride : {0u, 1u, 0x24u}) {
    bindertest::PutU32(head, 0x20, stride);
    EXPECT_EQ(-2, TLBinder4Archive().Attach(head.data(), head.size(), false, nullptr)) << stride;
  }
}

}  // namespace binder4archive
