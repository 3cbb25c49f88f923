// The navigation position record over a fake mesh, the model texture residency over
// fake capsules, and the controller's matrix operations.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Source/Chr/ChrCtrl.h"
#include "Source/Chr/ChrCtrlParts.h"
#include "Source/Chr/ChrMatrixOps.h"
#include "Source/Chr/ChrNavPosition.h"
#include "Source/Chr/EnemyIns.h"
#include "Source/Field/PartTextures.h"
#include "Source/Field/WorldRes.h"
#include "Source/Chr/tests/ChrCtrlTestSupport.h"

namespace chrtest {

using namespace NS_ZARN;

namespace {

// A mesh whose search puts the character on node 7 the first time, then node 8.
class FakeNav : public ChrNavLinks {
 public:
  bool GetOwnerMeshId(const ChrIns&, tl_int32* id) override {
    *id = 42;
    return true;
  }
  // The node moves from -1 to 7, then to 8, and stays at 8 on later searches.
  tl_int32 Search(ChrNavPosition& pos, const Vec4& current, const Vec4& previous, tl_int32 flag) override {
    ++searches;
    lastFlag = flag;
    sameAsPrevious = current.x == previous.x && current.y == previous.y && current.z == previous.z;
    // Sampled here because the caller clears the field once the search is over, too late for a
    // test to see it.
    contextDuringSearch = pos.searchContext;
    pos.navMesh = &mesh;
    // Must come before the next line, which overwrites the node being saved.
    pos.prevNode = pos.node;
    pos.node = pos.node < 0 ? 7 : 8;
    return entry;
  }
  void* FillSearchContext(ChrIns&) override { return &context; }
  void MarkNode(void*, tl_int32 node, tl_int32 prev) override { marks.push_back({node, prev}); }
  void ClearNodeMark(void*, tl_int32 node) override { cleared.push_back(node); }
  // Entry 3 is the only one that can have an owner; the others answer null, as an index outside
  // the table would.
  ChrIns* GetEntryOwner(void*, tl_int32 e) override { return e == 3 ? owner : nullptr; }

