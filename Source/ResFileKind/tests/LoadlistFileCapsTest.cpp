// Load lists over the scripted pipeline: line counting and cutting, the kinds chosen by
// extension, the requests made with the list's link, and the pair lists' names.
#include <string>
#include <vector>

#include "Source/ResFileKind/LoadlistFileCaps.h"
#include "Source/Res/File/tests/FileTestSupport.h"

namespace filetest {

class LoadlistTest : public FileManFixture {
 protected:
  // The link goes to the list's constructor, and it may be null when nobody waits for the files. A
  // link that is passed must stay alive as long as a capsule can still point to it.
  template <class Kind>
  Kind* LoadList(const tl_wchar* path, const std::string& bytes, FileCapWaitLink* link = nullptr) {
    Kind* list = static_cast<Kind*>(man_->RegisterFileCap(path, new (ResGetHeap()) Kind(link)));
    man_->Update();
    port_.Deliver(list, bytes);
    man_->Update();
    EXPECT_TRUE(list->IsComplete());
    return list;
  }
};

TEST(LoadlistLines, LinesAreCutAt512BytesAndTheEndGivesOneMore) {
  struct Case {
    std::string text;
    std::vector<size_t> lengths;
  };
  // The line feed is left out of the length and the carriage return is not, so "a\r\n" counts 2.
  // 600 characters give 512, 88 and the closing empty line. A line feed right after a full 512
  // bytes ends that piece and adds no empty one: the last case gives 512, 1, 0.
  const Case cases[] = {
      {"a\r\nbc\r\n", {2, 3, 0}},
      {"a\nb", {1, 1, 0}},
      {"", {0}},
      {std::string(600, 'x'), {512, 88, 0}},
      {std::string(512, 'x') + "\nz", {512, 1, 0}},
  };
  for (const Case& c : cases) {
    std::vector<size_t> seen;
    // The callback runs once per line, the empty one at the end included, and the returned count
    // must equal the number of calls.
    const tl_int32 count = LoadlistSplitLines(c.text.data(), static_cast<tl_uint32>(c.text.size()),
                                              [&](const char*, tl_uint32 length) { seen.push_back(length); });
    EXPECT_EQ(c.lengths, seen) << c.text.size();
    EXPECT_EQ(static_cast<tl_int32>(c.lengths.size()), count);
  }
}

TEST(LoadlistKinds, TheWholeLowerCasedExtensionSelectsTheKind) {
  EXPECT_EQ(10, LoadlistFileCap::KindOfPath(u"obj:/o1234.OBJBND"));
  EXPECT_EQ(18, LoadlistFileCap::KindOfPath(u"chr:/c1234.chrbnd"));
  // The extension runs from the first dot of the last path component, so this one is "chrbnd.dcx",
  // which is no kind. Dots in folder names do not count, and a backslash ends a folder just as a
  // slash does.
  EXPECT_EQ(0, LoadlistFileCap::KindOfPath(u"chr:/c1234.chrbnd.dcx"));
  EXPECT_EQ(0, LoadlistFileCap::KindOfPath(u"map:/m10/x.tpf.dcx"));
  EXPECT_EQ(8, LoadlistFileCap::KindOfPath(u"map:/a.b\\x.msb"));
  EXPECT_EQ(21, LoadlistFileCap::KindOfPath(u"map:/m10.tpfbhd"));
  EXPECT_EQ(0, LoadlistFileCap::KindOfPath(u"map:/noextension"));
}

TEST_F(LoadlistTest, ListsRequestTheirLinesWithTheirLinkAndSkipTheRest) {
  FileCapWaitLink link;
  LoadlistFileCap* list = LoadList<LoadlistFileCap>(
      u"other:/InGameStay.loadlist",
      "# resident files\r\n\r\nmap:/MapStudio/m10_00_00_00.msb\r\nmap:/m10_00_00_00/m10_00_00_00.nvmbnd\r\n"
      "C:\\game\\evil.msb\r\nobj:/o1234.OBJBND\r\nchr:/c1234.chrbnd.dcx\r\n",
      &link);
  // Seven written lines and the empty one behind the last line end make 8. Skipped lines keep an
  // entry with kind 0 and no capsule, so the index of an entry is its line number. The fifth line
  // has a known extension but is refused for its drive path.
  ASSERT_EQ(8, list->GetLineCount());
  const tl_int32 kinds[] = {0, 0, 8, 17, 0, 10, 0, 0};
  for (tl_int32 i = 0; i < 8; ++i) {
    ASSERT_NE(nullptr, list->GetEntry(i));
    EXPECT_EQ(kinds[i], list->GetEntry(i)->kind) << i;
    EXPECT_EQ(kinds[i] != 0, list->GetEntry(i)->capsule != nullptr) << i;
  }
  man_->Update();
  std::vector<std::u16string> paths;
  for (const Request& r : port_.requests) paths.push_back(r.path);
  // The list's own request comes first. Paths are requested in lower case, and the two binder
  // kinds gain ".dcx" although the list does not name it, while the layout is requested as
  // written.
  const std::vector<std::u16string> expected = {u"other:/ingamestay.loadlist", u"map:/mapstudio/m10_00_00_00.msb",
                                                u"map:/m10_00_00_00/m10_00_00_00.nvmbnd.dcx",
                                                u"obj:/o1234.objbnd.dcx"};
  EXPECT_EQ(expected, paths);
  // The link waits for the last file requested.
  EXPECT_EQ(list->GetEntry(5)->capsule, link.capsule);
  for (tl_int32 i : {2, 3}) {
    port_.Deliver(list->GetEntry(i)->capsule, "");
  }
  man_->Update();
  // Two of the three files have arrived, but neither is the one the link points to, so whoever
  // waits on it must go on waiting.
  EXPECT_FALSE(link.IsFree());
  port_.Deliver(list->GetEntry(5)->capsule, "");
  man_->Update();
  EXPECT_TRUE(link.IsFree());
  man_->ReleaseFileCap(list);
  man_->Update();
  // Releasing the list also releases the capsules it registered for its lines.
  EXPECT_EQ(nullptr, man_->FindFileCap(u"obj:/o1234.OBJBND"));
}

TEST_F(LoadlistTest, PairListsKeepUpToTwoNamesPerLine) {
  // "a", U+3000 in code page 932, "b"; then "a"; then "a#b"; then a comment.
  LoadlistlistFileCap* list = LoadList<LoadlistlistFileCap>(u"map:/WorldMsbList.worldloadlistlist",
                                                            "a\x81\x40" "b\r\na\r\na#b c\r\n#x y\r\n");
  // The test text is split in two literals because "\x40b" would be read as a single escape. In
  // it, the wide space separates names as a blank does. A "#" inside a line also separates, so
  // "a#b c" gives a and b and the third name is dropped, but at the start it makes the line a
  // comment. The fifth line is the empty one at the end.
  ASSERT_EQ(5, list->GetLineCount());
  const char16_t* first[] = {u"a", u"a", u"a", nullptr, nullptr};
  const char16_t* second[] = {u"b", nullptr, u"b", nullptr, nullptr};
  for (tl_int32 i = 0; i < 5; ++i) {
    const tl_wchar* f = list->GetFirstName(i);
    const tl_wchar* s = list->GetSecondName(i);
    // A string cannot be built from a null pointer, so an absent name is compared as "<null>" on
    // both sides.
    EXPECT_EQ(first[i] ? std::u16string(first[i]) : u"<null>", f ? std::u16string(f) : u"<null>") << i;
    EXPECT_EQ(second[i] ? std::u16string(second[i]) : u"<null>", s ? std::u16string(s) : u"<null>") << i;
  }
  man_->ReleaseFileCap(list);
  man_->Update();
}

}  // namespace filetest
