// The world tables: building from ids, names and load lists, the lookups, the
// capacities, the block transforms and the area layout lists.
#include <gtest/gtest.h>

#include "Source/Field/tests/WorldTestSupport.h"
#include "Source/ResFileKind/LoadlistFileCaps.h"

namespace worldtest {

// The fixture's recorder logs a hook by its name alone, so two slots sharing one name could not be
// told apart in a test's log. The inner loop stops at j < i, which compares each pair once and no
// slot with itself.
TEST(WorldHooks, EverySlotHasItsOwnName) {
  for (tl_int32 i = 0; i < kWorldHookCount; ++i) {
    // A null name has to stop the test here, because the string comparison below and the
    // recorder's std::string log both need a real string.
    ASSERT_NE(GetWorldHookName(static_cast<WorldHook>(i)), nullptr);
    for (tl_int32 j = 0; j < i; ++j) {
      EXPECT_STRNE(GetWorldHookName(static_cast<WorldHook>(i)), GetWorldHookName(static_cast<WorldHook>(j)));
    }
  }
}

// The top byte of a map id is the area number and the next byte the block number, so 0x0A010000 is
// area 10, block 1. The ids go in descending, which shows that the build sorts them.
TEST(WorldTables, AreasAndBlocksInAscendingMapIdOrder) {
  WorldInfoOwner world;
  const tl_uint32 ids[] = {0x0C000000u, 0x0A010000u, 0x0A000000u};
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 3));
  ASSERT_EQ(world.GetAreaCount(), 2);
  ASSERT_EQ(world.GetBlockCount(), 3);
  EXPECT_EQ(world.GetAreaResCount(), 2);
  EXPECT_EQ(world.GetBlockResCount(), 3);
  const WorldAreaInfo* a0 = world.GetAreaInfo(0);
  const WorldAreaInfo* a1 = world.GetAreaInfo(1);
  EXPECT_EQ(a0->GetAreaMapId(), 0x0A000000u);
  EXPECT_EQ(a0->GetWorldBlockIndexTop(), 0);
  EXPECT_EQ(a0->GetBlockCount(), 2);
  EXPECT_EQ(a1->GetAreaMapId(), 0x0C000000u);
  // Area 10 fills world blocks 0 and 1, so area 12 starts at 2. A block's world index is its
  // area's top plus its index within the area, here 2 + 0.
  EXPECT_EQ(a1->GetWorldBlockIndexTop(), 2);
  EXPECT_EQ(a1->GetBlockCount(), 1);
  EXPECT_EQ(a1->GetBlock(0), world.GetBlockInfo(2));
  EXPECT_EQ(world.GetBlockInfo(1)->GetMapId(), 0x0A010000u);
  EXPECT_EQ(world.GetBlockInfo(1)->GetAreaBlockIndex(), 1);
  EXPECT_EQ(world.GetBlockInfo(2)->GetArea(), a1);
  EXPECT_EQ(world.GetBlockRes(2)->GetAreaRes(), world.GetAreaRes(1));

  // The area lookup takes a whole map id but matches by area: block 5 of area 12 is not in the
  // table, yet area index 1 comes back.
  EXPECT_EQ(world.FindAreaIndex(0x0C050000u), 1);
  EXPECT_EQ(world.FindAreaIndexByAreaNo(10), 0);
  EXPECT_EQ(world.FindAreaIndexByAreaNo(11), -1);
  EXPECT_EQ(world.FindBlockIndex(10, 1), 1);
  EXPECT_EQ(world.FindBlockIndex(12, 0), 2);
  EXPECT_EQ(world.FindBlockIndex(12, 1), -1);
  EXPECT_EQ(world.FindBlockIndexByMapId(0x0A010000u), 1);
  // This lookup compares the whole id, so a difference in the last byte alone is a miss even
  // though area 10, block 1 exists.
  EXPECT_EQ(world.FindBlockIndexByMapId(0x0A010001u), -1);
  EXPECT_EQ(world.FindBlockIndexOfLayout(nullptr), -1);
}

// Sorting leaves 0x0A010001 at index 0 and 0x0A010002 at index 1. Both are area 10, block 1, so
// the lookup by numbers stops at the first and the second has to be asked for by its full id.
TEST(WorldTables, SameAreaAndBlockNumbersAreFoundFirstByNumberAndApartById) {
  WorldInfoOwner world;
  const tl_uint32 ids[] = {0x0A010002u, 0x0A010001u, 0x0A010001u};
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 3));
  EXPECT_EQ(world.GetBlockCount(), 2);  // a set: each id once
  EXPECT_EQ(world.FindBlockIndex(10, 1), 0);
  EXPECT_EQ(world.FindBlockIndexByMapId(0x0A010002u), 1);
}