  int mesh = 0, context = 0;
  tl_int32 searches = 0, lastFlag = -1, entry = -1;
  bool sameAsPrevious = false;
  void* contextDuringSearch = nullptr;
  std::vector<std::pair<tl_int32, tl_int32>> marks;
  std::vector<tl_int32> cleared;
  ChrIns* owner = nullptr;
};

// Installs the fake mesh for each test and gives the character hit points, because a record of a
// character with hp 0 does not search.
class NavTest : public ChrOnBodyTest {
 protected:
  void SetUp() override {
    ChrOnBodyTest::SetUp();
    SetChrNavLinks(&nav);
    // Has to differ from the previous position the body reports, or the first test could not see
    // Update pass two distinct points.
    body->position = Vec4{1.0f, 0.0f, 2.0f, 1.0f};
    chr->ctrl = &ctrl;
    chr->hp = 10;
  }
  void TearDown() override {
    // The installed pointer refers to a member of this fixture, so it is withdrawn before the
    // fixture is destroyed.
    SetChrNavLinks(nullptr);
    ChrOnBodyTest::TearDown();
  }
  FakeNav nav;
};

}  // namespace

TEST_F(NavTest, TheRecordFollowsTheMeshWhileOnIt) {
  ChrNavPosition pos(chr, nullptr);
  EXPECT_EQ(pos.chr, chr);
  EXPECT_EQ(pos.ownerIndex, -1);
  EXPECT_EQ(pos.node, -1);
  EXPECT_EQ(pos.meshId, -1);
  EXPECT_FALSE(pos.IsOnNavMeshWithMesh());

  pos.Update();
  EXPECT_EQ(nav.searches, 1);
  // Update searches with flag 0, whereas Relocate uses 1.
  EXPECT_EQ(nav.lastFlag, 0);
  EXPECT_FALSE(nav.sameAsPrevious);
  EXPECT_EQ(nav.contextDuringSearch, &nav.context);
  EXPECT_EQ(pos.searchContext, nullptr);  // only during the search
  EXPECT_EQ(pos.meshId, 42);
  EXPECT_EQ(pos.blockEntry, -1);          // no owner block
  EXPECT_FLOAT_EQ(pos.radius, 0.4f);
  EXPECT_FLOAT_EQ(pos.height, 1.75f);
  EXPECT_EQ(pos.chrHandle, 0x10000005);
  EXPECT_EQ(pos.node, 7);
  ASSERT_EQ(nav.marks.size(), 1u);
  // The mark carries the new node and the one before it, here -1 because the record started off
  // the mesh.
  EXPECT_EQ(nav.marks[0], std::make_pair(7, -1));
  EXPECT_TRUE(pos.IsOnNavMeshWithMesh());

  // A dead character keeps its node and searches no more; its release clears nothing
  // either, since it is off the mesh.
  chr->hp = 0;
  pos.Update();
  pos.ReleaseNode();
  EXPECT_EQ(nav.searches, 1);
  EXPECT_EQ(pos.node, 7);
  EXPECT_TRUE(nav.cleared.empty());
  chr->hp = 10;
  // The same call now clears node 7, which shows that hp alone held it back above.
  pos.ReleaseNode();
  EXPECT_EQ(nav.cleared, std::vector<tl_int32>{7});

  // In the air the node reads -1 and nothing is searched; special types never search.
  body->ground = false;
  EXPECT_EQ(pos.GetNode(), -1);
  pos.Update();
  EXPECT_EQ(nav.searches, 1);
  body->ground = true;
  // No search ran in between: the stored node survived the time in the air and was only hidden by
  // GetNode.
  EXPECT_EQ(pos.GetNode(), 7);
  for (tl_int32 type : {3, 4, 10, 11}) {
    chr->chrType = type;
    EXPECT_FALSE(pos.IsOnNavMesh()) << type;
  }
  chr->chrType = 0;
  pos.Update();
  EXPECT_EQ(pos.node, 8);
  EXPECT_EQ(pos.prevNode, 7);
  // The second search started from 7, so it gave 8 and passed 7 on as the previous node.
  EXPECT_EQ(nav.marks.back(), std::make_pair(8, 7));
}

TEST_F(NavTest, RelocateSearchesFromWhereTheCharacterIs) {
  ChrNavPosition pos(chr, nullptr);
  EnemyIns* other = new (16, TLGetDefaultHeap()) EnemyIns(nullptr, nullptr, 0x10000006, u"c2300", 7, nullptr, -1, -1);
  nav.owner = other;
  nav.entry = 3;
  // Search returns entry 3, and GetEntryOwner turns that into the other character.
  EXPECT_EQ(pos.Relocate(), other);
  EXPECT_EQ(nav.lastFlag, 1);
  // Relocate passes the current position for both points, so the old position has no influence on
  // the result.
  EXPECT_TRUE(nav.sameAsPrevious);
  nav.entry = 9;  // out of the table
  EXPECT_EQ(pos.Relocate(), nullptr);
  // The fake only borrows the owner, so the test that allocated it also frees it.
  TLDelete(other);
}

// Without installed links the navigation owner's mesh id is the map id of the block the
// character was placed in, and the character answers it as its navigation map id.
TEST_F(NavTest, TheOwnersMeshIdIsItsBlocksMapId) {
  // Passing null brings back the default links, which the next line fetches and the rest of the
  // test exercises.
  SetChrNavLinks(nullptr);
  ChrNavLinks& base = GetChrNavLinks();
  WorldInfoOwner world;
  const tl_uint32 ids[] = {0x0A000000u, 0x0A010000u};
  ASSERT_TRUE(world.BuildFromMapIdSet(ids, 2));
  tl_int32 id = -1;
  ASSERT_NE(chr->navPosition, nullptr);
  chr->navPosition->owner = nullptr;
  EXPECT_FALSE(base.GetOwnerMeshId(*chr, &id));
  // The failed lookup must leave the output as it was, still -1.
  EXPECT_EQ(id, -1);
  // Index 1 is the second id of the set, 0x0A010000.
  chr->navPosition->owner = world.GetBlockInfo(1);
  ASSERT_NE(chr->navPosition->owner, nullptr);
  EXPECT_TRUE(base.GetOwnerMeshId(*chr, &id));
  EXPECT_EQ(id, 0x0A010000);
  chr->navPosition->Update();
  EXPECT_EQ(chr->navPosition->meshId, 0x0A010000);
  EXPECT_EQ(chr->GetNavMapId(), 0x0A010000);
  // world is a local and dies before TearDown runs, so the character must not keep a pointer into
  // it.
  chr->navPosition->owner = nullptr;
}

namespace {

// A capsule handle is the address of a bool in loaded, keyed by path; a test finishes a load by
// setting that entry to true.
class FakeTextures : public PartTextureLinks {
 public:
  bool HasMaterialOverride(const void* model) override { return model == &overridden; }
  void GetLodTextureNames(const void*, std::vector<std::string>* out) override { *out = lodNames; }
  void GetResourceTextureNames(const void*, std::vector<std::string>* out) override { *out = resourceNames; }
  // The first lookup of a path inserts false, meaning not loaded yet. std::map never moves its
  // elements, so earlier handles stay valid as more paths are opened.
  void* OpenFileCapsule(const std::string& path) override {
    opened.push_back(path);
    return &loaded[path];
  }
  // Dereferences the handle, so callers have to skip null capsules.
  bool IsCapsuleLoaded(void* capsule) override { return *static_cast<bool*>(capsule); }
  void ReleaseFileCapsule(const std::string& path) override { released.push_back(path); }

