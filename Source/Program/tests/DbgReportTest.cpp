/*
 * Writes debug report pages into a scratch folder and reads the files back to compare names,
 * layout and numbers. The fixture points the cap_dbgrep alias at that folder and fixes the clock,
 * so a report's file name is known before it is written. The clock and the world link are shared
 * by all reports through DbgReportManImp, so they are set before a report is made and cleared
 * after each test.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <sys/stat.h>

#include "ClassLibrary/Core/IO/TLFileDeviceManager.h"
#include "ClassLibrary/Core/Kernel/Heap/TLStaticHeap.h"
#include "Platform/TestSupport/PlatformTestSupport.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Program/DbgReportManImp.h"
#include "Source/Sys/MemMan.h"

namespace NS_ZARN {
namespace {

// 2 January 2015, 09:30:15, which the report names carry as 150102_093015. With the real clock
// neither the names nor the collision of two reports in one second could be predicted.
TLDateTime FixedClock() {
  TLDateTime t;
  t.SetCalendar(2015, 1, 2, 9, 30, 15, 0, true);
  return t;
}

class DbgReportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder has to exist before a report is written: the last test shows that Write fails
    // when the alias leads to a folder that is not there.
    ASSERT_EQ(0, mkdir(scratch_.Path("rep").c_str(), 0700));
    ASSERT_TRUE(TLSetFileAlias(u"cap_dbgrep", scratch_.Z("rep").c_str()));
    DbgReportManImp::SetClock(&FixedClock);
  }
  void TearDown() override {
    DbgReportManImp::SetClock(nullptr);
    // A test's world is a local of its body and is already gone here, so the link must not be left
    // pointing at it for the next test.
    DbgReportManImp::SetWorldLink(nullptr);
  }

  // The page as written (UTF-16) turned into a std::u16string; empty when absent.
  std::u16string Page(const std::string& name) {
    std::ifstream in(scratch_.Path("rep/" + name), std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::u16string text;
    // Pairs are joined low byte first, and an odd last byte is dropped. The casts to unsigned char
    // keep bytes of 0x80 and above from being sign-extended into the other half: 0x10 0x30 becomes
    // 0x3010, the opening bracket of the title.
    for (size_t i = 0; i + 1 < bytes.size(); i += 2)
      text.push_back(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                           (static_cast<unsigned char>(bytes[i + 1]) << 8)));
    return text;
  }
  bool Exists(const std::string& name) {
    struct stat st;
    return stat(scratch_.Path("rep/" + name).c_str(), &st) == 0;
  }

  gwtest::ScratchFolder scratch_{"gw-dbgreport"};
};

// A world with fixed answers, mostly different from each other, so that a swapped field shows up
// in the page text.
class FixedWorld : public DbgReportWorldLink {
 public:
  bool GetPlayer(Player& p) override {
    p.mapName = u"m10_01_00_00";
    p.partName = u"c0000_0000";
    p.position = {1.0f, 2.0f, 3.0f, 1.0f};
    p.speed = 4.5f;
    p.blockPosition = {-1.0f, 2.0f, -3.0f, 1.0f};
    p.angles = {0.0f, 1.0f, 0.0f, 0.0f};
    return true;
  }
  bool GetCamera(Camera& c) override {
    c.position = {5.0f, 6.0f, 7.0f, 1.0f};
    // Without a block the page prints dashes for msPos, so the camera's block position is left
    // unset.
    c.hasBlock = false;
    c.angles = {0.5f, 0.0f, 0.0f, 0.0f};
    return true;
  }
};

TEST_F(DbgReportTest, APageRecordsTheMomentUnderItsTimedName) {
  MemMan::Create();
  ASSERT_NE(nullptr, TLKR::TLGameHeap0::GetAllocator()->Allocate(64));  // MAIN exists
  DbgReport report(DbgReport::kFrameRate);
  ASSERT_TRUE(report.GetCapture());
  EXPECT_EQ(std::u16string(u"dbgreport_FrameRate_150102_093015"), report.GetName().c_str());
  tl_wchar path[128];
  // The path is the alias, the name and the .html ending; through the alias the file lands in the
  // scratch folder, where Page finds it.
  DbgReport::FormatPath(path, 128, report.GetName().c_str());
  EXPECT_EQ(std::u16string(u"cap_dbgrep:/dbgreport_FrameRate_150102_093015.html"), path);
  ASSERT_TRUE(report.Write());

  const std::u16string page = Page("dbgreport_FrameRate_150102_093015.html");
  const std::u16string head =
      u"<html><head><title>\n【ZARN:DBGREP】dbgreport_FrameRate_150102_093015\n</title></head><body>\n"
      u"dbgreport_FrameRate_150102_093015<br>\n"
      u"<img src='dbgreport_FrameRate_150102_093015.bmp' width='600' height='338'><br>\n"
      u"FPS:0.0<br>\n"
      u"MAIN> FREE:";
  // The expected head stops at "FREE:" because the heap figures after it are not fixed. The
  // comparison starts at offset 0, so a byte order mark in front would fail it.
  ASSERT_EQ(head, page.substr(0, head.size()));
  EXPECT_NE(std::u16string::npos, page.find(u"<br>\nLOCAL> FREE:"));
  EXPECT_NE(std::u16string::npos, page.find(u"  MAX:"));
  EXPECT_NE(std::u16string::npos, page.find(u"  NUM:"));
  const std::u16string tail = u"#PlayerInfo<br>\n none<br>\n#CameraInfo<br>\n none<br>\n\n</body></html>\n";
  // Guards the subtraction below: with a page shorter than the tail the unsigned offset would wrap
  // and substr would throw.
  ASSERT_GE(page.size(), tail.size());
  EXPECT_EQ(tail, page.substr(page.size() - tail.size()));
  MemMan::DestroyForTesting();
}

TEST_F(DbgReportTest, ASecondReportInTheSameSecondTakesTheNextFreeName) {
  DbgReport first(DbgReport::kDrawGroup);
  ASSERT_TRUE(first.Write());
  // Each report is written before the next is made, so the earlier page is already in the folder.
  // The first name has no suffix and the count begins at _2.
  DbgReport second(DbgReport::kDrawGroup);
  ASSERT_TRUE(second.Write());
  DbgReport third(DbgReport::kDrawGroup);
  ASSERT_TRUE(third.Write());
  EXPECT_EQ(std::u16string(u"dbgreport_DrawGroup_150102_093015"), first.GetName().c_str());
  EXPECT_EQ(std::u16string(u"dbgreport_DrawGroup_150102_093015_2"), second.GetName().c_str());
  EXPECT_EQ(std::u16string(u"dbgreport_DrawGroup_150102_093015_3"), third.GetName().c_str());
  EXPECT_TRUE(Exists("dbgreport_DrawGroup_150102_093015.html"));
  const std::u16string page = Page("dbgreport_DrawGroup_150102_093015_2.html");
  // The picture's name follows the suffixed page name, so the second page does not show the first
  // one's picture.
  EXPECT_NE(std::u16string::npos, page.find(u"<img src='dbgreport_DrawGroup_150102_093015_2.bmp'"));
}

TEST_F(DbgReportTest, WorldSectionsAndCommentShowWhenPresent) {
  FixedWorld world;
  DbgReportManImp::SetWorldLink(&world);
  DbgReport report(DbgReport::kTest);
  report.SetComment(u"flicker");
  ASSERT_TRUE(report.Write());
  const std::u16string page = Page("dbgreport_Test_150102_093015.html");
  // The comment takes the name's place in the title only; the file is still named by kind and
  // time.
  EXPECT_EQ(0u, page.find(u"<html><head><title>\n【ZARN:DBGREP】flicker\n</title>"));
  // The speed stands in the second brackets after igPos. Angles are given in radians and again in
  // degrees: 1.00 * 180 / pi = 57.30, and 0.50 gives 28.65 for the camera below.
  EXPECT_NE(std::u16string::npos,
            page.find(u"#PlayerInfo<br>\n m10_01_00_00 [c0000_0000]<br>\n"
                      u" [igPos](1.00 2.00 3.00)(4.50) [msPos](-1.00 2.00 -3.00)<br>\n"
                      u" [Ang]rad(0.00 1.00 0.00) deg(0.00 57.30 0.00)<br>\n"));
  EXPECT_NE(std::u16string::npos,
            page.find(u"#CameraInfo<br>\n [igPos](5.00 6.00 7.00) [msPos](--, --, --)<br>\n"
                      u" [Ang]rad(0.50 0.00 0.00) deg(28.65 0.00 0.00)<br>\n"));
}

TEST_F(DbgReportTest, EntriesReportOnlyWithDecideAndTheHundredfoldModifier) {
  DbgMenuStaticLabelNode root(u"root");
  DbgReportManImp::Create(&root);
  DbgReportManImp* man = DbgReportManImp::GetInstance();
  ASSERT_NE(nullptr, man);
  ASSERT_NE(nullptr, man->GetDebugNode());
  ASSERT_EQ(2u, man->GetDebugNode()->GetChildCount());
  DbgMenuItem* frameRate = man->GetDebugNode()->GetChild(1);
  DbgMenuInput input;
  // Either flag alone, or none, must write nothing; only both together make a report.
  for (tl_uint32 flags : {DbgMenuInput::kDecide, DbgMenuInput::kTimes100, 0u}) {
    input.flags = flags;
    frameRate->Update(input, 0);
  }
  EXPECT_FALSE(Exists("dbgreport_FrameRate_150102_093015.html"));
  input.flags = DbgMenuInput::kDecide | DbgMenuInput::kTimes100;
  frameRate->Update(input, 0);
  EXPECT_TRUE(Exists("dbgreport_FrameRate_150102_093015.html"));
  // The input still holds both flags, so the first entry reports at once.
  man->GetDebugNode()->GetChild(0)->Update(input, 0);
  EXPECT_TRUE(Exists("dbgreport_DrawGroup_150102_093015.html"));

  EXPECT_EQ(std::u16string(u"テスト"), DbgReportManImp::GetEntryText(-1));
  // The page has entries 0 and 1, so 2 is the first index past them.
  EXPECT_EQ(std::u16string(u"unknown"), DbgReportManImp::GetEntryText(2));
  // Destroying the manager also takes its node out of the root, which lives on.
  DbgReportManImp::Destroy();
  EXPECT_EQ(0u, root.GetChildCount());
  // Without a root there is no page.
  DbgReportManImp::Create(nullptr);
  EXPECT_EQ(nullptr, DbgReportManImp::GetInstance()->GetDebugNode());
  DbgReportManImp::Destroy();
}

TEST_F(DbgReportTest, AReportWithoutANameOrFolderWritesNothing) {
  // Kind 7 yields no name, and both the capture and the write refuse to go on without one.
  DbgReport unnamed(7);
  EXPECT_FALSE(unnamed.GetCapture());
  EXPECT_FALSE(unnamed.Write());
  // Setting the alias succeeds although the folder does not exist. The kind is a good one here, so
  // the failure of Write comes from the folder alone.
  ASSERT_TRUE(TLSetFileAlias(u"cap_dbgrep", scratch_.Z("missing/deeper").c_str()));
  DbgReport report(DbgReport::kTest);
  EXPECT_FALSE(report.Write());
}

}  // namespace
}  // namespace NS_ZARN
