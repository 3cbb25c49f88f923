/*
 * Checks the BND3 archive reader against images written from entry lists, and against copies
 * damaged in chosen places. The archive tests attach an image, ask it something, and compare the
 * result codes, the entry cursor and the state that lookups change: the search start and the
 * remembered Exists answers. The archive reads the caller's buffer directly, so a test can alter a
 * stored name after a query and tell a remembered answer from a fresh scan. Entry cursors, path
 * helpers and the shared pointer have tests of their own, and the last tests ask one archive from
 * several threads.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <atomic>
#include <functional>
#include <thread>

#include "ClassLibrary/Core/IO/Binder/TLBinder3Archive.h"
#include "ClassLibrary/Core/IO/Binder/tests/BinderTestSupport.h"
#include "ClassLibrary/Core/IO/TLMemoryStream.h"
#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"

using namespace TLIO;
using namespace bindertest;

namespace {

// The bits 0x30 select name mode 3, the mode in which names may count as rooted; 0x20 alone gives
// mode 2.
const std::uint8_t kAll = gwtools::kBnd3Ids | 0x30 | gwtools::kBnd3UncompressedSizes;

// The ids ascend with gaps, so an id can be missing inside the range (4) as well as outside it (0
// and 10), and the two cases have different result codes. The data lengths 3, 4 and 1 differ, so a
// size read from the wrong record shows.
std::vector<gwtools::Bnd3Entry> Sample() {
  return {{u"a\\b.txt", "bee", 1}, {u"a\\c\\d.txt", "dee!", 5}, {u"e.txt", "e", 9}};
}

}  // namespace

// Fixes the result codes callers see: 0 found, -2 for a null argument, -3 for an index or id
// outside the range, -4 without a header, -5 for an id lookup in an archive without ids, and -12
// when nothing matches.
TEST(Binder3Archive, LookupsByIndexIdAndName) {
  struct Case {
    const char* what;
    std::function<tl_int32(const TLBinder3Archive&, TLBinder3Entry*)> lookup;
    tl_int32 result;
    tl_uint32 index;
  };
  // Each case is a function, so one table can mix lookups by index, id, narrow name and wide name.
  // The index column counts only when the result is 0.
  const std::vector<Case> cases = {
      {"index 0", [](auto& a, auto* e) { return a.GetEntry(0, e); }, 0, 0},
      {"index 2", [](auto& a, auto* e) { return a.GetEntry(2, e); }, 0, 2},
      {"index past the end", [](auto& a, auto* e) { return a.GetEntry(3, e); }, -3, 0},
      {"index without cursor", [](auto& a, auto*) { return a.GetEntry(0, nullptr); }, -2, 0},
      {"id 1", [](auto& a, auto* e) { return a.FindEntryById(1, e); }, 0, 0},
      {"id 5", [](auto& a, auto* e) { return a.FindEntryById(5, e); }, 0, 1},
      {"id 9", [](auto& a, auto* e) { return a.FindEntryById(9, e); }, 0, 2},
      {"id 4 inside the range", [](auto& a, auto* e) { return a.FindEntryById(4, e); }, -12, 0},
      {"id 10 above the range", [](auto& a, auto* e) { return a.FindEntryById(10, e); }, -3, 0},
      {"id 0 below the range", [](auto& a, auto* e) { return a.FindEntryById(0, e); }, -3, 0},
      {"narrow name", [](auto& a, auto* e) { return a.FindEntryByName("a\\c\\d.txt", e); }, 0, 1},
      {"narrow name, other case", [](auto& a, auto* e) { return a.FindEntryByName("A\\B.TXT", e); }, 0, 0},
      {"wide name", [](auto& a, auto* e) { return a.FindEntryByName(u"E.txt", e); }, 0, 2},
      {"slash is not a separator", [](auto& a, auto* e) { return a.FindEntryByName("a/b.txt", e); }, -12, 0},
      {"rooted name in an unrooted archive", [](auto& a, auto* e) { return a.FindEntryByName(u"\\e.txt", e); }, -12, 0},
      {"prefix only", [](auto& a, auto* e) { return a.FindEntryByName("a\\b", e); }, -12, 0},
      {"no path", [](auto& a, auto* e) { return a.FindEntryByName(static_cast<const char*>(nullptr), e); }, -2, 0},
  };
  // The whole table runs over narrow and over UTF-16 names, so narrow queries also meet wide names
  // and wide queries narrow ones, with the same results expected.
  for (const bool utf16 : {false, true}) {
    Image image = Bnd3(Sample(), Options(kAll, utf16));
    TLBinder3Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr, nullptr));
    EXPECT_EQ(utf16 ? 1 : 0, archive.GetNameEncoding());
    for (const Case& c : cases) {
      SCOPED_TRACE(std::string(c.what) + (utf16 ? " (UTF-16)" : " (narrow)"));
      TLBinder3Entry entry;
      ASSERT_EQ(c.result, c.lookup(archive, &entry));
      if (c.result != 0) {
        // After a failure the cursor must not point at an entry. It is new for each case, so no
        // earlier hit can be left in it.
        EXPECT_TRUE(entry.IsInvalid());
        continue;
      }
      EXPECT_EQ(c.index, entry.GetIndex());
      EXPECT_EQ(Sample()[c.index].id, entry.GetId());
      EXPECT_EQ(Sample()[c.index].data.size(), entry.GetStoredSize());
      // The sample data is stored uncompressed, so the stored size and the uncompressed size are
      // both the length of the text.
      EXPECT_EQ(Sample()[c.index].data.size(), entry.GetUncompressedSize());
      // The data offset counts from the start of the image, which in this combined form holds the
      // data as well as the header.
      EXPECT_EQ(Sample()[c.index].data,
                std::string(reinterpret_cast<const char*>(image.data()) + entry.GetDataOffset(), entry.GetStoredSize()));
    }
    TLBinder3Archive detached;
    TLBinder3Entry entry;
    EXPECT_EQ(-4, detached.GetEntry(0, &entry));
    EXPECT_EQ(-4, detached.FindEntryById(1, &entry));
    EXPECT_EQ(-4, detached.FindEntryByName("e.txt", &entry));
  }
  // Without ids, and without entries.
  Image plain = Bnd3(Sample(), Options(0x20, false));
  TLBinder3Archive archive(plain.data(), static_cast<tl_uint32>(plain.size()), false, nullptr);
  TLBinder3Entry entry;
  // Without ids the lookup says so with -5, which differs from an id that is merely absent. Names
  // still work, as the next check shows.
  EXPECT_EQ(-5, archive.FindEntryById(1, &entry));
  EXPECT_EQ(0, archive.FindEntryByName("e.txt", &entry));
  Image empty = Bnd3({}, Options(kAll, false));
  TLBinder3Archive none(empty.data(), static_cast<tl_uint32>(empty.size()), false, nullptr);
  // No entries is a valid archive. It attaches, each index and id is then out of range (-3), and a
  // name simply finds no match (-12).
  EXPECT_TRUE(none.IsAttached());
  EXPECT_EQ(-3, none.GetEntry(0, &entry));
  EXPECT_EQ(-3, none.FindEntryById(1, &entry));
  EXPECT_EQ(-12, none.FindEntryByName("e.txt", &entry));
}

TEST(Binder3Archive, ManyIdsNarrowByHalvingThenScan) {
  std::vector<gwtools::Bnd3Entry> entries;
  // The ids run 10, 13, 16 and so on up to 607, enough for the search to halve its range several
  // times before it scans. The names repeat after ten entries, which does no harm because only ids
  // are looked up.
  for (std::uint32_t i = 0; i < 200; ++i) entries.push_back({u"f" + std::u16string(1, u'0' + i % 10), "", 10 + 3 * i});
  Image image = Bnd3(entries, Options(gwtools::kBnd3Ids, false));
  TLBinder3Archive archive(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr);
  for (std::uint32_t i = 0; i < 200; ++i) {
    TLBinder3Entry entry;
    ASSERT_EQ(0, archive.FindEntryById(10 + 3 * i, &entry));
    EXPECT_EQ(i, entry.GetIndex());
    // Between two ids, and above the last one.
    EXPECT_EQ(i + 1 < 200 ? -12 : -3, archive.FindEntryById(11 + 3 * i, &entry));
  }
}

// Covers two things that belong to the attached header: whether its names begin with a backslash,
// and the entry at which the next name scan begins.
TEST(Binder3Archive, RootedNamesAndTheSearchStart) {
  Image image = Bnd3({{u"\\x\\one.bin", "1", 1}, {u"\\x\\two.bin", "2", 2}, {u"\\three.bin", "3", 3}},
                     Options(gwtools::kBnd3Ids | 0x30, false));
  TLBinder3Archive archive(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr);
  EXPECT_EQ(3u, archive.GetNameMode());
  EXPECT_TRUE(archive.NamesAreRooted());
  TLBinder3Entry entry;
  // A lookup does not add the leading backslash. In a rooted archive the caller must supply it, as
  // the next query does.
  EXPECT_EQ(-12, archive.FindEntryByName("x\\two.bin", &entry));
  ASSERT_EQ(0, archive.FindEntryByName("\\X\\TWO.BIN", &entry));
  // A hit becomes the search start, here index 1, so that repeated lookups of neighbouring names
  // begin close to their target.
  EXPECT_EQ(1u, archive.GetSearchStart());
  // The next scan starts at the last hit and wraps round.
  ASSERT_EQ(0, archive.FindEntryByName("\\x\\one.bin", &entry));
  EXPECT_EQ(0u, archive.GetSearchStart());
  // A directory path is compared with the beginning of a name. \three is the start of \three.bin,
  // so it counts as existing although a dot and not a backslash follows, and entry 2 becomes the
  // search start.
  EXPECT_TRUE(archive.DirectoryExists("\\three"));
  EXPECT_EQ(2u, archive.GetSearchStart());
  // Name mode 2 is not rooted whatever the names say.
  Image mode2 = Bnd3({{u"\\a.bin", "", 1}}, Options(gwtools::kBnd3Ids | 0x20, false));
  TLBinder3Archive other(mode2.data(), static_cast<tl_uint32>(mode2.size()), false, nullptr);
  // The stored name does begin with a backslash, so the answer here comes from the name mode.
  EXPECT_FALSE(other.NamesAreRooted());
  // The answer belongs to the header attached last.
  ASSERT_EQ(0, archive.Attach(mode2.data(), static_cast<tl_uint32>(mode2.size()), false, nullptr, nullptr));
  EXPECT_FALSE(archive.NamesAreRooted());
  archive.Detach();
  // Detaching must drop the answer with the header, or the archive would go on describing names it
  // no longer has.
  EXPECT_FALSE(archive.NamesAreRooted());
}

TEST(Binder3Archive, ExistsAndDirectoryRulesWithAndWithoutCache) {
  std::vector<gwtools::Bnd3Entry> entries = {{u"a\\b.txt", "", 1}, {u"a\\c\\d.txt", "", 2}, {u"gone.txt", "", 3}};
  // A cleared flag byte takes away the present bit. FindEntryByName still returns such an entry,
  // while Exists says no, and the test checks both sides of that difference.
  entries[2].flags = 0;  // found by name, but not present
  // Paths whose last component has no dot are asked as directories, the others as files. So a and
  // a\c are true through names that begin with them, while a\. is not reduced to a and matches no
  // file name.
  const struct {
    const char* path;
    bool exists;
  } cases[] = {{"a", true},         {"A\\B.TXT", true},  {"a\\x", false},    {"a\\c", true},
               {"gone.txt", false}, {"nothing.txt", false}, {"a\\.", false}, {"b", false}};
  for (const bool utf16 : {false, true}) {
    for (const bool cached : {false, true}) {
      SCOPED_TRACE(std::string(utf16 ? "UTF-16" : "narrow") + (cached ? ", cached" : ""));
      Image image = Bnd3(entries, Options(kAll, utf16));
      TLBinder3Archive archive;
      // The last argument is the allocator for the remembered answers; null attaches the archive
      // without a cache. Either way the answers must be the same.
      ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr,
                                  cached ? TLGetDefaultHeap() : nullptr));
      // The second round asks each path again after all the others, so an answer left by a
      // different path would show as a wrong result.
      for (int round = 0; round < 2; ++round) {
        for (const auto& c : cases) {
          EXPECT_EQ(c.exists, archive.Exists(c.path)) << c.path;
          const std::u16string wide(c.path, c.path + std::strlen(c.path));
          EXPECT_EQ(c.exists, archive.Exists(wide.c_str())) << c.path;
        }
      }
      TLBinder3Entry entry;
      EXPECT_EQ(0, archive.FindEntryByName("gone.txt", &entry));
      // The last character of a directory path must match exactly.
      EXPECT_FALSE(archive.DirectoryExists("a\\C"));
      EXPECT_TRUE(archive.DirectoryExists("A\\c"));
      EXPECT_FALSE(archive.DirectoryExists(u"a\\C"));
      EXPECT_TRUE(archive.DirectoryExists(u"A\\c"));
    }
  }
}

// A wide path of a given length is answered as the same path measured to its terminator,
// with the same entry told and the same search start and cache left, in either encoding
// of names, from the names and from the cache alike.
TEST(Binder3Archive, ExistsOfAGivenLengthAnswersAsTheMeasuredPath) {
  std::vector<gwtools::Bnd3Entry> entries = {{u"a\\b.txt", "", 1}, {u"a\\c\\d.txt", "", 2}, {u"gone.txt", "", 3}};
  entries[2].flags = 0;  // found by name, but not present
  // The list includes a name outside ASCII, one of 300 characters, an empty one and a repeat of
  // the first path, which by then follows other queries.
  const std::u16string paths[] = {u"a\\b.txt", u"A\\B.TXT", u"a",           u"a\\c",        u"gone.txt",
                                  u"a\\x",     u"",         u"\u30c6.txt", std::u16string(300, u'x'), u"a\\b.txt"};
  for (const bool utf16 : {false, true}) {
    for (const bool cached : {false, true}) {
      SCOPED_TRACE(std::string(utf16 ? "UTF-16" : "narrow") + (cached ? ", cached" : ""));
      Image image = Bnd3(entries, Options(kAll, utf16));
      // Two archives read one image and are asked the same sequence, one by terminated path and
      // one by path and length. Their states can therefore be compared after each step, not just
      // at the end.
      TLBinder3Archive measured;
      TLBinder3Archive given;
      TLKR::TLAllocator* heap = cached ? TLGetDefaultHeap() : nullptr;
      ASSERT_EQ(0, measured.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr, heap));
      ASSERT_EQ(0, given.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr, heap));
      for (const std::u16string& path : paths) {
        SCOPED_TRACE(std::string(path.begin(), path.begin() + std::min<std::size_t>(path.size(), 20)));
        // The two start values differ on purpose: if neither call wrote its output, the comparison
        // below would see 12345 against 54321 and fail.
        tl_uint32 foundMeasured = 12345;
        tl_uint32 foundGiven = 54321;
        EXPECT_EQ(measured.Exists(path.c_str(), &foundMeasured), given.Exists(path.c_str(), path.size(), &foundGiven));
        EXPECT_EQ(foundMeasured, foundGiven);
        EXPECT_EQ(measured.GetFlags(), given.GetFlags());
        EXPECT_EQ(measured.GetSearchStart(), given.GetSearchStart());
      }
    }
  }
}

// A wide path of a narrow-named archive is answered as its narrow form whatever its
// length and wherever its dots and separators lie: from the cache's first hold (which
// tells a directory path from a file path by its last characters) as without a cache;
// and a unit above ASCII anywhere in it (here a full-width letter, whose low byte is the
// name's letter in the other case) never makes it that name.
TEST(Binder3Archive, WidePathsOfEveryLengthAnswerAsTheirNarrowForm) {
  // The names place the last dot and the last backslash at different distances from the end, since
  // these decide between a file and a directory. dir.d\sub\file has a dot only in its first
  // component and so is still a directory path.
  std::vector<gwtools::Bnd3Entry> entries = {{u"a\\b.txt", "", 1},
                                             {u"abcdefgh\\ijklmnoa", "", 2},
                                             {u"dir.d\\sub\\file", "", 3},
                                             {u"x.y", "", 4},
                                             {u"abcdefgh\\ijklmnop.qrs", "", 5}};
  Image image = Bnd3(entries, Options(kAll, false));
  const tl_uint32 size = static_cast<tl_uint32>(image.size());
  const std::u16string paths[] = {
      u"a",        u"a\\",           u"a\\b.txt",     u"A\\B.TXT",   u"abcdefgh",         u"abcdefgh\\",
      u"abcdefgh\\ijklmnoa",         u"abcdefgh\\ijklmnop.qrs",      u"abcdefgh\\ijklm",  u"dir.d",
      u"dir.d\\sub", u"dir.d\\sub\\file", u"dir.d\\sub\\fil", u"x.y",       u"x",                u"abcdefgh.ijklmnop\\q",
      u"a.b.c.d.e.f.g.h.i",          u"\\\\\\\\\\\\\\\\\\",          u".........",        u"abcdefghijklmnop.",
      u"abcdefgh.\\ijklmnop",        u"abcdefgh\\ijklmnoa\\",        u"abcdefg.h",        u"abcdefgh.",
  };
  TLBinder3Archive cached;
  TLBinder3Archive uncached;
  ASSERT_EQ(0, cached.Attach(image.data(), size, false, nullptr, TLGetDefaultHeap()));
  ASSERT_EQ(0, uncached.Attach(image.data(), size, false, nullptr, nullptr));
  for (const std::u16string& path : paths) {
    SCOPED_TRACE(std::string(path.begin(), path.end()));
    tl_uint32 foundCached = 12345;
    tl_uint32 foundUncached = 54321;
    // The uncached archive is the reference: it has no remembered answers, so a difference points
    // at the cached way of looking the path up.
    EXPECT_EQ(uncached.Exists(path.c_str(), &foundUncached), cached.Exists(path.c_str(), &foundCached));
    EXPECT_EQ(foundUncached, foundCached);
    const TLBinderNarrowPath narrow(path.c_str());
    // Here the paths already sit in the cached archive's memory from the call above, so this
    // compares a remembered wide answer with a narrow lookup made from the names.
    EXPECT_EQ(uncached.Exists(narrow.c_str()), cached.Exists(path.c_str()));
  }
  const std::u16string name = u"abcdefgh\\ijklmnoa";
  // The true answer is remembered first, so that the first altered path meets a slot holding yes
  // for a text that differs from it in a single unit.
  ASSERT_TRUE(cached.Exists(name.c_str()));
  for (std::size_t at = 0; at < name.size(); ++at) {
    // Only letters have the full-width partner the next step builds; the backslash at index 8 is
    // passed over.
    if (name[at] < u'a' || name[at] > u'z') continue;
    std::u16string path = name;
    // For the letter a, 0x61 - 0x20 is 0x41, which gives 0xFF41. Its low byte 0x41 is an ASCII A,
    // so code that cut units to bytes before comparing without case would take the path for the
    // stored name.
    path[at] = static_cast<char16_t>(0xFF00 + (path[at] - 0x20));
    SCOPED_TRACE(at);
    EXPECT_FALSE(cached.Exists(path.c_str()));
    EXPECT_FALSE(uncached.Exists(path.c_str()));
  }
}

// Only the remembered text itself answers from the cache, in either encoding: a text that
// begins like it but is shorter or longer, or differs in its last character, is asked of
// the names anew, which are spoiled after the answer was remembered.
TEST(Binder3Archive, OnlyTheWholeRememberedTextAnswersFromTheCache) {
  const struct {
    const char* path;
    bool exists;
  } cases[] = {{"e.tx", false}, {"e.txt2", false}, {"e.txs", false}, {"q.txt", true}, {"e.txt", false}};
  for (const bool utf16 : {false, true}) {
    SCOPED_TRACE(utf16 ? "UTF-16" : "narrow");
    Image image = Bnd3(Sample(), Options(kAll, utf16));
    TLBinder3Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr,
                                TLGetDefaultHeap()));
    // Both encodings are asked before the name is changed, so each has its own remembered yes to
    // give afterwards.
    ASSERT_TRUE(archive.Exists("e.txt"));
    ASSERT_TRUE(archive.Exists(u"e.txt"));
    // Spoil the name "e.txt" where it is stored: it becomes "q.txt".
    TLBinder3Entry entry;
    ASSERT_EQ(0, archive.FindEntryByName("e.txt", &entry));
    // The name offset counts from the image start, and this writes one byte. In UTF-16 that is the
    // low byte of the first unit, whose high byte is 0 already, so one write serves both
    // encodings.
    image[entry.GetNameOffset()] = 'q';
    // No stored name is e.txt any more, so a yes can only be the remembered answer. These two
    // checks prove that the cache is in use before the cases below test its limits.
    EXPECT_TRUE(archive.Exists("e.txt"));
    EXPECT_TRUE(archive.Exists(u"e.txt"));
    for (const auto& c : cases) {
      const std::u16string wide(c.path, c.path + std::strlen(c.path));
      EXPECT_EQ(c.exists, archive.Exists(c.path)) << c.path;
      EXPECT_EQ(c.exists, archive.Exists(wide.c_str())) << c.path;
    }
  }
}

// A slot that remembered a text takes the next text of its length in place: once it has,
// the new text answers from it whole and the old one no longer does, in either encoding,
// whatever the length (the names are spoiled after both answers were remembered, so only
// a remembered answer says yes).
TEST(Binder3Archive, ASlotTakesTheNextTextOfItsLengthWhole) {
  // The lengths lie on and around multiples of eight, so texts that fill a block exactly and texts
  // that leave a remainder are both replaced and compared.
  for (const std::size_t length : {8u, 11u, 16u, 17u, 24u, 25u, 31u, 32u, 33u}) {
    SCOPED_TRACE(length);
    // The fixed parts take eight characters: two for d\, two for the underscore and digit, four
    // for .bin. Length 11 thus gives d\aaa_1.bin. The two names differ only in the digit, five
    // characters from the end, so a slot replaced only in part would mix them up.
    auto nameOf = [&](char which) { return "d\\" + std::string(length - 8, 'a') + "_" + which + ".bin"; };
    const std::string first = nameOf('1');
    const std::string second = nameOf('2');
    const std::u16string wideFirst(first.begin(), first.end());
    const std::u16string wideSecond(second.begin(), second.end());
    Image image = Bnd3({{wideFirst, "1", 1}, {wideSecond, "2", 2}}, Options(kAll, false));
    TLBinder3Archive archive;
    ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr,
                                TLGetDefaultHeap()));
    ASSERT_TRUE(archive.Exists(wideFirst.c_str()));
    // Asking for the second text replaces the first one in the slot, because both have the same
    // length.
    ASSERT_TRUE(archive.Exists(wideSecond.c_str()));
    for (const std::string& name : {first, second}) {
      TLBinder3Entry entry;
      ASSERT_EQ(0, archive.FindEntryByName(name.c_str(), &entry));
      // Both names now begin with q instead of d, so neither can be found by a scan and each yes
      // below must have been remembered.
      image[entry.GetNameOffset()] = 'q';
    }
    // The second text has to be asked before the first: a query for the first is answered from the
    // names and would itself replace what is remembered.
    EXPECT_TRUE(archive.Exists(wideSecond.c_str()));
    EXPECT_TRUE(archive.Exists(second.c_str()));
    EXPECT_FALSE(archive.Exists(first.c_str()));
    EXPECT_FALSE(archive.Exists(wideFirst.c_str()));
  }
}

// Uses the search start as a witness. A scan that hits moves it to the entry found, a remembered
// answer leaves it alone, so setting it elsewhere between queries shows which of the two took
// place.
TEST(Binder3Archive, CachedAnswersComeWithoutScanningAndEndWithTheHeader) {
  Image first = Bnd3(Sample(), Options(kAll, false));
  Image second = Bnd3({{u"other.txt", "", 1}}, Options(kAll, false));
  TLBinder3Archive archive;
  ASSERT_EQ(0, archive.Attach(first.data(), static_cast<tl_uint32>(first.size()), false, nullptr, TLGetDefaultHeap()));
  EXPECT_TRUE(archive.Exists("e.txt"));
  EXPECT_EQ(2u, archive.GetSearchStart());
  EXPECT_EQ(TLBinder3Archive::kNarrowCacheValid | TLBinder3Archive::kNarrowExists, archive.GetFlags());
  TLBinder3Entry entry;
  // This lookup goes to the names and is there only to move the search start from 2 to 0. It
  // leaves the remembered Exists answer in place, as the next two checks show.
  ASSERT_EQ(0, archive.FindEntryByName("a\\b.txt", &entry));
  EXPECT_EQ(0u, archive.GetSearchStart());
  // Answered from the cache: no scan moves the search start.
  EXPECT_TRUE(archive.Exists("e.txt"));
  EXPECT_EQ(0u, archive.GetSearchStart());
  // Only an exact repeat is cached.
  EXPECT_TRUE(archive.Exists("E.txt"));
  EXPECT_EQ(2u, archive.GetSearchStart());
  // A wide query of narrow names leaves both encodings' answers, as the narrow query it
  // makes would: the narrow repeat comes from the cache.
  ASSERT_EQ(0, archive.FindEntryByName("a\\b.txt", &entry));
  EXPECT_TRUE(archive.Exists(u"e.txt"));
  EXPECT_EQ(TLBinder3Archive::kWideCacheValid | TLBinder3Archive::kWideExists | TLBinder3Archive::kNarrowCacheValid |
                TLBinder3Archive::kNarrowExists,
            archive.GetFlags());
  ASSERT_EQ(0, archive.FindEntryByName("a\\b.txt", &entry));
  EXPECT_TRUE(archive.Exists("e.txt"));
  EXPECT_TRUE(archive.Exists(u"e.txt"));
  EXPECT_EQ(0u, archive.GetSearchStart());
  EXPECT_FALSE(archive.Exists(u"none.txt"));
  // A no is remembered too: both valid bits are set while the two exists bits are clear.
  EXPECT_EQ(TLBinder3Archive::kWideCacheValid | TLBinder3Archive::kNarrowCacheValid, archive.GetFlags());
  // Another header: the cached answer is forgotten.
  ASSERT_EQ(0, archive.Attach(second.data(), static_cast<tl_uint32>(second.size()), false, nullptr, nullptr));
  // The new header has no such file, and a yes kept from the old header would fail here.
  EXPECT_FALSE(archive.Exists("E.txt"));
  EXPECT_TRUE(archive.Exists("other.txt"));
}

// A wide path in an archive of narrow names is looked up as its narrow form: the names
// are scanned from the search start round to where it began (its first places while the
// cache's lock is held, the rest without), the first that is the path ignoring ASCII case
// answers as its entry is present or not and becomes the search start, and a present file
// is told as found. Paths that are not plain ASCII, or too long for the short form, and
// directory paths go the general way, to the same ends. The names end the image, and the
// image its buffer, so that a comparison reading past the image shows.
TEST(Binder3Archive, WidePathsOfNarrowNamesFindTheFirstNameFromTheSearchStart) {
  // Entries 1 and 7 have the same name apart from case, so which of them answers shows where the
  // scan began. Entry 5 is outside ASCII, entry 3 is marked absent below, and entry 9 is the
  // longest and the last in the image.
  const std::u16string names[] = {u"dir\\n0.bin", u"dup\\name.bin", u"dir\\n2.bin", u"dir\\n3.bin",
                                  u"dir\\n4.bin", u"dir\\\u30c65.bin", u"dir\\n6.bin", u"DUP\\NAME.BIN",
                                  u"dir\\n8.bin", u"dir\\averyveryverylongname.bin"};
  const tl_uint32 none = TLBinder3Archive::kNoEntry;
  const std::u16string longPath = u"dir\\" + std::u16string(300, u'x') + u".bin";
  // Example: dup\name.bin from start 2 passes 2 to 6 and stops at 7; from 8 it tries 8, 9 and 0
  // and stops at 1. dir\n3.bin is matched but absent, so it tells no entry and still moves the
  // start to 3. A path that matches nothing leaves the start as it was. The directory dup gives
  // entry 1 and not 7, whose P differs from p in the last character.
  const struct {
    std::u16string path;
    tl_uint32 start;
    bool exists;
    tl_uint32 found;
    tl_uint32 startAfter;
  } cases[] = {
      {u"dir\\n4.bin", 4, true, 4, 4},     {u"dir\\n4.bin", 2, true, 4, 4},
      {u"dir\\n2.bin", 4, true, 2, 2},     {u"dir\\n8.bin", 2, true, 8, 8},
      {u"DIR\\N6.BIN", 9, true, 6, 6},     {u"dir\\n3.bin", 0, false, none, 3},
      {u"dup\\name.bin", 0, true, 1, 1},   {u"dup\\name.bin", 2, true, 7, 7},
      {u"dup\\name.bin", 4, true, 7, 7},   {u"Dup\\Name.bin", 8, true, 1, 1},
      {u"dir\\n6.bi", 4, false, none, 4},  {u"dir\\n6.binx", 4, false, none, 4},
      {u"dir\\averyveryverylongname.bin", 0, true, 9, 9},
      {u"dir\\averyveryverylongname.bin.and.more", 9, false, none, 9},
      {u"dir\\\u30c65.bin", 4, true, 5, 5}, {u"dir\\\u30c66.bin", 4, false, none, 4},
      {longPath, 4, false, none, 4},        {u"dup", 4, true, none, 1},
      {u"dir\\n7", 0, false, none, 0},
  };
  std::vector<gwtools::Bnd3Entry> entries;
  for (const std::u16string& name : names) entries.push_back({name, "x", static_cast<std::uint32_t>(entries.size())});
  entries[3].flags = 0;  // found by name, but not present
  gwtools::Bnd3Options options = Options(kAll, false);
  // Leaving out the data and using an alignment of 1 puts nothing after the last name, so the
  // image ends with that name's terminator.
  options.headerOnly = true;
  options.align = 1;
  Image image = Bnd3(entries, options);
  const tl_uint32 size = static_cast<tl_uint32>(image.size());
  TLBinder3Entry last;
  ASSERT_EQ(0, TLBinder3Archive(image.data(), size, false, nullptr).GetEntry(9, &last));
  // Confirms the layout that the test depends on: the narrow name of entry 9 and its one NUL byte
  // must reach exactly to the end of the image.
  ASSERT_EQ(size, last.GetNameOffset() + names[9].size() + 1);
  for (const bool cached : {true, false}) {
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(c.path.begin(), c.path.begin() + std::min<std::size_t>(c.path.size(), 40)) + " from " +
                   std::to_string(c.start) + (cached ? ", cached" : ""));
      TLBinder3Archive archive;
      ASSERT_EQ(0, archive.Attach(image.data(), size, false, nullptr, cached ? TLGetDefaultHeap() : nullptr));
      TLBinder3Entry entry;
      // Taking an entry as found makes it the search start, which lets each case choose where its
      // scan begins. The entry itself is not needed.
      ASSERT_TRUE(archive.TakeFoundEntry(c.start, &entry));
      tl_uint32 found = 12345;
      EXPECT_EQ(c.exists, archive.Exists(c.path.c_str(), &found));
      EXPECT_EQ(c.found, found);
      EXPECT_EQ(c.startAfter, archive.GetSearchStart());
      // Both encodings' answers are remembered: asked again in either, the answer comes
      // from the cache, which tells no entry and leaves the search start.
      if (!cached) continue;
      // The exists bits appear only with a yes, so a no must leave just the two valid bits. The
      // same value is expected for directory paths and for paths that take the general way.
      const tl_uint32 bits = c.exists ? TLBinder3Archive::kWideExists | TLBinder3Archive::kNarrowExists : 0u;
      EXPECT_EQ(TLBinder3Archive::kWideCacheValid | TLBinder3Archive::kNarrowCacheValid | bits, archive.GetFlags());
      // Moving the start to 0 first makes a scan visible in the repeat: a hit in any entry but 0
      // would move it, and a remembered answer does not.
      ASSERT_TRUE(archive.TakeFoundEntry(0, &entry));
      EXPECT_EQ(c.exists, archive.Exists(c.path.c_str(), &found));
      EXPECT_EQ(none, found);
      const TLBinderNarrowPath narrow(c.path.c_str());
      EXPECT_EQ(c.exists, archive.Exists(narrow.c_str()));
      EXPECT_EQ(0u, archive.GetSearchStart());
    }
  }
}

// The short form must give the same text as the engine's string conversion to Shift-JIS, for an
// empty path, a path beyond ASCII and one of 300 characters. Otherwise a wide query could look for
// a different narrow name than the rest of the engine does.
TEST(Binder3Archive, NarrowPathsAreTheEngineConversion) {
  const std::u16string longPath(300, u'x');
  for (const std::u16string& path : {std::u16string(u"a\\b.txt"), std::u16string(), longPath,
                                     std::u16string(u"\u30c6\u30b9\u30c8\\x.bin"), std::u16string(u"a\u00e9")}) {
    const TLBinderNarrowPath narrow(path.c_str());
    const TLNString expected(path.c_str(), kTLTextEncodingShiftJis, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
    EXPECT_STREQ(expected.c_str(), narrow.c_str()) << path.size();
  }
}

TEST(Binder3Archive, AttachRefusesForeignOrderAndImagesThatDoNotHoldTheirRecords) {
  const Image good = Bnd3(Sample(), Options(kAll, false));
  const Image wide = Bnd3(Sample(), Options(kAll, true));
  const std::uint32_t stride = gwtools::Bnd3Stride(kAll);
  // Offset of the last record's name: the header takes 32 bytes, two records follow, and the name
  // offset lies 16 bytes into the record.
  const std::uint32_t lastName = GetU32(good, 32 + 2 * stride + 16);
  // Each case damages its own copy of a good image. Two results are kept apart: -14 for a foreign
  // byte or bit order that was not allowed, and -2 for an image that is malformed or too short.
  // The cuts are exact: 31 bytes is one short of the header, 32 + 3 * stride - 1 one short of the
  // records, and lastName + 5 keeps e.txt but not its NUL. A count of 0x20000000 times 24-byte
  // records is 0x300000000, whose low 32 bits are 0, so the product must not be formed in 32 bits.
  const struct {
    const char* what;
    const Image* base;
    std::function<void(Image&)> damage;
    bool allow;
    tl_int32 result;
  } cases[] = {
      {"as written", &good, [](Image&) {}, false, 0},
      {"big-endian mark", &good, [](Image& i) { i[13] = 1; }, false, -14},
      {"bit-order mark", &good, [](Image& i) { i[14] = 1; }, false, -14},
      {"big-endian mark, allowed", &good, [](Image& i) { i[13] = 1; }, true, 0},
      {"magic in lower case", &good, [](Image& i) { i[0] = 'b'; }, false, -2},
      {"shorter than the header", &good, [](Image& i) { i.resize(31); }, false, -2},
      {"records outside", &good, [&](Image& i) { i.resize(32 + 3 * stride - 1); }, false, -2},
      {"count too large", &good, [](Image& i) { PutU32(i, 16, 0x20000000); }, false, -2},
      {"name offset outside", &good, [&](Image& i) { PutU32(i, 32 + 16, static_cast<std::uint32_t>(i.size())); }, false, -2},
      {"name without terminator", &good, [&](Image& i) { i.resize(lastName + 5); }, false, -2},
      {"name encoding 2", &good, [](Image& i) { i[15] = 2; }, false, -2},
      {"odd UTF-16 name offset", &wide, [&](Image& i) { PutU32(i, 32 + 16, GetU32(i, 32 + 16) + 1); }, false, -2},
      {"UTF-16 name without terminator", &wide, [&](Image& i) { i.resize(GetU32(i, 32 + 2 * stride + 16) + 9); }, false, -2},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Image image = *c.base;
    c.damage(image);
    // A valid header is attached beforehand, so that a refusal can be seen to change nothing.
    // Attach must finish its checks before it replaces the old header.
    Image previous = Bnd3({{u"kept.txt", "", 7}}, Options(kAll, false));
    TLBinder3Archive archive(previous.data(), static_cast<tl_uint32>(previous.size()), false, nullptr);
    ASSERT_TRUE(archive.IsAttached());
    EXPECT_EQ(c.result, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), c.allow, nullptr, nullptr));
    // A refused header leaves the previous one attached.
    EXPECT_EQ(c.result == 0 ? image.data() : previous.data(), archive.GetHeader());
  }
  TLBinder3Archive archive;
  EXPECT_EQ(-2, archive.Attach(nullptr, 0, false, nullptr, nullptr));
  Image image = good;
  image[13] = 1;
  ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), true, nullptr, nullptr));
  // Permission lets a foreign-order header attach, but the archive still reports its order. The
  // version is text, so it reads the same in either order.
  EXPECT_TRUE(archive.IsBigEndian());
  EXPECT_FALSE(archive.IsNativeOrder());
  EXPECT_EQ(std::string("07D7R6\0\0", 8), std::string(archive.GetVersion(), 8));
}

namespace {

// The legacy form of an image written with modern flags: flag bits 1 to 6 reversed,
// 0x01 set for a foreign-order header, no order marks or encoding, and each record's
// flag byte in the old bit order.
void MakeLegacy(Image& image, bool foreign) {
  // The flags are kept before byte 12 is overwritten, because the record stride below can only be
  // worked out from the modern form.
  const std::uint8_t f = image[12];
  // Bits 1 to 6 swap places in pairs, so 0x20 becomes 0x04 and 0x04 becomes 0x20, and the same
  // mapping applied again undoes it. Bit 0 is then free to carry the foreign-order mark.
  image[12] = static_cast<std::uint8_t>(((f & 0x40) >> 5) | ((f & 0x02) << 5) | ((f & 0x20) >> 3) | ((f & 0x04) << 3) |
                                        ((f & 0x10) >> 1) | ((f & 0x08) << 1) | (foreign ? 0x01 : 0));
  const std::uint32_t stride = gwtools::Bnd3Stride(f);
  for (std::uint32_t i = 0; i < GetU32(image, 16); ++i) {
    std::uint8_t& r = image[32 + i * stride];
    // The two top bits move to the bottom, 0x80 to 0x01 and 0x40 to 0x02, and the lower six move
    // up by two. Unlike the header flags this is no full reversal: 0xC0 becomes 0x03, and the
    // order within the lower six stays.
    r = static_cast<std::uint8_t>(((r & 0x80) >> 7) | ((r & 0x40) >> 5) | ((r & 0x3F) << 2));
  }
}

}  // namespace

TEST(Binder3Archive, LegacyHeadersAreUpgradedInPlace) {
  const std::uint8_t flags = gwtools::kBnd3Ids | 0x20 | gwtools::kBnd3LongOffsets;
  std::vector<gwtools::Bnd3Entry> entries = Sample();
  // One record carries both the present and the compressed bit, so the check after the upgrade
  // shows that each flag came back to its own place.
  entries[1].flags = gwtools::kBnd3EntryPresent | gwtools::kBnd3EntryCompressed;
  Image modern = Bnd3(entries, Options(flags, false));
  // A legacy header is recognised partly by these words being zero, so the image must have them
  // clear before it is turned into one.
  for (int i = 20; i < 32; ++i) ASSERT_EQ(0, modern[i]);
  // Without permission only the first case attaches: a header in its own order with the parameters
  // 2 and 1. The foreign header with 2 and 0 is refused or accepted purely by the allow flag.
  const struct {
    bool foreign;
    TLBinder3UpgradeParameters parameters;
    bool allow;
    tl_int32 result;
  } cases[] = {
      {false, {2, 1}, false, 0}, {false, {2, 0}, false, -14}, {true, {2, 0}, false, -14},
      {true, {2, 0}, true, 0},   {true, {1, 1}, false, -14},
  };
  for (const auto& c : cases) {
    Image image = modern;
    MakeLegacy(image, c.foreign);
    TLBinder3Archive archive;
    ASSERT_EQ(c.result, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), c.allow, &c.parameters, nullptr));
    if (c.result != 0) continue;
    // The upgrade works in the caller's buffer, so the modern flag byte must stand there again.
    // For the same reason each case starts from a fresh copy.
    EXPECT_EQ(flags, image[12]);
    TLBinder3Entry entry;
    ASSERT_EQ(0, archive.FindEntryByName("a\\c\\d.txt", &entry));
    EXPECT_TRUE(entry.IsCompressed());
    EXPECT_TRUE(entry.IsPresent());
    EXPECT_EQ(5u, entry.GetId());
    EXPECT_EQ(0, archive.FindEntryById(9, &entry));
  }
  // A header that is not legacy (a header word): mode 1 accepts it unchanged, mode 2 refuses it.
  modern[20] = 1;
  Image image = modern;
  TLBinder3UpgradeParameters accept = {1, 1}, strict = {2, 1}, leave = {0, 0};
  EXPECT_EQ(0, TLBinder3Archive::UpgradeLegacyHeader(image.data(), static_cast<tl_uint32>(image.size()), &accept));
  EXPECT_EQ(-2, TLBinder3Archive::UpgradeLegacyHeader(image.data(), static_cast<tl_uint32>(image.size()), &strict));
  EXPECT_EQ(0, TLBinder3Archive::UpgradeLegacyHeader(image.data(), static_cast<tl_uint32>(image.size()), &leave));
  // None of the three calls may have changed a byte, including the strict one that refused the
  // header.
  EXPECT_EQ(modern, image);
  // Records beyond the image are not rewritten.
  Image legacy = modern;
  legacy[20] = 0;
  MakeLegacy(legacy, false);
  // 40 bytes hold the 32-byte header and only 8 bytes of the first record. The upgrade has to
  // notice this before its first write, or the refused image would be left half converted.
  legacy.resize(40);
  const Image before = legacy;
  EXPECT_EQ(-2, TLBinder3Archive::UpgradeLegacyHeader(legacy.data(), 40, &strict));
  EXPECT_EQ(before, legacy);
}

// The header size of a combined archive is the data offset in its first record, because the data
// follows the header part. A header-only archive is header throughout, so its size is that of the
// stream.
TEST(Binder3Archive, HeaderSizeOfCombinedHeaderOnlyAndEmptyArchives) {
  gwtools::Bnd3Options split = Options(kAll, false);
  split.headerOnly = true;
  std::string file, data, error;
  ASSERT_TRUE(gwtools::WriteBnd3(Sample(), split, file, data, &error));
  Image combined = Bnd3(Sample(), Options(kAll | gwtools::kBnd3LongOffsets, true));
  Image lowerBhf3 = ToImage(file);
  lowerBhf3[0] = 'b';
  lowerBhf3[1] = 'h';
  Image lowerBnd3 = combined;
  // The two kinds differ here: the header-only magic is accepted in lower case, while the combined
  // one then gives 0. Without entries there is no first record to take an offset from, which gives
  // 0 as well.
  lowerBnd3[2] = 'd';
  const struct {
    const char* what;
    Image image;
    tl_uint32 size;
  } cases[] = {
      {"combined", combined, GetU32(combined, 32 + 8)},
      {"header only", ToImage(file), static_cast<tl_uint32>(file.size())},
      {"header only, magic in lower case", lowerBhf3, static_cast<tl_uint32>(file.size())},
      {"combined, magic in lower case", lowerBnd3, 0},
      {"no entries", Bnd3({}, Options(kAll, false)), 0},
      {"shorter than a header", Image(combined.begin(), combined.begin() + 20), 0},
      {"shorter than the first record", Image(combined.begin(), combined.begin() + 40), 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_NE(0u, combined.size());
    TLMemoryInputStream stream(c.image.data(), static_cast<tl_uint32>(c.image.size()));
    // The stream is moved away from its start, so a measurement that read from the current
    // position would miss the magic and fail.
    stream.Seek(7, 0);
    EXPECT_EQ(c.size, GetBinder3HeaderSize(stream));
  }
  // With ids, names, uncompressed sizes and long offsets a record takes 28 bytes.
  EXPECT_EQ(24u, GetBinder3EntryStride(combined.data()) - 4);
}

TEST(Binder3Entry, CursorArithmeticAndEmptyCursors) {
  Image image = Bnd3(Sample(), Options(kAll, false));
  // A copy with the same bytes at another address: cursors belong to an image by its address and
  // not by its content.
  Image other = image;
  TLBinder3Entry a, b, c;
  a.Set(image.data(), 0);
  b.Set(image.data(), 2);
  c.Set(other.data(), 0);
  EXPECT_TRUE(a < b && a <= b && b > a && b >= a && !(a == b));
  // Cursors into different images have no order, so all the comparisons are false, even <= and >=
  // at the same index.
  EXPECT_FALSE(a == c || a < c || a <= c || a > c || a >= c);
  EXPECT_EQ(1u, (a + 1).GetIndex());
  EXPECT_EQ(1u, (b - 1).GetIndex());
  a.Next();
  EXPECT_EQ(5u, a.GetId());
  EXPECT_STREQ("a\\c\\d.txt", a.GetName());
  EXPECT_TRUE(a.HasIds() && a.HasNames() && a.HasUncompressedSize() && !a.HasLongOffsets());

  TLBinder3Entry empty;
  // A null image makes the cursor empty and drops the index 3, and moving an empty cursor has no
  // effect. Its getters answer 0, null or false without touching an image.
  empty.Set(nullptr, 3);
  empty += 4;
  EXPECT_TRUE(empty.IsInvalid());
  EXPECT_EQ(0u, empty.GetIndex());
  EXPECT_EQ(0u, empty.GetStoredSize() + empty.GetDataOffset() + empty.GetId() + empty.GetUncompressedSize());
  EXPECT_EQ(nullptr, empty.GetName());
  EXPECT_FALSE(empty.IsPresent() || empty.IsCompressed());
}

TEST(BinderPaths, DirectoryLikePathsAndDotComponents) {
  const struct {
    const char* path;
    bool directory;
  } likes[] = {{"a\\b", true}, {"a\\b.txt", false}, {"a.d\\b", true}, {"x.y", false}, {"", true}};
  for (const auto& c : likes) {
    const std::u16string wide(c.path, c.path + std::strlen(c.path));
    EXPECT_EQ(c.directory, IsDirectoryLikePath(c.path)) << c.path;
    EXPECT_EQ(c.directory, TLBinder3Archive::IsDirectoryPath(wide.c_str())) << c.path;
  }
  const struct {
    const char* in;
    const char* narrow;
    const char* wide;
  } dots[] = {
      {".", "", ""},
      {"a\\.\\b", "a\\b", "a\\b"},
      {"a\\.", "a", "a\\"},
      {"a\\.\\.\\b", "a\\b", "a\\b"},
      {"a\\b", "a\\b", "a\\b"},
  };
  for (const auto& c : dots) {
    TLNString narrow(c.in, TLKR::TLStdAllocator<char>(TLGetDefaultHeap()));
    const std::u16string in16(c.in, c.in + std::strlen(c.in));
    TLWString wide = TLMakeWString(in16.c_str(), TLGetDefaultHeap());
    // The result tells whether the text was changed, so it is expected to be false only where
    // input and output are equal.
    EXPECT_EQ(std::strcmp(c.in, c.narrow) != 0, CollapseDotComponents(narrow)) << c.in;
    EXPECT_STREQ(c.narrow, narrow.c_str()) << c.in;
    EXPECT_EQ(std::strcmp(c.in, c.wide) != 0, CollapseDotComponents(wide)) << c.in;
    EXPECT_EQ(std::u16string(c.wide, c.wide + std::strlen(c.wide)), std::u16string(wide.c_str())) << c.in;
  }
}

// Counts living objects through a plain integer outside the holders, so the destructor's effect
// can still be checked when the last holder has gone.
TEST(SharedPtr, SharesOneObjectAndFreesItWithTheLastHolder) {
  struct Counted {
    explicit Counted(int* alive) : alive(alive) { ++*alive; }
    ~Counted() { --*alive; }
    int* alive;
  };
  int alive = 0;
  TLKR::TLAllocator* heap = TLGetDefaultHeap();
  {
    TLUT::TLSharedPtr<Counted> first;
    EXPECT_FALSE(first);
    // The object must come from the allocator given as the second argument, because the last
    // holder frees it there. The third one supplies the reference block.
    first.Reset(new (alignof(Counted), heap) Counted(&alive), heap, heap);
    EXPECT_EQ(1, first.GetUseCount());
    TLUT::TLSharedPtr<Counted> second(first);
    TLUT::TLSharedPtr<Counted> third;
    third = second;
    EXPECT_EQ(3, first.GetUseCount());
    EXPECT_EQ(first.Get(), third.Get());
    // A holder that is in use panics before it looks at the new object, so ownership stays with
    // the caller. The test therefore deletes the object itself, which brings the count of living
    // objects back to 1.
    Counted* refused = new (alignof(Counted), heap) Counted(&alive);
    try {
      first.Reset(refused, heap, heap);
      ADD_FAILURE() << "no panic";
    } catch (const tessaline2::TLPanicException& e) {
      EXPECT_STREQ("logical error. sharing information not null.", e.what());
    }
    TLDeleteToHeap(refused, heap);
    EXPECT_EQ(1, alive);
    first.Reset();
    second.Reset();
    // Two of the three holders have let go, and the object lives on through the third until the
    // end of the scope.
    EXPECT_EQ(1, alive);
    EXPECT_EQ(1, third.GetUseCount());
  }
  EXPECT_EQ(0, alive);
}

TEST(Binder3Archive, LookupsFromSeveralThreadsShareOneArchive) {
  std::vector<gwtools::Bnd3Entry> entries;
  for (std::uint32_t i = 0; i < 64; ++i) {
    // Eight directories da to dh with files f0 to f7 give 64 distinct paths. Entry 11, for
    // example, is dd\f1.bin, since 11 % 8 is 3 and 11 / 8 is 1.
    entries.push_back({u"d" + std::u16string(1, u'a' + i % 8) + u"\\f" + std::u16string(1, u'0' + i / 8) + u".bin", "", i});
  }
  Image image = Bnd3(entries, Options(kAll, false));
  TLBinder3Archive archive;
  ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr, TLGetDefaultHeap()));
  // The threads share the search start and the remembered answers, which each lookup may change
  // under the others. Wrong answers are counted and returned, so the check itself is made once,
  // for the sum.
  EXPECT_EQ(0, WrongAnswersFromFourThreads(200, [&](int t, int round) {
    int wrong = 0;
    // A step of 7 shares no factor with 64, so each thread meets all the entries within 64 rounds,
    // and the offset t * 13 keeps the threads on different ones.
    const std::uint32_t i = static_cast<std::uint32_t>((round * 7 + t * 13) % 64);
    std::string path = "d" + std::string(1, static_cast<char>('a' + i % 8)) + "\\f" +
                       std::string(1, static_cast<char>('0' + i / 8)) + ".bin";
    TLBinder3Entry entry;
    if (archive.FindEntryByName(path.c_str(), &entry) != 0 || entry.GetId() != i) ++wrong;
    // The longer path is asked straight after the real one, so a remembered yes for the shorter
    // text must not answer it.
    if (!archive.Exists(path.c_str()) || archive.Exists((path + "x").c_str())) ++wrong;
    // The first two characters name a directory, which is found by the beginning of a name, and q
    // begins none of them.
    if (!archive.Exists(path.substr(0, 2).c_str()) || archive.DirectoryExists("q")) ++wrong;
    return wrong;
  }));
}

// The same with wide paths, each looked up as its narrow form: a present file tells its
// entry (or, answered from a slot another thread left, none).
TEST(Binder3Archive, WideLookupsFromSeveralThreadsTellTheirEntries) {
  auto pathOf = [](std::uint32_t i, const char16_t* tail) {
    return u"d" + std::u16string(1, static_cast<char16_t>(u'a' + i % 8)) + u"\\f" +
           std::u16string(1, static_cast<char16_t>(u'0' + i / 8)) + tail;
  };
  std::vector<gwtools::Bnd3Entry> entries;
  for (std::uint32_t i = 0; i < 64; ++i) entries.push_back({pathOf(i, u".bin"), "", i});
  Image image = Bnd3(entries, Options(kAll, false));
  TLBinder3Archive archive;
  ASSERT_EQ(0, archive.Attach(image.data(), static_cast<tl_uint32>(image.size()), false, nullptr, TLGetDefaultHeap()));
  EXPECT_EQ(0, WrongAnswersFromFourThreads(300, [&](int t, int round) {
    int wrong = 0;
    // Each thread steps by its own number plus one, so the threads drift against each other and
    // sometimes ask for a path that another has just left in the cache.
    const std::uint32_t i = static_cast<std::uint32_t>((round * (t + 1) + t * 13) % 64);
    tl_uint32 found = 0;
    if (!archive.Exists(pathOf(i, u".bin").c_str(), &found)) ++wrong;
    // Another thread's remembered answer gives a yes without an entry, which is allowed. Any other
    // index would mean that the entry belongs to a different thread's query.
    if (found != i && found != TLBinder3Archive::kNoEntry) ++wrong;
    if (archive.Exists(pathOf(i, u".bix").c_str(), &found) || found != TLBinder3Archive::kNoEntry) ++wrong;
    if (!archive.Exists(pathOf(i, u"").substr(0, 2).c_str())) ++wrong;
    TLBinder3Entry entry;
    // Moves the shared search start while other threads are scanning. As each path is stored once,
    // their answers must not depend on where a scan begins.
    if (!archive.TakeFoundEntry(i, &entry) || entry.GetId() != i) ++wrong;
    return wrong;
  }));
}