TEST(WorldTables, AnEmptyListBuildsNothing) {
  WorldInfoOwner world;
  EXPECT_FALSE(world.BuildFromMapIds(nullptr, 0));
  EXPECT_FALSE(world.Build(nullptr, 0, nullptr));
  EXPECT_EQ(world.GetAreaCount(), 0);
  EXPECT_EQ(world.GetBlockCount(), 0);
  EXPECT_EQ(world.FindAreaIndex(0x0A000000u), -1);
  EXPECT_EQ(world.FindAreaIndexByAreaNo(10), -1);
  EXPECT_EQ(world.FindBlockIndex(10, 0), -1);
  EXPECT_EQ(world.FindBlockIndexByMapId(0x0A000000u), -1);
  // An index past the table gives null rather than a record, so a caller must check before using
  // the result.
  EXPECT_EQ(world.GetBlockInfo(0), nullptr);
  EXPECT_TRUE(world.IsBlockActive(0));  // an invalid index counts as active
}

TEST(WorldTables, TheTablesKeepTheirCapacities) {
  // 12 areas of 3 blocks: the ninth area is the last, and it is cut at 27 blocks.
  std::vector<tl_uint32> ids;
  for (tl_uint32 a = 10; a < 22; ++a) {
    // The shifts bind tighter than the or, so a = 18 and b = 2 give 0x12020000.
    for (tl_uint32 b = 0; b < 3; ++b) ids.push_back(a << 24 | b << 16);
  }
  WorldInfoOwner world;
  ASSERT_TRUE(world.BuildFromMapIds(ids.data(), static_cast<tl_int32>(ids.size())));
  EXPECT_EQ(world.GetAreaCount(), 9);
  EXPECT_EQ(world.GetBlockCount(), 27);
  // World block 26 is area index 8, block 2, as 8 * 3 + 2 = 26. Area index 8 is number 18, which
  // is 0x12.
  EXPECT_EQ(world.GetBlockInfo(26)->GetMapId(), 0x12020000u);
  EXPECT_EQ(world.FindAreaIndexByAreaNo(19), -1);

  // One area of 30 blocks: 27 of them.
  ids.clear();
  for (tl_uint32 b = 0; b < 30; ++b) ids.push_back(0x0A000000u | b << 16);
  // The same owner is built again without a Clear, and the counts below show that the new table
  // replaces the old one instead of adding to it.
  ASSERT_TRUE(world.BuildFromMapIds(ids.data(), 30));
  EXPECT_EQ(world.GetAreaCount(), 1);
  EXPECT_EQ(world.GetAreaInfo(0)->GetBlockCount(), 27);
  EXPECT_EQ(world.GetBlockCount(), 27);
}

// The id is read from the file name whatever folder, slash style or extension surrounds it. The
// names list m12 before m10, and the table still comes out in id order.
TEST(WorldTables, NamesGiveIdsAndShortOrNullNamesAreLeftOut) {
  const tl_wchar* names[] = {u"map:/MapStudio/m12_00_00_00.msb", nullptr, u"m10", u"N:\\a\\m10_01_00_00.msb", u""};
  WorldInfoOwner world;
  ASSERT_TRUE(world.Build(names, 5, nullptr));
  ASSERT_EQ(world.GetBlockCount(), 2);
  EXPECT_EQ(world.GetBlockInfo(0)->GetMapId(), 0x0A010000u);
  EXPECT_EQ(world.GetBlockInfo(1)->GetMapId(), 0x0C000000u);
  // An area and a block number are not enough: the name needs all four parts. The failed build
  // also drops the two blocks of the build before it.
  const tl_wchar* shortOnly[] = {u"m10_01"};
  EXPECT_FALSE(world.BuildFromMapNames(shortOnly, 1));
  EXPECT_EQ(world.GetBlockCount(), 0);
}

TEST(WorldTables, AnInactiveBlockTransformsNothing) {
  WorldInfoOwner world;
  const tl_uint32 id = 0x0A000000u;
  ASSERT_TRUE(world.BuildFromMapIds(&id, 1));
  const tl_float32 p[3] = {1.5f, -2.0f, 3.25f};
  tl_float32 out[3] = {};
  // The output comes first and the block last. The three inputs are exact in binary, so an
  // untouched copy can be compared without a tolerance.
  WorldBlockInfo::TransformPoint(out, p, *world.GetBlockInfo(0));
  EXPECT_EQ(out[0], 1.5f);
  EXPECT_EQ(out[1], -2.0f);
  EXPECT_EQ(out[2], 3.25f);
}