  int model = 0, overridden = 0;
  std::vector<std::string> lodNames, resourceNames, opened, released;
  std::map<std::string, bool> loaded;
};

class TexturesTest : public ::testing::Test {
 protected:
  void SetUp() override { SetPartTextureLinks(&links); }
  void TearDown() override { SetPartTextureLinks(nullptr); }
  FakeTextures links;
};

}  // namespace

TEST_F(TexturesTest, OneCapsulePerUniqueNameUntilEveryOneHasLoaded) {
  // Five names with three distinct ones. The expected paths are in alphabetical order, not in the
  // order given here.
  links.lodNames = {"m10_wall", "m10_floor", "m10_wall", "m10_floor", "m10_roof"};
  PartTextureRecord record;
  // With the map flag set, area 10 selects the m10 folder under maptpf; the next test leaves it
  // unset and gets tpfbnd paths.
  record.mapFlag = true;
  record.area = 10;
  RequestPartTextures(nullptr, &links.model, &record);
  const std::vector<std::string> paths = {"maptpf:/work/m10/m10_floor.tpf", "maptpf:/work/m10/m10_roof.tpf",
                                          "maptpf:/work/m10/m10_wall.tpf"};
  EXPECT_EQ(links.opened, paths);
  EXPECT_EQ(record.capsules.size(), 3u);

  EXPECT_FALSE(ArePartTexturesLoaded(&record));
  links.loaded[paths[0]] = links.loaded[paths[1]] = true;
  // Two of three loaded is still not enough.
  EXPECT_FALSE(ArePartTexturesLoaded(&record));
  links.loaded[paths[2]] = true;
  EXPECT_TRUE(ArePartTexturesLoaded(&record));
  // The check that succeeds also empties the capsule array, so asking has a side effect.
  EXPECT_TRUE(record.capsules.empty());
  EXPECT_TRUE(ArePartTexturesLoaded(&record));  // no array: loaded

  ReleasePartTextures(&record);
  // All three paths are released although the array is already empty, so the release does not
  // depend on it.
  EXPECT_EQ(links.released, paths);
  EXPECT_EQ(record.model, nullptr);
}

TEST_F(TexturesTest, OverridesSecondModelsAndRefusedNamesOpenNothing) {
  PartTextureRecord record;
  // Only the first name gets through; the others contain a slash, a colon, or run to 33
  // characters.
  links.lodNames = {"o1234_body", "../../secret", "a:b", "averyveryverylongtexturename_0123"};
  RequestPartTextures(nullptr, &links.overridden, &record);
  // This model has no override itself. The non-null first argument is what stops the request,
  // since the same model goes through below with null there.
  RequestPartTextures(&links.overridden, &links.model, &record);
  EXPECT_TRUE(links.opened.empty());
  EXPECT_TRUE(ArePartTexturesLoaded(&record));
  RequestPartTextures(nullptr, &links.model, &record);
  EXPECT_EQ(links.opened, std::vector<std::string>{"tpfbnd:/o1234_body.tpf"});
  ReleasePartTextures(&record);
  EXPECT_EQ(links.released, std::vector<std::string>{"tpfbnd:/o1234_body.tpf"});

  // A model without a record never waits.
  EXPECT_TRUE(ArePartTexturesLoaded(nullptr));
  PartTextureRecord empty;
  EXPECT_TRUE(ArePartTexturesLoaded(&empty));
}

TEST_F(TexturesTest, TheResourceFormKeepsOneEntryPerMaterial) {
  links.resourceNames = {"c2300_a", "", "c2300_a", "x/y"};
  PartTextureRecord record;
  RequestModelTextures(&links.model, &record);
  // One slot per name, with duplicates and refused names included, unlike the part form, which
  // merges them. Slot numbers therefore keep matching the name list.
  ASSERT_EQ(record.capsules.size(), 4u);
  EXPECT_NE(record.capsules[0], nullptr);
  EXPECT_EQ(record.capsules[1], nullptr);
  EXPECT_NE(record.capsules[2], nullptr);
  EXPECT_EQ(record.capsules[3], nullptr);
  EXPECT_FALSE(AreModelTexturesLoaded(&record));
  // Slots 0 and 2 share this path, so one flag completes both, and the null slots do not hold the
  // result back.
  links.loaded["tpfbnd:/c2300_a.tpf"] = true;
  EXPECT_TRUE(AreModelTexturesLoaded(&record));
  ReleaseModelTextures(&record);
  // The shared path is released once for each slot that opened it, keeping opens and releases
  // balanced.
  EXPECT_EQ(links.released.size(), 2u);
}

TEST(ChrMatrixOps, RotationsAndTheLookMatrix) {
  Mtx34 m;
  for (auto& row : m.m)
    for (float& v : row) v = 0.0f;
  // Completes an identity rotation after the zero fill; the fourth column is left for the
  // translation.
  m.m[0][0] = m.m[1][1] = m.m[2][2] = 1.0f;
  SetTranslation(&m, Vec4{4.0f, 5.0f, 6.0f, 0.0f});
  const tl_float32 half = 1.5707963f;
  RotateMatrixByAngles(&m, Vec4{0.0f, half, 0.0f, 0.0f});
  // A quarter turn about y: the first axis becomes -z, the third +x.
  EXPECT_NEAR(m.m[2][0], -1.0f, 1e-6f);
  EXPECT_NEAR(m.m[0][2], 1.0f, 1e-6f);
  // The rotation must leave the translation alone, and w comes out as 1 although it was set from a
  // vector with w 0.
  const Vec4 t = TranslationAsPoint(m);
  EXPECT_EQ(t.x, 4.0f);
  EXPECT_EQ(t.w, 1.0f);
  // The third column is now (1, 0, 0), so its negation points along -x, with w 0 for a direction.
  const Vec4 forward = NegatedThirdColumn(m);
  EXPECT_NEAR(forward.x, -1.0f, 1e-6f);
  EXPECT_EQ(forward.w, 0.0f);

  const Vec4 reference = UpVector();
  // The inputs are not unit length, and the last is parallel to the up reference, where a plain
  // cross product of the two would vanish.
  for (const Vec4& dir : {Vec4{0.0f, 0.0f, -2.0f, 0.0f}, Vec4{1.0f, 1.0f, 0.0f, 0.0f}, Vec4{0.0f, 3.0f, 0.0f, 0.0f}}) {
    Mtx34 look;
    MakeLookMatrix(dir, &look, reference);
    const tl_float32 len = std::sqrt(dir.x * dir.x + dir.y * dir.y + dir.z * dir.z);
    // The third column is the normalised direction negated: (0, 0, -2) has length 2 and gives 1 in
    // the z row.
    EXPECT_NEAR(look.m[0][2], -dir.x / len, 1e-6f);
    EXPECT_NEAR(look.m[1][2], -dir.y / len, 1e-6f);
    EXPECT_NEAR(look.m[2][2], -dir.z / len, 1e-6f);
    // Orthonormal and right-handed.
    for (int a = 0; a < 3; ++a)
      for (int b = 0; b < 3; ++b) {
        tl_float32 dot = 0.0f;
        for (int r = 0; r < 3; ++r) dot += look.m[r][a] * look.m[r][b];
        EXPECT_NEAR(dot, a == b ? 1.0f : 0.0f, 1e-5f);
      }
    // The z part of the first column crossed with the second must equal that of the third. For (0,
    // 0, -2) this is 1; a left-handed basis would give -1.
    const tl_float32 cz = look.m[0][0] * look.m[1][1] - look.m[1][0] * look.m[0][1];
    EXPECT_NEAR(cz, look.m[2][2], 1e-5f);
  }
}

}  // namespace chrtest

