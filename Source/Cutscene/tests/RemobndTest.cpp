/*
 * Builds cutscene bundles in memory with the writer tools, loads them through RemobndMan and
 * checks the scene, cuts, cameras, skeletons and time act that come out. The small builders at the
 * top make one member each, and Bundle packs them into the bytes that a test hands to Load. The
 * fixture brings up the physics kit first and the manager second, and takes them down in reverse.
 * A loaded capsule is shared by name and counted, so a fixture test must release as often as it
 * loads, or TearDown reports capsules left over.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Reflection/TLRuntimeClass.h"
#include "Platform/Physics/hkBase.h"
#include "Platform/Physics/hkaAnimation.h"
#include "Source/Anim/TaeDat.h"
#include "Source/CameraTrack/SibcamDat.h"
#include "Source/Cutscene/RemoScnDat.h"
#include "Source/Cutscene/RemobndResCap.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/sibcamwrite/SibcamWriter.h"
#include "tools/taewrite/TaeWriter.h"

using namespace NS_ZARN;

namespace remobndtest {

// A camera track whose camera node starts at `first`.
std::string Camera(int first) {
  // One node with a single key on its first frame, covering 31 frames: Camera(5) runs from 5 to
  // 35. The tests tell tracks apart by that first frame.
  gwtools::SibcamFile f;
  gwtools::SibcamNode n;
  n.firstFrame = first;
  n.lastFrame = first + 30;
  gwtools::SibcamElement e;
  gwtools::SibcamKey k;
  k.frame = first;
  k.translation = gwtools::SibcamVec{1, 2, 3};
  e.keys = {k};
  n.elements.push_back(e);
  f.nodes.push_back(n);
  return gwtools::WriteSibcam(f);
}

// A skeleton whose root bones are named after placed parts.
std::string Skeleton(const std::vector<gwtools::HkxBone>& bones) {
  gwtools::HkxSkeleton s;
  s.name = "parts";
  s.bones = bones;
  // The clip is posed on the same skeleton, so the packfile carries a binding as well as bones;
  // MembersAreGroupedIntoCuts expects both.
  gwtools::HkxFile file = gwtools::AnimationFile(s, gwtools::PoseClip(s, 1.0f, 2), true);
  return gwtools::WriteHkx(file);
}

// Bone order matters here: a test looks for two bones with "o1234_0000" at index 1.
std::string Parts() {
  gwtools::HkxBone a, b;
  a.name = "c0000_0000";
  b.name = "o1234_0000";
  return Skeleton({a, b});
}

// Makes one animation per id, each with a single event. A cut finds its animation by cut number,
// so TimeAct({2}) serves cut 2 whatever its index in the scene.
std::string TimeAct(const std::vector<int>& ids) {
  gwtools::TaeFileDesc d;
  for (int id : ids) {
    gwtools::TaeAnimDesc a;
    a.id = id;
    a.events.push_back(gwtools::TaeEventDesc{0.0f, 0.5f, 0, {}, true});
    d.anims.push_back(a);
  }
  return gwtools::WriteTae(d);
}

// The folder in `name` decides the cut and the extension decides how `data` is read, so a test
// steers the loader through the name alone.
struct Member {
  std::u16string name;
  std::string data;
};

// Members are written in the order given, with ids counting up from 0. Tests lean on that order:
// the first camera of a cut is kept, while the last scene time act wins.
std::string Bundle(const std::vector<Member>& members, gwtools::Bnd3Options options = gwtools::Bnd3Options()) {
  std::vector<gwtools::Bnd3Entry> entries;
  std::uint32_t id = 0;
  for (const Member& m : members) {
    gwtools::Bnd3Entry e;
    e.id = id++;
    e.name = m.name;
    e.data = m.data;
    entries.push_back(e);
  }
  std::string file, data;
  // EXPECT rather than ASSERT, because gtest's fatal assertions can only be used in functions that
  // return void.
  EXPECT_TRUE(gwtools::WriteBnd3(entries, options, file, data, nullptr));
  return file;
}

// The kit's memory and the bundle manager for every test.
class RemobndTest : public ::testing::Test {
 protected:
  // The base system is given the router, so the memory has to be set up first. gtest runs SetUp
  // after this constructor and TearDown before the destructor, so the manager lives wholly within
  // the kit's lifetime.
  RemobndTest() {
    router_ = hkMemoryInitUtil::initFreeList(&memory_, hkMemorySystem::FrameInfo(0));
    hkBaseSystem::init(router_, nullptr, nullptr);
  }
  ~RemobndTest() override {
    // Reverse of the constructor. `memory_` is destroyed only after this body, so blocks freed by
    // either quit call still reach a live allocator.
    hkBaseSystem::quit();
    hkMemoryInitUtil::quit();
  }
  void SetUp() override { ASSERT_TRUE(RemobndMan::Create()); }
  void TearDown() override {
    // Counted before Destroy, since Count reaches the table through the manager instance.
    EXPECT_EQ(Count(), 0) << "capsules left";
    RemobndMan::Destroy();
    EXPECT_EQ(RemobndMan::GetInstance(), nullptr);
  }

  static RemobndMan* Man() { return RemobndMan::GetInstance(); }
  static int Count() {
    int n = 0;
    Man()->GetTable().ForEach([&](ResCap*) { ++n; });
    return n;
  }
  // Each call takes a reference, also when it finds a capsule that is already loaded, and needs
  // its own ReleaseRemobnd.
  RemobndResCap* Load(const char16_t* name, const std::string& bytes) {
    RemobndResCap* c = Man()->LoadRemobnd(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
    EXPECT_NE(c, nullptr);
    return c;
  }

  class KitMemory : public hkMemoryAllocator {
   public:
    // std::aligned_alloc wants a size that is a multiple of the alignment, so n is rounded up to
    // 16: 20 becomes 35 / 16 * 16 = 32.
    void* blockAlloc(int n) override { return std::aligned_alloc(16, (static_cast<std::size_t>(n) + 15) / 16 * 16); }
    void blockFree(void* p, int) override { std::free(p); }
  };
  KitMemory memory_;
  hkMemoryRouter* router_ = nullptr;
};

// Runs without the fixture, as looking up the class record needs neither the physics kit nor a
// manager.
TEST(RemobndClass, CapsuleRegistersWithBaseResCap) {
  const TLRF::TLRuntimeClass* record = TLRF::TLRuntimeClass::FindByName("RemobndResCap");
  ASSERT_NE(record, nullptr);
  ASSERT_NE(record->GetBaseClass(), nullptr);
  EXPECT_STREQ(record->GetBaseClass()->GetName(), "ResCap");
}

// Cut 1 is listed before cut 0 in the bundle, yet index 0 must be cut 0: cuts are expected in
// order of their number, not of their first member. The .txt member must add nothing to its cut.
TEST_F(RemobndTest, MembersAreGroupedIntoCuts) {
  const std::string bundle = Bundle({{u"\\cut0001\\a.sibcam", Camera(5)},
                                     {u"\\cut0001\\b.sibcam", Camera(7)},
                                     {u"\\cut0000\\x.hkx", Parts()},
                                     {u"\\cut0000\\notes.txt", "text"}});
  RemobndResCap* c = Load(u"scn100000", bundle);
  const RemoScnDat* s = c->GetScnDat();
  ASSERT_NE(s, nullptr);
  EXPECT_EQ(s->GetName(), c->GetName());  // the capsule's own name
  EXPECT_EQ(s->GetTimeAct(), nullptr);
  ASSERT_EQ(s->GetCutCount(), 2);
  const RemoCutDat* cut0 = s->GetCut(0);
  const RemoCutDat* cut1 = s->GetCut(1);
  EXPECT_EQ(cut0->GetCutNo(), 0);
  EXPECT_EQ(cut0->GetCamera(), nullptr);
  ASSERT_EQ(cut0->GetHkxCount(), 1);
  ASSERT_NE(cut0->GetHkx(0)->GetSkeleton(), nullptr);
  EXPECT_EQ(cut0->GetHkx(0)->GetSkeleton()->m_numBones, 2);
  EXPECT_STREQ(cut0->GetHkx(0)->GetSkeleton()->m_bones[1].m_name, "o1234_0000");
  EXPECT_NE(cut0->GetHkx(0)->GetBinding(), nullptr);
  EXPECT_FALSE(cut0->GetTimeActAnimation());
  EXPECT_EQ(cut1->GetCutNo(), 1);
  ASSERT_NE(cut1->GetCamera(), nullptr);
  EXPECT_TRUE(cut1->GetCamera()->HasCamera());
  EXPECT_EQ(cut1->GetCamera()->GetFirstFrame(), 5);  // a.sibcam, not b.sibcam
  EXPECT_EQ(cut1->GetHkxCount(), 0);
  // With two cuts the valid indices are 0 and 1; one past the end and a negative index both give
  // null.
  EXPECT_EQ(s->GetCut(2), nullptr);
  EXPECT_EQ(s->GetCut(-1), nullptr);
  Man()->ReleaseRemobnd(c);
}

// A cut folder is a leading backslash, lower-case "cut", exactly four digits and another
// backslash. Deeper folders after that do not matter, so "\cut9999\deep\p.hkx" still belongs to
// cut 9999, while three or five digits, a capital or forward slashes leave the member at scene
// level.
TEST_F(RemobndTest, FoldersThatAreNotCutsAreSceneLevel) {
  const struct {
    const char16_t* name;
    int cut;  // -1: scene level
  } kCases[] = {
      {u"\\cut0003\\p.hkx", 3},        {u"\\cut9999\\deep\\p.hkx", 9999}, {u"\\Cut0003\\p.hkx", -1},
      {u"\\cut00003\\p.hkx", -1},      {u"\\cut003\\p.hkx", -1},          {u"cut0003\\p.hkx", -1},
      {u"\\cut00a3\\p.hkx", -1},       {u"/cut0003/p.hkx", -1},           {u"\\cut0003", -1},
      {u"p.hkx", -1},
  };
  for (const auto& c : kCases) {
    // The same capsule name is used on every pass, so the release at the end of the loop is
    // needed: otherwise the next load would find the old capsule and not read the new bytes.
    RemobndResCap* cap = Load(u"folders", Bundle({{c.name, Parts()}}));
    const RemoScnDat* s = cap->GetScnDat();
    if (c.cut < 0) {
      EXPECT_EQ(s->GetCutCount(), 0) << std::string(c.name, c.name + std::char_traits<char16_t>::length(c.name));
    } else {
      ASSERT_EQ(s->GetCutCount(), 1);
      EXPECT_EQ(s->GetCut(0)->GetCutNo(), c.cut);
      EXPECT_EQ(s->GetCut(0)->GetHkxCount(), 1);
    }
    Man()->ReleaseRemobnd(cap);
  }
  // Extensions of cut members fold A-Z; the scene level's "tae" test ignores case too,
  // also in a folder that is not a cut.
  RemobndResCap* cap = Load(u"cases", Bundle({{u"\\cut0002\\A.SIBCAM", Camera(0)},
                                              {u"\\cut0002\\B.HKX", Parts()},
                                              {u"\\Cut0003\\scene.TAE", TimeAct({2})}}));
  const RemoScnDat* s = cap->GetScnDat();
  // "Cut0003" fails the case-sensitive folder test, so its time act goes to the scene and cut 2 is
  // the only cut.
  ASSERT_EQ(s->GetCutCount(), 1);
  EXPECT_NE(s->GetCut(0)->GetCamera(), nullptr);
  EXPECT_EQ(s->GetCut(0)->GetHkxCount(), 1);
  ASSERT_NE(s->GetTimeAct(), nullptr);
  EXPECT_TRUE(s->GetCut(0)->GetTimeActAnimation());
  Man()->ReleaseRemobnd(cap);
}

// Cut 0 stands before both time acts in the bundle and cut 1 between them, yet both must use the
// second one: the match is made against the final time act, independent of member order.
TEST_F(RemobndTest, TheLastSceneTimeActWinsAndCutsTakeTheirAnimation) {
  const std::string bundle = Bundle({{u"\\cut0000\\c.sibcam", Camera(0)},
                                     {u"\\scene.tae", TimeAct({10})},
                                     {u"\\cut0001\\c.sibcam", Camera(0)},
                                     {u"\\other\\scene.tae", TimeAct({0, 1})},
                                     {u"\\cut0005\\c.sibcam", Camera(0)}});
  RemobndResCap* c = Load(u"tae", bundle);
  const RemoScnDat* s = c->GetScnDat();
  const TimeActDat* tae = s->GetTimeAct();
  ASSERT_NE(tae, nullptr);
  ASSERT_TRUE(tae->IsLoaded());
  EXPECT_FALSE(tae->FindAnimation(10));  // the first one is gone
  ASSERT_EQ(s->GetCutCount(), 3);
  EXPECT_TRUE(s->GetCut(0)->GetTimeActAnimation() == tae->FindAnimation(0));
  EXPECT_TRUE(s->GetCut(1)->GetTimeActAnimation() == tae->FindAnimation(1));
  // Two empty results would also compare equal, so this makes sure that an animation was really
  // found.
  EXPECT_TRUE(s->GetCut(0)->GetTimeActAnimation());
  // Index 2 holds cut number 5, and the surviving time act only has ids 0 and 1.
  EXPECT_FALSE(s->GetCut(2)->GetTimeActAnimation());  // cut 5: no animation 5
  Man()->ReleaseRemobnd(c);
}

TEST_F(RemobndTest, OneCapsulePerNameAndTheLastReleaseFreesIt) {
  const std::string bundle = Bundle({{u"\\cut0000\\c.sibcam", Camera(0)}});
  RemobndResCap* c = Load(u"scn000100", bundle);
  const RemoScnDat* scene = c->GetScnDat();
  // The same name (in another case) finds the capsule; its bytes are not parsed.
  const std::string junk = "junk";
  RemobndResCap* again = Load(u"SCN000100", junk);
  EXPECT_EQ(again, c);
  EXPECT_EQ(c->GetRefCount(), 2);
  EXPECT_EQ(c->GetScnDat(), scene);
  EXPECT_EQ(scene->GetCutCount(), 1);
  EXPECT_EQ(Man()->FindRemobnd(u"scn000100"), c);
  // The count goes from 2 to 1 here, so the capsule must still be found. The second release brings
  // it to 0 and frees it; `c` and `scene` must not be followed after that, so the last checks go
  // by name and count.
  Man()->ReleaseRemobnd(c);
  EXPECT_EQ(Man()->FindRemobnd(u"scn000100"), c);
  Man()->ReleaseRemobnd(c);
  EXPECT_EQ(Man()->FindRemobnd(u"scn000100"), nullptr);
  EXPECT_EQ(Count(), 0);
}

TEST_F(RemobndTest, DamagedBundlesAndMembers) {
  // No bytes, or bytes that are no binder: zero cuts.
  RemobndResCap* none = Man()->LoadRemobnd(u"none", nullptr, 100);
  // A null pointer counts as no bytes even with a size of 100, and the capsule still has a scene
  // object, just an empty one.
  EXPECT_EQ(none->GetScnDat()->GetCutCount(), 0);
  EXPECT_EQ(none->GetScnDat()->GetTimeAct(), nullptr);
  Man()->ReleaseRemobnd(none);
  RemobndResCap* junk = Load(u"junk", std::string(64, 'x'));
  EXPECT_EQ(junk->GetScnDat()->GetCutCount(), 0);
  Man()->ReleaseRemobnd(junk);

  // A member whose data lies outside the bundle is skipped; the others are read.
  std::string bundle = Bundle({{u"\\cut0000\\c.sibcam", Camera(0)}, {u"\\cut0001\\c.sibcam", Camera(3)}});
  // Starts two bytes before the end, so the track's data would run past the bundle: in a bundle of
  // 1000 bytes the offset would be 998.
  const std::uint32_t outside = static_cast<std::uint32_t>(bundle.size()) - 2;
  std::memcpy(&bundle[32 + 8], &outside, 4);  // member 0's data offset
  RemobndResCap* c = Load(u"outside", bundle);
  // Cut 0 had no other member, so it must not appear at all and cut 1 moves up to index 0.
  ASSERT_EQ(c->GetScnDat()->GetCutCount(), 1);
  EXPECT_EQ(c->GetScnDat()->GetCut(0)->GetCutNo(), 1);
  Man()->ReleaseRemobnd(c);

  // A damaged packfile and a damaged camera track: the records stay, empty.
  std::string parts = Parts();
  // The members are shortened before they are packed, so the bundle itself stays well formed and
  // only their contents are broken. Unlike a member outside the bundle, these must still create
  // their cut.
  parts.resize(parts.size() / 2);
  std::string track = Camera(0);
  track.resize(track.size() - 4);
  c = Load(u"members", Bundle({{u"\\cut0000\\c.sibcam", track}, {u"\\cut0000\\p.hkx", parts}}));
  const RemoCutDat* cut = c->GetScnDat()->GetCut(0);
  ASSERT_NE(cut, nullptr);
  ASSERT_NE(cut->GetCamera(), nullptr);
  EXPECT_FALSE(cut->GetCamera()->HasCamera());
  ASSERT_EQ(cut->GetHkxCount(), 1);
  EXPECT_EQ(cut->GetHkx(0)->GetSkeleton(), nullptr);
  EXPECT_EQ(cut->GetHkx(0)->GetBinding(), nullptr);
  Man()->ReleaseRemobnd(c);
}

// The flag depends on the parent index: bone 0 is always cleared, a parent above 0 forces the
// lock, and a parent of 0 or -1 keeps what the file says. So "child" with parent 1 ends up locked
// although its file flag is off.
TEST_F(RemobndTest, SkeletonBonesBelowTheRootLockTranslation) {
  std::vector<gwtools::HkxBone> bones(6);
  const struct {
    const char* name;
    std::int16_t parent;
    bool fileLock;
    bool locked;
  } kBones[] = {
      {"root", -1, true, false},      // bone 0: cleared
      {"c0000_0000", 0, false, false},  // parent 0 keeps the file's flag
      {"child", 1, false, true},
      {"o1234_0000", -1, true, true},   // another root keeps the file's flag
      {"grandchild", 2, false, true},
      {"h0000_0000", 0, true, true},
  };
  // `bones` and kBones are walked together, so their lengths and the literal 6 below must change
  // together.
  for (std::size_t i = 0; i < bones.size(); ++i) {
    bones[i].name = kBones[i].name;
    bones[i].parent = kBones[i].parent;
    bones[i].lockTranslation = kBones[i].fileLock;
  }
  RemobndResCap* c = Load(u"locks", Bundle({{u"\\cut0000\\p.hkx", Skeleton(bones)}}));
  const hkaSkeleton* s = c->GetScnDat()->GetCut(0)->GetHkx(0)->GetSkeleton();
  ASSERT_NE(s, nullptr);
  ASSERT_EQ(s->m_numBones, 6);
  for (int i = 0; i < 6; ++i) EXPECT_EQ(s->m_bones[i].m_lockTranslation, kBones[i].locked) << kBones[i].name;
  Man()->ReleaseRemobnd(c);
}

// Works without the fixture and its physics kit, because the capsules are loaded from null bytes
// and there is no packfile to read.
TEST(RemobndDebug, ManagerNodeAndCapsuleLabels) {
  DbgMenuStaticLabelNode* root = new DbgMenuStaticLabelNode(u"root");
  ASSERT_TRUE(RemobndMan::Create(root));
  DbgMenuNode* node = RemobndMan::GetInstance()->GetDebugNode();
  ASSERT_NE(node, nullptr);
  EXPECT_EQ(node->GetParent(), root);
  DbgMenuString text;
  node->GetText(text);
  EXPECT_EQ(std::u16string(text.c_str()), u"REMOBND MAN");
  DbgMenuItemNode* items = static_cast<DbgMenuItemNode*>(node);
  RemobndResCap* a = RemobndMan::GetInstance()->LoadRemobnd(u"scn000001", nullptr, 0);
  RemobndResCap* b = RemobndMan::GetInstance()->LoadRemobnd(u"scn000002", nullptr, 0);
  // A second load of the same name takes another reference but must not add a second label, so two
  // labels stay for three loads.
  RemobndMan::GetInstance()->LoadRemobnd(u"scn000001", nullptr, 0);
  EXPECT_EQ(items->GetChildCount(), 2u);
  RemobndMan::GetInstance()->ReleaseRemobnd(b);
  // `b` held a single reference, so its release frees it and takes its label away; the one left
  // belongs to `a`.
  ASSERT_EQ(items->GetChildCount(), 1u);
  static_cast<DbgMenuNode*>(items->GetChild(0))->GetText(text);
  EXPECT_EQ(std::u16string(text.c_str()), u"scn000001");
  // The manager goes first: its node and the labels go with it, the capsule forgets its label.
  RemobndMan::Destroy();
  EXPECT_EQ(root->GetChildCount(), 0u);
  EXPECT_EQ(a->GetDebugEntry(), nullptr);
  TLDelete(static_cast<ResCap*>(a));  // what its owner would do without the manager
  // The root was made by this test and goes last, after the manager's node has been taken out from
  // under it.
  delete root;
}

}  // namespace remobndtest