// Adds layouts loaded straight through MsbMan to the world fixture. A test puts what it loads into
// loaded_, and TearDown gives it back.
class WorldLayoutTest : public WorldFixture {
 protected:
  // Writes a layout file from the description, by default an empty one, and loads it under the
  // name; the map id is later taken from that name.
  MsbResCap* Layout(const tl_wchar* name, const reswrite::MsbDesc& desc = reswrite::MsbDesc()) {
    const std::string bytes = reswrite::WriteMsb(desc);
    return MsbMan::GetInstance()->LoadMsb(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  void TearDown() override {
    // This has to run before the base TearDown, which destroys the MsbMan that the layouts are
    // released to.
    for (MsbResCap* l : loaded_) MsbMan::GetInstance()->ReleaseMsb(l);
    WorldFixture::TearDown();
  }
  std::vector<MsbResCap*> loaded_;
};

TEST_F(WorldLayoutTest, AreaInfoListsUpToEightLayoutsOfItsArea) {
  AreaInfoOwner area(0x0A000000u);
  std::vector<MsbResCap*> l;
  for (int b = 0; b < 9; ++b) {
    // The digit is made by adding b to the character 0, which works while b stays below 10: b = 2
    // gives m10_02_00_00.
    const std::u16string name = u"m10_0" + std::u16string(1, u'0' + b) + u"_00_00";
    l.push_back(Layout(name.c_str()));
  }
  l.push_back(Layout(u"m11_00_00_00"));
  loaded_ = l;
  EXPECT_EQ(area.AddMap(l[9]), -1);  // another area
  for (int b = 0; b < 8; ++b) EXPECT_EQ(area.AddMap(l[b]), b);
  // The list is already full at this point, so a layout that is listed is looked for before the
  // capacity is tested, and its old slot is answered.
  EXPECT_EQ(area.AddMap(l[3]), 3);   // listed already
  EXPECT_EQ(area.AddMap(l[8]), -1);  // a ninth
  EXPECT_EQ(area.AddMap(nullptr), -1);
  EXPECT_EQ(area.GetCount(), 8);
  EXPECT_EQ(area.GetMapId(2), 0x0A020000u);
  EXPECT_EQ(area.GetMapId(8), kNoMapId);
  EXPECT_EQ(area.GetMapId(-1), kNoMapId);

  // The table finds a layout's block by its map id.
  WorldInfoOwner world;
  const tl_uint32 ids[] = {0x0A000000u, 0x0A020000u};
  ASSERT_TRUE(world.BuildFromMapIds(ids, 2));
  // Layout 2 is m10_02_00_00, id 0x0A020000, which is world block 1. Layout 1 is in the same area,
  // but its own id was not built.
  EXPECT_EQ(world.FindBlockIndexOfLayout(l[2]), 1);
  EXPECT_EQ(world.FindBlockIndexOfLayout(l[1]), -1);
}

TEST_F(WorldLayoutTest, TablesFromTheLayoutsOfALoadList) {
  // Plain lines until tools/ has the load-list writer.
  LoadlistFileCap* list = static_cast<LoadlistFileCap*>(
      man_->RegisterFileCap(u"other:/m10.loadlist", new (ResGetHeap()) LoadlistFileCap()));
  // The list was registered with the file manager directly, so the test enters it in the source's
  // records by hand.
  source.held[list] = 1;
  source.paths[list] = "other:/m10.loadlist";
  man_->Update();
  port_.Deliver(list, "map:/MapStudio/m12_00_00_00.msb\r\nmap:/MapStudio/m10_01_00_00.msb\r\n"
                      "map:/m10_01_00_00/m10_01_00_00.mcp\r\nmap:/MapStudio/m10_00_00_00.msb\r\n");
  // Request 0 was the list itself, so the loop below starts with the requests that reading the
  // list adds.
  delivered_ = 1;
  man_->Update();
  // The list counts as complete once its own text is read, while the files it names are still to
  // come.
  ASSERT_TRUE(list->IsComplete());
  // The layouts the list requested arrive.
  for (; delivered_ < port_.requests.size(); ++delivered_) {
    FileCap* cap = static_cast<FileCap*>(port_.requests[delivered_].owner);
    // A layout capsule needs bytes that parse as a layout; for the others a single byte will do.
    port_.Deliver(cap, dynamic_cast<MsbFileCap*>(cap) ? reswrite::WriteMsb(reswrite::MsbDesc()) : "x");
  }
  man_->Update();

  WorldInfoOwner world;
  ASSERT_TRUE(world.Build(nullptr, 0, list));
  // Three of the four lines name layouts. The .mcp line adds no block.
  ASSERT_EQ(world.GetBlockCount(), 3);
  EXPECT_EQ(world.GetAreaCount(), 2);
  EXPECT_EQ(world.GetBlockInfo(0)->GetMapId(), 0x0A000000u);
  EXPECT_EQ(world.GetBlockInfo(2)->GetMapId(), 0x0C000000u);

  AreaInfoOwner area(0x0A000000u);
  EXPECT_EQ(area.CollectMaps(*list), 2);
  // The area list keeps the order of the load list, where block 1 comes before block 0, unlike the
  // sorted world table. The m12 layout is passed over as another area's.
  EXPECT_EQ(area.GetMapId(0), 0x0A010000u);
  world.Clear();
  source.held.erase(list);
  man_->ReleaseFileCap(list);

  // A list that names no layout builds nothing.
  LoadlistFileCap* empty = static_cast<LoadlistFileCap*>(
      man_->RegisterFileCap(u"other:/none.loadlist", new (ResGetHeap()) LoadlistFileCap()));
  man_->Update();
  port_.Deliver(empty, "# nothing here\r\n\r\nmap:/m10_01_00_00/m10_01_00_00.mcp\r\n");
  delivered_ = port_.requests.size();
  man_->Update();
  ASSERT_TRUE(empty->IsComplete());
  EXPECT_FALSE(world.BuildFromLoadList(*empty));
  // The last line of the list does contain m10_01_00_00, but in the path of another file kind, and
  // that makes no block.
  EXPECT_EQ(world.FindBlockIndex(10, 1), -1);
  EXPECT_EQ(world.FindAreaIndex(0x0A010000u), -1);
  man_->ReleaseFileCap(empty);
}

}  // namespace worldtest

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace worldtest {

TEST(WorldDebug, EveryRecordHasItsLabelUnderTheRootUntilClear) {
  // Declared before the world so that it is destroyed after it, as the world's labels hang under
  // this node.
  DbgMenuStaticLabelNode root(u"root");
  WorldInfoOwner world;
  world.SetDebugRoot(&root);
  const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u, 0x0C000000u};
  ASSERT_TRUE(world.BuildFromMapIds(ids, 3));
  ASSERT_EQ(root.GetChildCount(), 12u);  // world, 2 areas, 3 blocks; resources, 2 areas, 3 blocks
  // The text is made afresh at each call, so the checks below see state changed after the build.
  // Indexes 0 to 5 are the world, areas and blocks; 6 to 11 repeat that order for the resources.
  auto title = [&](size_t i) { return dbgmenutest::Title(*static_cast<DbgMenuNode*>(root.GetChild(i))); };
  EXPECT_EQ(title(0), u"WorldInfo (AreaNum:2 BlockNum:3 isLock:0)");
  EXPECT_EQ(title(2), u"AreaNo:12 WorldAreaIdx:1 WorldBlockIdxTop:2 BlockNum:1 IsLock:0");
  EXPECT_EQ(title(4), u" m10_01_00_00 WorldBlockIdx:1 AreaBlockIdx:1 IsLock:0");
  world.SetCurrentMapId(0x0A010000u);
  EXPECT_EQ(title(6), u"WorldRes m10_01_00_00 m??_??_??_??");
  world.GetAreaRes(0)->SetDebugActivation(true);
  world.GetAreaRes(0)->Evaluate();
  EXPECT_EQ(title(7), u"AreaNo:10 要×計○目×状0");
  WorldBlockRes* block = world.GetBlockRes(0);
  block->SetKeepRequest(true);
  block->Evaluate();
  EXPECT_EQ(title(9), u" m10_00_00_00 制×強×計●要×目×状0");

  DbgMenuItemNode* node = static_cast<DbgMenuItemNode*>(root.GetChild(9));
  ASSERT_EQ(node->GetChildCount(), 23u);
  // The line draws the highest bit first in groups of eight: 0x80, 0x00, 0x01, 0x01 gives a mark
  // at the very left and one at the right end of the third and fourth groups.
  block->Mask(WorldBlockRes::kBRNaviGroup).words[1] = 0x80000101u;
  EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(9)),
            u"BRNaviGroup>■□□□□□□□ □□□□□□□□ □□□□□□□■ □□□□□□□■");
  EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(20)), u"×MSB ×MCG ×MCP ×NVMBND ×BREAKOBJ ×TALKESDBND");
  EXPECT_EQ(dbgmenutest::DrawnLine(*node->GetChild(21)), u"×REMOUNT ×hiHKXBHD ×loHKXBHD");

  world.Clear();
  EXPECT_EQ(root.GetChildCount(), 0u);
}

}  // namespace worldtest
