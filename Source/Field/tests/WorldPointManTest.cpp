// Map points: handles into the POINT list, the merged entity-id table (checked against
// a brute-force model over random load and unload orders) and the lookups.
#include <algorithm>
#include <map>
#include <random>
#include <set>

#include "Source/Field/WorldPointMan.h"
#include "Source/Field/ZarnRegion.h"
#include "Source/Field/tests/FeatureTestSupport.h"

namespace featuretest {

namespace {

// Checks the table against the multiset of (id, handle) it should hold.
void ExpectTableHolds(const EntityIdTable& t, const std::multimap<tl_int32, tl_int32>& model) {
  std::vector<EntityIdPair> seq;
  for (tl_int32 i = 0; i < t.GetChunkCount(); ++i) {
    const EntityIdTable::Chunk& c = t.GetChunk(i);
    // A chunk whose block is gone must leave the list, so an empty one among the first
    // GetChunkCount() entries is an error.
    ASSERT_GT(c.count, 0);
    ASSERT_GE(c.blockSlot, 0);
    EXPECT_EQ(c.minId, c.pairs[0].entityId);
    EXPECT_EQ(c.maxId, c.pairs[c.count - 1].entityId);
    // A chunk's size comes from its own block, but its pairs need not. The merged sequence is cut
    // into pieces of these sizes, so a chunk may hold pairs of other blocks. The count is checked
    // against the block for that reason, and the contents only as a whole.
    tl_int32 fromBlock = 0;
    for (const auto& p : model) fromBlock += FeatureHandleBlock(p.second) == c.blockSlot;
    EXPECT_EQ(c.count, fromBlock) << "chunk of block " << c.blockSlot;
    for (tl_int32 k = 0; k < c.count; ++k) seq.push_back(c.pairs[k]);
  }
  // Slots behind the used ones must be blank again, with no pointer left over from a removed
  // chunk.
  for (tl_int32 i = t.GetChunkCount(); i < kWorldMaxBlocks; ++i) {
    EXPECT_EQ(t.GetChunk(i).blockSlot, -1);
    EXPECT_EQ(t.GetChunk(i).pairs, nullptr);
  }
  ASSERT_EQ(seq.size(), model.size());
  EXPECT_TRUE(std::is_sorted(seq.begin(), seq.end(),
                             [](const EntityIdPair& a, const EntityIdPair& b) { return a.entityId < b.entityId; }));
  // Sorting by id leaves the order of equal ids open. Comparing multisets ignores that order but
  // still finds a lost, doubled or altered pair.
  std::multiset<std::pair<tl_int32, tl_int32>> got, want;
  for (const EntityIdPair& p : seq) got.insert({p.entityId, p.handle});
  for (const auto& p : model) want.insert(p);
  EXPECT_EQ(got, want);
}

// Every id 0..60: -1 when the model lacks it, else a handle of that id from the last
// chunk that holds it.
void ExpectLookupsAnswer(const EntityIdTable& t, const std::multimap<tl_int32, tl_int32>& model) {
  // The random ids run from 0 to 59, so -1, 60 and 61 probe values outside both ends that must not
  // be found.
  for (tl_int32 id = -1; id <= 61; ++id) {
    std::set<tl_int32> want;
    for (tl_int32 i = 0; i < t.GetChunkCount(); ++i) {
      std::set<tl_int32> inChunk;
      for (tl_int32 k = 0; k < t.GetChunk(i).count; ++k) {
        if (t.GetChunk(i).pairs[k].entityId == id) inChunk.insert(t.GetChunk(i).pairs[k].handle);
      }
      // A later chunk replaces the set found so far. When one chunk holds the id several times,
      // any of those handles is accepted.
      if (!inChunk.empty()) want = inChunk;
    }
    const tl_int32 h = t.FindHandle(id);
    if (!model.count(id)) {
      EXPECT_EQ(h, kNoFeatureHandle) << id;
    } else {
      EXPECT_TRUE(want.count(h)) << id;
    }
  }
}

}  // namespace

// Adds the 27 blocks in random order with removals in between, then takes out the rest in another
// random order. After each step the table is compared with a plain multimap. The fixed seed makes
// a failure repeatable.
TEST(EntityIdTable, RandomLoadAndUnloadOrdersKeepTheSequenceSortedAndTheChunksRight) {
  std::mt19937 rng(1234);
  for (int round = 0; round < 40; ++round) {
    EntityIdTable table;
    std::multimap<tl_int32, tl_int32> model;
    std::vector<EntityIdMultimap> blocks(kWorldMaxBlocks);
    for (tl_int32 b = 0; b < kWorldMaxBlocks; ++b) {
      // Each block gets 1 to 12 pairs drawn from 60 ids, so the same id often turns up within a
      // block and across blocks. The handles stay unique, as k is the pair's index in its block.
      const int n = 1 + static_cast<int>(rng() % 12);
      for (int k = 0; k < n; ++k) {
        blocks[b].emplace(static_cast<tl_int32>(rng() % 60), MakeFeatureHandle(b, k));
      }
    }
    std::vector<tl_int32> order(kWorldMaxBlocks);
    for (tl_int32 i = 0; i < kWorldMaxBlocks; ++i) order[i] = i;
    std::shuffle(order.begin(), order.end(), rng);
    std::vector<tl_int32> in;
    for (tl_int32 b : order) {
      ASSERT_TRUE(table.AddBlock(b, blocks[b]));
      for (const auto& p : blocks[b]) model.insert(p);
      in.push_back(b);
      ExpectTableHolds(table, model);
      // Now and then one goes again.
      if (rng() % 3 == 0) {
        const size_t at = rng() % in.size();
        const tl_int32 gone = in[at];
        in.erase(in.begin() + static_cast<long>(at));
        table.RemoveBlock(gone);
        for (auto it = model.begin(); it != model.end();) {
          // The multimap's erase returns the next iterator, so the loop moves on by itself whether
          // or not the entry is dropped.
          it = FeatureHandleBlock(it->second) == gone ? model.erase(it) : std::next(it);
        }
        ExpectTableHolds(table, model);
        ExpectLookupsAnswer(table, model);
      }
    }
    std::shuffle(in.begin(), in.end(), rng);
    for (tl_int32 b : in) {
      table.RemoveBlock(b);
      for (auto it = model.begin(); it != model.end();) {
        it = FeatureHandleBlock(it->second) == b ? model.erase(it) : std::next(it);
      }
      ExpectTableHolds(table, model);
      ExpectLookupsAnswer(table, model);
    }
    // With the last block out no chunk remains, and a lookup in the empty table has to answer with
    // no handle.
    EXPECT_EQ(table.GetChunkCount(), 0);
    EXPECT_EQ(table.FindHandle(0), kNoFeatureHandle);
  }
}

// Each block brings one pair, so each chunk holds one. The chunks are in the order 26 to 0 while
// the ids rise from 100 to 126. The chunk of block 26 thus holds id 100, and 126, though it came
// from block 26, lies in the chunk of block 0.
TEST(EntityIdTable, TheTwentySeventhBlockTakesTheLastFreeSlotAndNoMoreFit) {
  EntityIdTable table;
  for (tl_int32 b = 0; b < kWorldMaxBlocks; ++b) {
    EntityIdMultimap ids{{100 + b, MakeFeatureHandle(b, 0)}};
    ASSERT_TRUE(table.AddBlock(b, ids));
  }
  EXPECT_EQ(table.GetChunkCount(), kWorldMaxBlocks);
  EXPECT_EQ(table.GetChunk(0).blockSlot, 26);  // the newest chunk is at the front
  EXPECT_EQ(table.FindHandle(126), MakeFeatureHandle(26, 0));
  EntityIdMultimap again{{5, MakeFeatureHandle(3, 1)}};
  EXPECT_FALSE(table.AddBlock(3, again));  // a block has one chunk at most
}

TEST(EntityIdTable, EqualIdsInTwoChunksAnswerFromTheLaterChunk) {
  EntityIdTable table;
  ASSERT_TRUE(table.AddBlock(0, EntityIdMultimap{{7, MakeFeatureHandle(0, 0)}, {9, MakeFeatureHandle(0, 1)}}));
  ASSERT_TRUE(table.AddBlock(1, EntityIdMultimap{{5, MakeFeatureHandle(1, 0)}, {7, MakeFeatureHandle(1, 1)}}));
  // Ties keep the old pair first: the sequence is 5 (b1), 7 (b0) | 7 (b1), 9 (b0), the
  // new block's chunk in front. Both chunks hold a 7; the later one answers.
  EXPECT_EQ(table.GetChunk(0).blockSlot, 1);
  EXPECT_EQ(table.GetChunk(0).pairs[1].handle, MakeFeatureHandle(0, 0));
  EXPECT_EQ(table.GetChunk(1).pairs[0].handle, MakeFeatureHandle(1, 1));
  EXPECT_EQ(table.FindHandle(7), MakeFeatureHandle(1, 1));
  // Removal goes by the handles' block, not by the chunk. Chunk 0 held 5 of block 1 and 7 of block
  // 0. The 5 and the other 7 go, and 7 and 9 of block 0 are left in that block's own chunk.
  table.RemoveBlock(1);
  EXPECT_EQ(table.FindHandle(7), MakeFeatureHandle(0, 0));
  EXPECT_EQ(table.FindHandle(5), kNoFeatureHandle);
}

class WorldPointManTest : public FeatureFixture {};

// A handle's index is the point's place in the POINT list, counting points without an entity id.
// p2 is therefore index 2 although only two of the three points are in the table.
TEST_F(WorldPointManTest, HandlesIndexThePointListAndBadHandlesFindNothing) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(10, 1)});
  MsbDesc d;
  d.regions = {Point("p0", 1000), Point("p1", -1), Point("p2", 1002)};
  const MsbView* layout = Layout(d);
  Activate(1, layout);
  WorldPointManImp man(&w);
  man.LoadBlock(1);
  EXPECT_EQ(man.GetTable().GetChunkCount(), 1);
  const MapPointRef p = man.FindPointByEntityId(1002);
  ASSERT_TRUE(p);
  EXPECT_STREQ(layout->GetEntryName(p.entry), "p2");
  // The point without an id is reached by handle only.
  EXPECT_TRUE(man.GetPointByHandle(MakeFeatureHandle(1, 1)));
  // Negative, a block slot past the last, a slot beyond the two built, an index one past the three
  // points, and a block with no layout.
  for (tl_int32 h : {-1, MakeFeatureHandle(27, 0), MakeFeatureHandle(2, 0), MakeFeatureHandle(1, 3),
                     MakeFeatureHandle(0, 0)}) {
    EXPECT_FALSE(man.GetPointByHandle(h)) << h;
  }
  // Released: its handles and ids find nothing.
  man.ReleaseBlock(1);
  // Takes the layout away as well, so neither the table nor the block can lead to a point.
  Activate(1, nullptr);
  EXPECT_FALSE(man.GetPointByHandle(MakeFeatureHandle(1, 0)));
  EXPECT_FALSE(man.FindPointByEntityId(1000));
  EXPECT_EQ(man.GetTable().GetChunkCount(), 0);
}