namespace chrtest {

TEST(FieldRecordSearch, SubIdsAndCollection) {
  using namespace NS_ZARN;
  // A -1 in a key leaves that field open, so {5, -1, -1} accepts indices 0, 2, 3 and 4 and passes
  // over the 6.
  const FieldRecordKey records[] = {{5, 1, 1}, {6, 0, 0}, {5, 2, 7}, {5, 2, 8}, {5, 3, 9}};
  struct Case {
    FieldRecordKey key;
    bool collect;
    bool found;
    tl_int32 match;  // index of the last match
    // Stays 0 without collect, even when a record is found.
    size_t listed;
  };
  const Case cases[] = {
      {{5, -1, -1}, false, true, 0, 0},  // first match only
      {{5, -1, -1}, true, true, 4, 4},   // every match, the last one kept
      {{5, 2, -1}, true, true, 2, 1},    // the first full match ends the search
      {{5, 2, 8}, false, true, 3, 0},
      {{5, 2, 9}, false, false, -1, 0},
      {{7, -1, -1}, true, false, -1, 0},
  };
  for (const Case& c : cases) {
    FieldRecordQuery query;
    query.key = c.key;
    query.collect = c.collect;
    // Created anew for each case so that counts do not add up across searches.
    std::vector<const FieldRecordKey*> list;
    EXPECT_EQ(FindRecordById(&query, records, 5, &list), c.found);
    // Compares addresses, so the match must point into records itself, and it must be null when
    // nothing was found.
    EXPECT_EQ(query.match, c.match < 0 ? nullptr : &records[c.match]);
    EXPECT_EQ(list.size(), c.listed);
  }
}

}  // namespace chrtest
