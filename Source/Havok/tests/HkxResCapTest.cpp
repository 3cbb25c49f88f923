/*
 * Writes small HKX files in memory, loads them through the HKX manager and checks the capsules
 * that come back: grouping and sharing by name, skeleton locks, ragdoll mappings, reports on scene
 * content, refused data and release. Capsules loaded through the fixture's helpers are released by
 * its destructor. Tests that call the manager or the file receiver directly balance their own
 * loads.
 */
#include <gtest/gtest.h>

#include <string>

#include "Platform/Physics/hkPackfileReader.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Res/File/FileKindReceiver.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace hkxrescaptest {

using NS_ZARN::HkxMan;
using NS_ZARN::HkxResCap;

// The base fixture starts the physics manager before this one creates the HKX manager, and stops
// it after the HKX manager is destroyed.
class HkxResCapTest : public havoktest::HavokFixture {
 protected:
  HkxResCapTest() {
    root_ = new NS_ZARN::DbgMenuStaticLabelNode(u"root");
    HkxMan::Create(root_);
  }
  ~HkxResCapTest() override {
    // Capsules go first, while the manager that releases them still exists; the debug root goes
    // last, since the manager was created on it.
    for (HkxResCap* c : loaded_) HkxMan::GetInstance()->ReleaseHkx(c);
    HkxMan::Destroy();
    delete root_;
  }
  HkxResCap* Load(const tl_wchar* name, const gwtools::HkxFile& file) { return LoadBytes(name, gwtools::WriteHkx(file)); }
  HkxResCap* LoadBytes(const tl_wchar* name, const std::string& bytes) {
    HkxResCap* c = HkxMan::GetInstance()->LoadHkx(name, bytes.data(), static_cast<tl_uint32>(bytes.size()));
    // Each load is recorded once, so one release per entry balances the references. A capsule from
    // here must not also be released by the test.
    loaded_.push_back(c);
    return c;
  }

  NS_ZARN::DbgMenuStaticLabelNode* root_ = nullptr;
  std::vector<HkxResCap*> loaded_;
};

// A ragdoll over a three-bone chain skeleton (skeleton 1, one body per bone) mapped onto
// the animation skeleton 0 by the given mappings.
gwtools::HkxFile RagdollFile(std::vector<gwtools::HkxSimpleMapping> simple, std::vector<gwtools::HkxChainMapping> chains,
                             bool secondMapper = false) {
  gwtools::HkxFile file;
  file.skeletons.push_back(gwtools::ChainSkeleton(5));
  file.skeletons.push_back(gwtools::ChainSkeleton(3));
  gwtools::HkxSystem s;
  s.shapes.push_back(gwtools::SphereShape(0.1f));
  // Three bodies with the identity table below make bone and body numbers equal, so a flag at
  // index 1 speaks of both bone 1 and body 1.
  s.bodies.resize(3);
  gwtools::HkxPhysicsData data;
  data.systems.push_back(s);
  file.objects.push_back(gwtools::PhysicsObject(data));
  gwtools::HkxObject ragdoll;
  ragdoll.tag = 2;
  ragdoll.ragdoll.skeleton = 1;
  ragdoll.ragdoll.boneToBody = {0, 1, 2};
  file.objects.push_back(ragdoll);
  gwtools::HkxObject toAnim;
  toAnim.tag = 3;
  // Skeleton A is the source side: 1 to 0 maps ragdoll to animation. The optional second mapper
  // swaps the two and carries no mappings.
  toAnim.mapper.skeletonA = 1;
  toAnim.mapper.skeletonB = 0;
  toAnim.mapper.simple = std::move(simple);
  toAnim.mapper.chains = std::move(chains);
  file.objects.push_back(toAnim);
  if (secondMapper) {
    gwtools::HkxObject toRagdoll;
    toRagdoll.tag = 3;
    toRagdoll.mapper.skeletonA = 0;
    toRagdoll.mapper.skeletonB = 1;
    file.objects.push_back(toRagdoll);
  }
  return file;
}