TEST_F(WorldPointManTest, LoadTwiceKeepsOneGenerationAndOnlyTheTerminatorMakesNoChunk) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(11, 0)});
  MsbDesc d;
  d.regions = {Point("a", 5), Point("b", 6)};
  Activate(0, Layout(d));
  Activate(1, Layout(MsbDesc{}));
  WorldPointManImp man(&w);
  man.LoadBlock(0);
  // A block can have only one chunk, so the second load has to remove the first one before it adds
  // its pairs. The result is 2 pairs, not 4.
  man.LoadBlock(0);
  man.LoadBlock(1);
  EXPECT_EQ(man.GetTable().GetChunkCount(), 1);
  EXPECT_EQ(man.GetTable().GetChunk(0).count, 2);
  EXPECT_EQ(man.GetBlockPart(0)->GetPairCount(), 2);
  EXPECT_EQ(man.GetBlockPart(1)->GetPairCount(), 0);
}

TEST_F(WorldPointManTest, OneIdInTwoBlocksAnswersFromTheLaterChunkAndSurvivesTheOthersRelease) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(11, 0)});
  MsbDesc a, b;
  a.regions = {Point("a", 77)};
  b.regions = {Point("x", 1), Point("b", 77)};
  Activate(0, Layout(a));
  Activate(1, Layout(b));
  WorldPointManImp man(&w);
  man.LoadBlock(0);
  man.LoadBlock(1);
  // Sequence 1 (b1), 77 (b0) | 77 (b1): the later chunk's 77 is block 1's.
  EXPECT_EQ(man.GetTable().FindHandle(77), MakeFeatureHandle(1, 1));
  // Block 0's pair sat in block 1's chunk until now. It must pass into block 0's own chunk when
  // block 1 leaves, or the lookup below would find nothing.
  man.ReleaseBlock(1);
  EXPECT_EQ(man.GetTable().FindHandle(77), MakeFeatureHandle(0, 0));
}

TEST_F(WorldPointManTest, TheSingletonIsMadeOnce) {
  WorldInfoOwner& w = Build({MapId(10, 0)});
  ASSERT_TRUE(WorldPointManImp::Create(&w));
  WorldPointManImp* first = WorldPointManImp::GetInstance();
  // The second call reports success without replacing the manager. Destroy at the end resets the
  // static pointer for the tests that follow.
  ASSERT_TRUE(WorldPointManImp::Create(&w));
  EXPECT_EQ(WorldPointManImp::GetInstance(), first);
  WorldPointManImp::Destroy();
  EXPECT_EQ(WorldPointManImp::GetInstance(), nullptr);
}

}  // namespace featuretest

#include "Source/DbgMenu/tests/DbgMenuTestSupport.h"

namespace featuretest {

TEST_F(WorldPointManTest, TheDebugPageListsEachLoadedBlocksIds) {
  WorldInfoOwner& w = Build({MapId(10, 2)});
  MsbDesc d;
  d.regions = {Point("p0", 1000), Point("none", -1), Point("p2", 7)};
  Activate(0, Layout(d));
  DbgMenuStaticLabelNode root(u"root");
  {
    WorldPointManImp man(&w);
    man.BuildDebugPage(&root);
    ASSERT_NE(man.GetDebugNode(), nullptr);
    DbgMenuString title;
    man.GetDebugNode()->GetText(title);
    EXPECT_EQ(std::u16string(title.c_str()), u"WORLD POINT MAN");
    man.LoadBlock(0);
    DbgMenuItemNode* block = man.GetBlockPart(0)->GetDebugNode();
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(man.GetDebugNode()->GetChildCount(), 1u);
    block->GetText(title);
    // The number counts the points with an entity id, so 2 of the 3. The lines below are sorted by
    // id, which puts 7 before 1000 although p0 comes first in the layout.
    EXPECT_EQ(std::u16string(title.c_str()), u"m10_02_00_00 (Num:2)");
    ASSERT_EQ(block->GetChildCount(), 2u);
    EXPECT_EQ(dbgmenutest::DrawnLine(*block->GetChild(0)), u"00000007:p2");
    EXPECT_EQ(dbgmenutest::DrawnLine(*block->GetChild(1)), u"00001000:p0");
    man.ReleaseBlock(0);
    EXPECT_EQ(man.GetDebugNode()->GetChildCount(), 0u);
    EXPECT_EQ(root.GetChildCount(), 1u);
  }
  EXPECT_EQ(root.GetChildCount(), 0u);  // the manager's node goes with it
}

// A region's coordinate line: its record's position under the placement of the block
// whose active layout lists the record.
TEST_F(WorldPointManTest, ARegionPageShowsItsRecordInTheListingBlocksPlacement) {
  WorldInfoOwner& w = Build({MapId(10, 0), MapId(10, 1)});
  MsbDesc d;
  d.regions = {Point("p0", 1000, kShapeSphere, {2}, 1, 2, 3)};
  MsbEntryDesc offset;
  offset.name = "ofs";
  offset.type = 9;
  offset.id = 1;
  // This moves the block by 100 on x and -10 on z. The point at (1, 2, 3) must then be shown at
  // (101, 2, -7).
  offset.typeData = reswrite::MsbMapOffsetData(100.0f, 0.0f, -10.0f);
  d.events = {offset};
  const MsbView* layout = Layout(d);
  MsbDesc other;
  other.regions = {Point("q", 5, kShapeSphere, {1})};
  const MsbView* second = Layout(other);
  MapPointParam record;
  ASSERT_TRUE(ReadMapPoint(GetMapPoint(layout, 0), &record));
  ZarnRegionSphere region;
  ASSERT_TRUE(region.Init(&record, 0));
  // Formats one region's line into a local buffer and returns it as a string, so the cases below
  // can be compared directly.
  auto line = [&](const ZarnRegion& r) {
    tl_wchar text[96];
    r.FormatCoordinateLine(text, 96);
    return std::u16string(reinterpret_cast<const char16_t*>(text));
  };
  EXPECT_EQ(line(region), u"Msb空間座標:msbResCapなし");  // no point manager, no world
  ASSERT_TRUE(WorldPointManImp::Create(&w));
  EXPECT_EQ(line(region), u"Msb空間座標:msbResCapなし");  // the layout is not in place
  // Only now does a block list the record in its active layout, which gives the line a placement
  // to work with.
  Activate(1, layout);
  EXPECT_EQ(line(region), u"(101.000, 2.000, -7.000)<Msb空間座標");
  record.position[0] = 2.5f;  // the page moves the record
  // The region reads the record each time and keeps no copy of the position: 2.5 + 100 gives
  // 102.5. The block is still found although the record no longer matches the layout's values.
  EXPECT_EQ(line(region), u"(102.500, 2.000, -7.000)<Msb空間座標");
  // Another layout in the same block does not list the record, so the line falls back to the text
  // used when no block is found.
  Activate(1, second);
  EXPECT_EQ(line(region), u"Msb空間座標:msbResCapなし");
  ZarnRegionSphere bare;
  // Without a record Init reports failure, but the line can still be formatted and says that the
  // parameter is missing.
  EXPECT_FALSE(bare.Init(nullptr, 0));
  EXPECT_EQ(line(bare), u"Msb空間座標:m_pParamなし");
  WorldPointManImp::Destroy();
}

}  // namespace featuretest