TEST_F(HkxResCapTest, NamesFallInGroupsAndCapsulesAreSharedByName) {
  const struct {
    const tl_wchar* name;
    tl_int32 group;
  } names[] = {{u"L1234_x", 1}, {u"l1234", 1}, {u"h0001", 2}, {u"C0001", 3}, {u"o0101", 4},
               {u"lx234", 6},   {u"c12", 6},   {u"", 6},      {nullptr, 6}};
  // A group letter in either case with four digits after it picks the group, and a suffix doesn't
  // matter: L1234_x and l1234 both give 1. The names lx234 and c12 lack the four digits and fall
  // to 6, as do empty and null names.
  for (const auto& n : names) EXPECT_EQ(n.group, HkxMan::GetGroup(n.name)) << (n.name ? n.name[0] : 0);

  const std::string bytes = gwtools::WriteHkx(gwtools::SkeletonFile(gwtools::ChainSkeleton(2)));
  HkxMan* man = HkxMan::GetInstance();
  HkxResCap* a = man->LoadHkx(u"o0101", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  // The name differs only in case, so the existing capsule is returned with its count raised to 2.
  // Its single skeleton shows that the five bytes passed here did not replace the content.
  HkxResCap* b = man->LoadHkx(u"O0101", "other", 5);
  ASSERT_NE(nullptr, a);
  EXPECT_EQ(a, b);
  EXPECT_EQ(2, a->GetRefCount());
  EXPECT_EQ(1, a->GetSkeletonCount());
  HkxResCap* h = man->LoadHkx(u"h0001", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  TLUT::TLVector<HkxResCap*> list;
  EXPECT_EQ(1, man->CountGroup(4, list));
  EXPECT_EQ(a, list[0]);
  // Group 0 counts the capsules of all groups, here a and h. The list is appended to, not cleared:
  // one entry from the call before plus two gives three.
  EXPECT_EQ(2, man->CountGroup(0, list));
  EXPECT_EQ(3u, list.size());
  // Each capsule is an item of its group's node.
  EXPECT_EQ(man->GetDebugNode(4), a->GetDebugEntry()->GetParent());
  EXPECT_EQ(man->GetDebugNode(2), h->GetDebugEntry()->GetParent());
  // Two loads need two releases; the first leaves the capsule findable, the second removes it and
  // its debug item.
  man->ReleaseHkx(a);
  EXPECT_EQ(a, man->FindHkx(u"o0101"));
  man->ReleaseHkx(a);
  EXPECT_EQ(nullptr, man->FindHkx(u"o0101"));
  man->ReleaseHkx(h);
  EXPECT_EQ(0u, man->GetDebugNode(4)->GetChildCount());
}

TEST_F(HkxResCapTest, TheFirstSkeletonLocksTranslationsBelowItsRoot) {
  gwtools::HkxSkeleton first = gwtools::ChainSkeleton(4);
  first.bones[0].lockTranslation = true;
  gwtools::HkxBone extraRoot;
  extraRoot.name = "Extra";
  extraRoot.lockTranslation = true;
  first.bones.push_back(extraRoot);
  HkxResCap* one = Load(u"c0001", gwtools::SkeletonFile(first));
  ASSERT_EQ(1, one->GetSkeletonCount());
  EXPECT_EQ(0, one->GetSecondSkeletonBoneCount());
  const hkaBone* bones = one->GetSkeletons()[0].m_bones;
  // Bone 0 was written locked and comes out unlocked, bone 1 is unlocked too, and bones 2 and 3
  // are locked. Bone 4, the added one, keeps its lock.
  const bool expected[5] = {false, false, true, true, true};
  for (int i = 0; i < 5; ++i) EXPECT_EQ(expected[i], bones[i].m_lockTranslation) << i;

  gwtools::HkxFile two = gwtools::SkeletonFile(first);
  two.skeletons.push_back(gwtools::ChainSkeleton(7));
  HkxResCap* both = Load(u"c0002", two);
  EXPECT_EQ(7, both->GetSecondSkeletonBoneCount());
  // Bone 3 is locked in the first skeleton but not here, so the locking leaves the second skeleton
  // alone.
  EXPECT_FALSE(both->GetSkeletons()[1].m_bones[3].m_lockTranslation);
}

TEST_F(HkxResCapTest, RagdollBodiesThatNoMappingReachAreFlagged) {
  const struct {
    const char* what;
    std::vector<gwtools::HkxSimpleMapping> simple;
    std::vector<gwtools::HkxChainMapping> chains;
    std::vector<int> flags;  // empty: no flag array
  } cases[] = {
      {"all simply mapped", {{0, 0, {}}, {1, 1, {}}, {2, 2, {}}}, {}, {}},
      {"chain walk from 2 back to 1", {{0, 0, {}}}, {{1, 2, 1, 3}}, {}},
      {"chain over bone 2 alone", {{0, 0, {}}}, {{2, 2, 3, 3}}, {0, 1, 0}},
      {"nothing for bone 2", {{0, 0, {}}, {1, 1, {}}}, {}, {0, 0, 1}},
  };
  // A body is flagged when neither a simple mapping nor a chain reaches its bone. With bone 0
  // mapped simply, a chain from 1 to 2 covers the rest and no array is made, while a chain over 2
  // alone leaves body 1, giving {0, 1, 0}.
  int n = 0;
  for (const auto& c : cases) {
    // Names run from c1000 to c1003. They must differ, because a repeated name would return the
    // earlier case's capsule instead of loading the new file.
    const std::u16string name = u"c100" + std::u16string(1, static_cast<char16_t>(u'0' + n++));
    HkxResCap* r = Load(name.c_str(), RagdollFile(c.simple, c.chains));
    ASSERT_NE(nullptr, r->GetRagdoll()) << c.what;
    EXPECT_EQ(nullptr, r->GetAnimToRagdollMapper()) << c.what;
    ASSERT_NE(nullptr, r->GetRagdollToAnimMapper()) << c.what;
    if (c.flags.empty()) {
      EXPECT_EQ(nullptr, r->GetUnmappedBodyFlags()) << c.what;
      continue;
    }
    ASSERT_NE(nullptr, r->GetUnmappedBodyFlags()) << c.what;
    for (int b = 0; b < 3; ++b) EXPECT_EQ(c.flags[b], r->GetUnmappedBodyFlags()[b]) << c.what << " " << b;
  }
  // Mappers are told apart by their skeleton A.
  HkxResCap* two = Load(u"c2000", RagdollFile({{0, 0, {}}}, {}, true));
  ASSERT_NE(nullptr, two->GetAnimToRagdollMapper());
  // The mappers' skeleton pointers lead into the capsule's own skeleton array, so comparing
  // addresses is enough to tell the directions apart.
  EXPECT_EQ(&two->GetSkeletons()[0], two->GetAnimToRagdollMapper()->m_mapping.m_skeletonA);
  EXPECT_EQ(&two->GetSkeletons()[1], two->GetRagdollToAnimMapper()->m_mapping.m_skeletonA);
  EXPECT_EQ(3, two->GetRigidBodyCount());
}

TEST_F(HkxResCapTest, UnwantedSceneContentIsReportedAndTheFileLoads) {
  gwtools::HkxFile file = gwtools::SkeletonFile(gwtools::ChainSkeleton(2));
  gwtools::HkxObject scene;
  scene.tag = 4;
  scene.scene.nodes = {{"Root", -1}};
  scene.scene.cameras = {"Camera"};
  scene.scene.externalTextures = {"floor.dds"};
  file.objects.push_back(scene);
  // The reports go to stderr, so the capture has to enclose the load.
  testing::internal::CaptureStderr();
  HkxResCap* r = Load(u"o2000", file);
  const std::string out = testing::internal::GetCapturedStderr();
  // The cast lets a u8 literal initialise a std::string even where its characters are char8_t, as
  // from C++20 on.
  const std::string camera = reinterpret_cast<const char*>(u8"<#REPORT[user=gd]>HKXファイルに不要なカメラデータが含まれます");
  const std::string texture =
      reinterpret_cast<const char*>(u8"<#REPORT[user=gd]>HKXファイルに不要なテクスチャデータが含まれます");
  // The scene has no lights; this shorter text leaves out the report prefix, so it would match a
  // light report with any prefix.
  const std::string light = reinterpret_cast<const char*>(u8"HKXファイルに不要なライトデータ");
  EXPECT_NE(std::string::npos, out.find(camera)) << out;
  // Equal first and last positions mean at most one report. They are also equal when the text is
  // absent, so the next check is needed as well.
  EXPECT_EQ(out.find(texture), out.rfind(texture)) << out;
  EXPECT_NE(std::string::npos, out.find(texture)) << out;
  EXPECT_EQ(std::string::npos, out.find(light));
  ASSERT_NE(nullptr, r->GetScene());
  EXPECT_EQ(1, r->GetSkeletonCount());
  EXPECT_NE(nullptr, r->GetDebugEntry());
}

TEST_F(HkxResCapTest, ARefusedFileLeavesAnEmptyCapsuleWithoutADebugItem) {
  std::string bytes = gwtools::WriteHkx(RagdollFile({{0, 0, {}}}, {}));
  // Cutting three bytes off the end makes the file incomplete. The load still returns a capsule,
  // but with no content and no debug item.
  bytes.resize(bytes.size() - 3);
  HkxResCap* refused = LoadBytes(u"c3000", bytes);
  ASSERT_NE(nullptr, refused);
  EXPECT_EQ(nullptr, refused->GetPhysicsData());
  EXPECT_EQ(nullptr, refused->GetSkeletons());
  EXPECT_EQ(nullptr, refused->GetDebugEntry());
  EXPECT_EQ(0, refused->GetRigidBodyCount());
  // No bytes at all: empty, but listed.
  HkxResCap* empty = LoadBytes(u"c3001", std::string());
  EXPECT_EQ(nullptr, empty->GetSkeletons());
  EXPECT_NE(nullptr, empty->GetDebugEntry());
}

TEST_F(HkxResCapTest, TheManagerReceivesHkxFilesAndItsObjectsGoWithTheDeferredDeletes) {
  using Receiver = NS_ZARN::FileKindReceiver<HkxResCap>;
  ASSERT_TRUE(Receiver::IsInstalled());
  const std::string bytes = gwtools::WriteHkx(gwtools::BoxSystemFile(4));
  // Measured after the file bytes are written, so the rise seen below comes from the load.
  const long before = hkMemorySystem::getInstancePtr()->getBlocksInUse();
  HkxResCap* r = Receiver::Load(u"o3000", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  ASSERT_NE(nullptr, r);
  EXPECT_EQ(4, r->GetRigidBodyCount());
  EXPECT_GT(hkMemorySystem::getInstancePtr()->getBlocksInUse(), before);
  // Released through the receiver that loaded it, so this capsule is not in the fixture's list.
  Receiver::Release(r);
  // Without the deferred-delete manager the packfile is unloaded at once.
  EXPECT_EQ(before, hkMemorySystem::getInstancePtr()->getBlocksInUse());
  // The resource start-up can make and delete the manager in its place.
  ASSERT_NE(nullptr, Receiver::GetCreateManager());
  // The getter returns a function, which the second pair of parentheses calls; it answers true
  // because the fixture has created the manager.
  EXPECT_TRUE(Receiver::GetManagerExists()());
}

}  // namespace hkxrescaptest
