/*
 * Tests the ragdoll instance with sample files, bone tables and parameter rows that are written to
 * memory and loaded through their managers. The fixture owns the loaded resources, the ragdolls
 * and one animation pose, which the ragdolls of a test share. A typical test makes a ragdoll, sets
 * the bone group mask, runs a first update in mode 0, requests another mode and updates again.
 * Entering and leaving the world are just requests until the world's PreUpdate runs, so checks on
 * world pointers come after it.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Math/MathTypes.h"
#include "Platform/Physics/hkaRagdoll.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/DbgMenu/DbgMenuItem.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnCollisionFilter.h"
#include "Source/Havok/ZarnPhysPhantomIns.h"
#include "Source/Havok/ZarnPhysQuery.h"
#include "Source/Havok/ZarnRagdoll.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Res/Model/HkxPwvResCap.h"
#include "Source/Res/Msg/MsgMan.h"
#include "Source/Res/Param/ParamTable.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/paramgen/ParamWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace zarnragdolltest {

using NS_ZARN::HkxMan;
using NS_ZARN::HkxPwvMan;
using NS_ZARN::HkxPwvResCap;
using NS_ZARN::HkxResCap;
using NS_ZARN::ZarnPhysUserData;
using NS_ZARN::ZarnRagdollIns;

constexpr int kBodies = 4;
// Layers: the ragdoll's (its anchor takes 48) and the map's walls.
constexpr tl_uint32 kRagdollLayer = 9;
constexpr tl_uint32 kWall = 17;
constexpr int kBones = 5;  // Pelvis, Spine, Neck, Head and a bodiless Hand below Spine

// The ragdoll sample with a hand bone without a body below the spine; optionally the
// last joint breakable.
gwtools::HkxFile RagdollFile(bool breakableNeck = false) {
  gwtools::HkxFile file = gwtools::RagdollSampleFile();
  gwtools::HkxBone hand;
  hand.name = "Hand";
  // Parent 1 is the spine. The -1 in the bone-to-body list below marks the hand as bodiless, so
  // the file has five bones for four bodies.
  hand.parent = 1;
  hand.reference.t[0] = 0.3f;
  file.skeletons[1].bones.push_back(hand);
  for (gwtools::HkxObject& o : file.objects) {
    if (o.tag == 2) o.ragdoll.boneToBody = {0, 1, 2, 3, -1};
    if (o.tag == 1 && breakableNeck) {
      // The last constraint is index 2 of three. The test that uses it sets the broken state by
      // hand instead of loading the joint up to its threshold.
      gwtools::HkxConstraint& c = o.physics.systems[0].constraints.back();
      c.kind = 12;
      c.innerKind = 7;
      c.threshold = 1e6f;
    }
  }
  return file;
}

// RagdollParam rows: eight gains, the simulated-when-powered switch, the bone group.
paramgen::RowBuilder RagdollRow(const float (&gains)[8], std::uint8_t simulated, std::uint8_t group) {
  paramgen::RowBuilder r;
  for (float g : gains) r.F32(g);
  // The eight floats take 32 bytes and the two single bytes follow them; the row is then brought
  // to 36 bytes.
  r.U8(simulated).U8(group).Size(36);
  return r;
}

// Teardown releases whatever the lists hold, so a test that releases a ragdoll itself must also
// take it off ragdolls_, or it would be released twice.
class ZarnRagdollTest : public havoktest::HavokFixture {
 protected:
  ZarnRagdollTest() {
    // The managers have to exist before the parameter table is loaded here and before a test loads
    // its files.
    HkxMan::Create();
    HkxPwvMan::Create();
    NS_ZARN::CreateParamManagers();
    NS_ZARN::MsgMan::Create();
    // The eight values all differ, so a gain that lands in the wrong field shows up in the control
    // data test.
    const float row0[8] = {0.5f, 0.25f, 1, 0.75f, 0.125f, 2, 3, 0.0625f};
    const float other[8] = {0, 0, 1, 1, 1, 1, 1, 1};
    paramgen::ParamTable t;
    t.typeName = "RAGDOLL_PARAM_ST";
    // Group 255 lies beyond the bits of a 32-bit mask. Rows 20, 21 and 22 have groups 1, 2 and 8,
    // and row 20 is the only one with the simulated switch on.
    t.rows.push_back({0, "r0", RagdollRow(row0, 0, 0xFF).Get()});
    t.rows.push_back({20, "r20", RagdollRow(other, 1, 1).Get()});
    t.rows.push_back({21, "r21", RagdollRow(other, 0, 2).Get()});
    t.rows.push_back({22, "r22", RagdollRow(other, 0, 8).Get()});
    const paramgen::Bytes bytes = paramgen::WriteParamTable(t);
    NS_ZARN::ParamMan::GetInstance()->LoadParam(u"RagdollParam", bytes.data(), static_cast<tl_uint32>(bytes.size()));
  }
  ~ZarnRagdollTest() override {
    // Ragdolls go first, because they were built from the ragdolls and mappers of the loaded
    // files. The files and tables follow while the managers that release them still exist.
    for (ZarnRagdollIns* r : ragdolls_) r->Release();
    for (HkxResCap* c : loaded_) HkxMan::GetInstance()->ReleaseHkx(c);
    for (HkxPwvResCap* c : tables_) HkxPwvMan::GetInstance()->ReleaseHkxPwv(c);
    delete animPose_;
    // The getter gives a const table, hence the cast. The table loaded in the constructor is taken
    // out and deleted here, before its manager is destroyed.
    auto& t = const_cast<NS_ZARN::ResNameHashTable&>(NS_ZARN::ParamMan::GetInstance()->GetTable());
    t.ForEach([&t](NS_ZARN::ResCap* c) {
      t.Remove(c);
      TLDelete(c);
    });
    NS_ZARN::MsgMan::Shutdown();
    NS_ZARN::DestroyParamManagers();
    HkxPwvMan::Destroy();
    HkxMan::Destroy();
  }

  HkxResCap* Load(const gwtools::HkxFile& file) {
    const std::string bytes = gwtools::WriteHkx(file);
    // Names differ in a last letter taken from the list's size: the first file is c9a, the second
    // c9b.
    const std::u16string name = u"c9" + std::u16string(1, static_cast<char16_t>(u'a' + loaded_.size()));
    HkxResCap* c = HkxMan::GetInstance()->LoadHkx(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    loaded_.push_back(c);
    return c;
  }
  // A ragdoll of the file, in the world after one pre-update, with its animation pose.
  ZarnRagdollIns* Make(const gwtools::HkxFile& file, hkVector4 position = hkVector4(), bool inWorld = true) {
    HkxResCap* c = Load(file);
    ZarnRagdollIns* r = ZarnRagdollIns::Create(c->GetRagdoll(), c->GetRagdollToAnimMapper(), c->GetAnimToRagdollMapper(),
                                               c->GetUnmappedBodyFlags(), &owner_, TLGetDefaultHeap(), position);
    // A failed creation leaves the ragdoll list as it was; the file loaded for it is still
    // released at teardown.
    if (!r) return nullptr;
    ragdolls_.push_back(r);
    // Made once, from skeleton 0 of the first file, and shared by later ragdolls of the same test.
    // What one ragdoll writes into the pose is there for the next.
    if (!animPose_) {
      animPose_ = new hkaPose(&c->GetSkeletons()[0]);
      animPose_->setToReferencePose();
    }
    if (inWorld) {
      r->SetWorld(World());
      // This states the wish; the pre-update on the next line puts the bodies in.
      r->AddToWorld(false);
      World()->PreUpdate();
    }
    return r;
  }
  // A bone table with one entry per RagdollParam row id (group selectors as given).
  const HkxPwvResCap* Table(const std::vector<std::int16_t>& rows, const std::vector<std::uint8_t>& selectors = {},
                            bool breakable = false, std::int32_t declared = -1) {
    std::vector<reswrite::HkxPwvRigid> rigids;
    // Entries past the end of the selector list get selector 0, so a call that gives only rows has
    // no entry matching selector 3.
    for (std::size_t i = 0; i < rows.size(); ++i)
      rigids.push_back({rows[i], -1, static_cast<std::uint8_t>(i < selectors.size() ? selectors[i] : 0)});
    // The declared count is passed on apart from the entries, so that the count test can declare 6
    // with four entries present.
    const std::string bytes = reswrite::WriteHkxPwv(0, 0, rigids, breakable, declared);
    const std::u16string name = u"t" + std::u16string(1, static_cast<char16_t>(u'a' + tables_.size()));
    HkxPwvResCap* t =
        HkxPwvMan::GetInstance()->LoadHkxPwv(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    tables_.push_back(t);
    return t;
  }
  static hkpRigidBody* Body(ZarnRagdollIns* r, int i) { return r->GetRagdoll()->getRigidBodies()[i]; }
  static Mtx34 Identity() {
    Mtx34 m = {};
    m.m[0][0] = m.m[1][1] = m.m[2][2] = 1;
    return m;
  }
  // Drive mode and ragdoll state together, as the owner writes them.
  static void Request(ZarnRagdollIns* r, int mode) {
    r->driveMode = mode;
    // Mode 3 goes with ragdoll state 2; the other modes use their own number, so mode 4 writes
    // state 4.
    r->ragdollState = mode == 3 ? 2 : mode;
  }
  bool PhantomInWorld(ZarnRagdollIns* r) const { return r->GetPenetrationPhantom()->GetKitPhantom()->getWorld() != nullptr; }

  // Only its address matters: it is the owner handed to the ragdolls and walls.
  int owner_ = 0;
  hkaPose* animPose_ = nullptr;
  std::vector<HkxResCap*> loaded_;
  std::vector<HkxPwvResCap*> tables_;
  std::vector<ZarnRagdollIns*> ragdolls_;
};

TEST_F(ZarnRagdollTest, CreationClonesTheBodiesAtTheOffsetWithHeavierInertiaAndAPhantomAroundTheReferencePose) {
  // This copy of the file serves only the null-argument cases below; r is made from a load of its
  // own.
  HkxResCap* c = Load(RagdollFile());
  ZarnRagdollIns* r = Make(RagdollFile(), hkVector4(2, 0, -1));
  ASSERT_NE(nullptr, r);
  ASSERT_EQ(kBodies, r->GetBodyCount());
  // A missing ragdoll and, on the next line, a missing heap each make the creation return null.
  EXPECT_EQ(nullptr, ZarnRagdollIns::Create(nullptr, nullptr, nullptr, nullptr, &owner_, TLGetDefaultHeap(), {}));
  EXPECT_EQ(nullptr, ZarnRagdollIns::Create(c->GetRagdoll(), nullptr, nullptr, nullptr, &owner_, nullptr, {}));
  const hkaRagdollInstance* templ = r->GetTemplate();
  for (int i = 0; i < kBodies; ++i) {
    const hkpRigidBody* t = templ->m_rigidBodies[i];
    hkpRigidBody* b = Body(r, i);
    EXPECT_NE(t, b);
    // Each clone is its template body moved by the offset (2, 0, -1), so x grows by 2, y stays and
    // z drops by 1.
    EXPECT_FLOAT_EQ(t->getPosition().x + 2, b->getPosition().x);
    EXPECT_FLOAT_EQ(t->getPosition().y, b->getPosition().y);
    EXPECT_FLOAT_EQ(t->getPosition().z - 1, b->getPosition().z);
    EXPECT_FLOAT_EQ(1.5f, b->getFriction());
    hkMatrix3 ti, bi;
    t->getInertiaLocal(ti);
    b->getInertiaLocal(bi);
    // Five times the template's, never less (the tree optimisation only raises them).
    for (int k = 0; k < 3; ++k) EXPECT_GE(bi.get(k, k), 5 * ti.get(k, k) * 0.9999f) << i;
    // The pelvis gets exactly five times the template's inertia, while the bodies further down may
    // get more; hence an equality here and a lower bound above.
    if (i == 0) {
      for (int k = 0; k < 3; ++k) EXPECT_FLOAT_EQ(5 * ti.get(k, k), bi.get(k, k));
    }
    const ZarnPhysUserData* rec = r->GetBodyRecord(i);
    // The body's user data is the address of its record, which is the way back from a body to the
    // ragdoll that owns it.
    EXPECT_EQ(reinterpret_cast<hkUlong>(rec), b->getUserData());
    EXPECT_EQ(4 | ZarnPhysUserData::kWanted, rec->flags);
    EXPECT_EQ(World()->GetWorld(), b->getWorld());
  }
  EXPECT_EQ(0xC, r->GetConstraintRecord(0)->flags);
  // The reference pose runs from y 1.0 (pelvis) to 1.9 (head); the hand reaches x 0.3.
  auto* phantom = static_cast<const hkpAabbPhantom*>(r->GetPenetrationPhantom()->GetKitPhantom());
  EXPECT_EQ(46u, phantom->getCollidable()->getCollisionFilterInfo());
  // The box does not carry the creation offset: the bodies moved by 2 in x, yet it still starts at
  // x 0.
  EXPECT_NEAR(0.0f, phantom->getAabb().m_min.x, 1e-5f);
  EXPECT_NEAR(1.0f, phantom->getAabb().m_min.y, 1e-5f);
  EXPECT_NEAR(0.3f, phantom->getAabb().m_max.x, 1e-5f);
  EXPECT_NEAR(1.9f, phantom->getAabb().m_max.y, 1e-5f);
  EXPECT_FALSE(PhantomInWorld(r));
  // The first update applies mode 0: every body keyframed, quality 1.
  EXPECT_EQ(-1, r->GetAppliedDriveMode());
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  EXPECT_EQ(0, r->GetAppliedDriveMode());
  for (int i = 0; i < kBodies; ++i) {
    EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(r, i)->getMotionType());
    EXPECT_EQ(1, Body(r, i)->getCollidable()->getQualityType());
  }
  EXPECT_TRUE(r->IsPoseApplied());
}

TEST_F(ZarnRagdollTest, GroupMasksDisableBodiesTheirBodilessChildrenAndTheirConstraints) {
  ZarnRagdollIns* r = Make(RagdollFile());
  // Pelvis group 255, spine 1, neck 2, head no row.
  ASSERT_TRUE(r->AttachBoneTable(Table({0, 20, 21, -1})));
  EXPECT_EQ((std::vector<int>{255, 1, 2, -1}),
            (std::vector<int>{r->GetBodyGroup(0), r->GetBodyGroup(1), r->GetBodyGroup(2), r->GetBodyGroup(3)}));
  EXPECT_EQ(-1, r->GetBodyGroup(4));
  // A full mask disables groups 1 and 2, but not the pelvis with group 255 nor the head without a
  // row. The hand has no body and follows its parent, the spine.
  r->SetBoneGroupMask(0xFFFFFFFF);
  const tl_uint8 disabled[kBones] = {0, 1, 1, 0, 1};
  for (int b = 0; b < kBones; ++b) EXPECT_EQ(disabled[b], r->GetBoneDisabled()[b]) << b;
  for (int i = 0; i < kBodies; ++i)
    EXPECT_EQ(i == 1 || i == 2, (r->GetBodyRecord(i)->flags & ZarnPhysUserData::kDisabled) != 0) << i;
  // The three joints form a chain through spine and neck, so each has at least one masked body and
  // is disabled with it.
  for (int i = 0; i < 3; ++i) EXPECT_NE(0, r->GetConstraintRecord(i)->flags & ZarnPhysUserData::kDisabled) << i;
  // The pelvis is still enabled and stays the anchor.
  EXPECT_EQ(Body(r, 0), r->GetAnchorBody());
  World()->PreUpdate();
  EXPECT_EQ(nullptr, Body(r, 1)->getWorld());
  EXPECT_NE(nullptr, Body(r, 3)->getWorld());
  // Clearing the mask brings the bodies back, not the constraints.
  r->SetBoneGroupMask(0);
  r->AddToWorld(true);
  World()->PreUpdate();
  EXPECT_NE(nullptr, Body(r, 1)->getWorld());
  for (int i = 0; i < 3; ++i) EXPECT_EQ(nullptr, r->GetRagdoll()->getConstraints()[i]->getOwner()) << i;

  // A masked pelvis hands the anchor to the first unmasked body below it.
  ZarnRagdollIns* s = Make(RagdollFile());
  // The groups are 1, 1, 2 and 8. Mask bit 1 takes out pelvis and spine, so the neck becomes the
  // anchor.
  ASSERT_TRUE(s->AttachBoneTable(Table({20, 20, 21, 22})));
  s->SetBoneGroupMask(1u << 1);
  EXPECT_EQ(Body(s, 2), s->GetAnchorBody());
  EXPECT_EQ(8, s->GetBodyGroup(3));
  // Even a full mask leaves group 8 enabled, so the head is the one body left and becomes the
  // anchor.
  s->SetBoneGroupMask(0xFFFFFFFF);
  EXPECT_EQ(0, s->GetBodyRecord(3)->flags & ZarnPhysUserData::kDisabled);
  EXPECT_EQ(Body(s, 3), s->GetAnchorBody());
}

TEST_F(ZarnRagdollTest, TablesWhoseCountsDisagreeAreNotAttached) {
  ZarnRagdollIns* r = Make(RagdollFile());
  // Three and five entries miss the body count of four, the third table has four entries but
  // declares six, and the last case has no table at all.
  const struct {
    const HkxPwvResCap* table;
  } cases[] = {{Table({20, 20, 20})}, {Table({20, 20, 20, 20, 20})}, {Table({20, 20, 20, 20}, {}, false, 6)}, {nullptr}};
  for (const auto& c : cases) {
    // Set the bit first, so that the check below shows the failed attachment clearing it.
    r->mappingFlags = 1;
    EXPECT_FALSE(r->AttachBoneTable(c.table));
    EXPECT_EQ(nullptr, r->GetBoneTable());
    EXPECT_EQ(0, r->mappingFlags & 1);
    for (int i = 0; i < kBodies; ++i) EXPECT_EQ(-1, r->GetBodyGroup(i));
    r->SetBoneGroupMask(0xFFFFFFFF);
    for (int i = 0; i < kBodies; ++i) EXPECT_EQ(0, r->GetBodyRecord(i)->flags & ZarnPhysUserData::kDisabled);
    // A selector picks bodies by their entries: without a table, none.
    r->filterGroupSelector = 3;
    r->SetCollisionFilterInfo(7);
    for (int i = 0; i < kBodies; ++i) EXPECT_EQ(0u, Body(r, i)->getCollidable()->getCollisionFilterInfo());
    r->filterGroupSelector = 0;
  }
  // A breakable table that fits sets the mapping flag.
  EXPECT_TRUE(r->AttachBoneTable(Table({0, 0, 0, 0}, {0, 3, 0, 3}, true)));
  EXPECT_EQ(1, r->mappingFlags & 1);
  r->filterGroupSelector = 3;
  r->SetCollisionFilterInfo(7);
  // Selector 3 matches entries 1 and 3, so spine and head take the new word while pelvis and neck
  // keep 0.
  const tl_uint32 expect[kBodies] = {0, 7, 0, 7};
  for (int i = 0; i < kBodies; ++i) EXPECT_EQ(expect[i], Body(r, i)->getCollidable()->getCollisionFilterInfo()) << i;
}

TEST_F(ZarnRagdollTest, TheAnchorTakesLayer48ForLayer9) {
  ZarnRagdollIns* r = Make(RagdollFile());
  // Setting the mask also picks the anchor; with mask 0 no group is masked and it is the pelvis.
  r->SetBoneGroupMask(0);
  // The layer sits in the low six bits. For the anchor 9 becomes 48, the fields at bits 6, 8 and
  // 24 stay, and bit 30 is dropped.
  const tl_uint32 info = 9u | (2u << 6) | (0x12u << 8) | (5u << 24) | (1u << 30);
  r->SetCollisionFilterInfo(info);
  EXPECT_EQ(48u | (2u << 6) | (0x12u << 8) | (5u << 24), Body(r, 0)->getCollidable()->getCollisionFilterInfo());
  for (int i = 1; i < kBodies; ++i) EXPECT_EQ(info, Body(r, i)->getCollidable()->getCollisionFilterInfo());
  // Both stored words keep the value as requested; the anchor's changed version lives only on its
  // body.
  EXPECT_EQ(info, r->GetAppliedFilterInfo());
  EXPECT_EQ(info, r->requestedFilterInfo);
  // From bit 8 on, the values 0x12 and 0xFF survive, but 0x1234 comes out as 0 and is not cut down
  // to 0x34. A layer other than 9 passes through unchanged.
  const struct {
    tl_uint32 in, out;
  } cases[] = {{9u | (0x1234u << 8), 48u}, {9u | (0xFFu << 8), 48u | (0xFFu << 8)}, {10u | (0x1234u << 8), 10u | (0x1234u << 8)}};
  for (const auto& c : cases) EXPECT_EQ(c.out, ZarnRagdollIns::AnchorFilterInfo(c.in)) << c.in;
}

TEST_F(ZarnRagdollTest, KeyframeBodyToMovesOneBodyByVelocity) {
  ZarnRagdollIns* r = Make(RagdollFile());
  EXPECT_FALSE(r->KeyframeBodyTo(-1, hkVector4(), 0.1f));
  EXPECT_FALSE(r->KeyframeBodyTo(kBodies, hkVector4(), 0.1f));
  // The two refused indices, one below and one past the range, have left the filter words alone.
  EXPECT_EQ(0u, Body(r, 0)->getCollidable()->getCollisionFilterInfo());
  const hkVector4 p = Body(r, 2)->getPosition();
  // The velocity is distance over time: 1 / 0.25 gives 4 in x and -0.5 / 0.25 gives -2 in y.
  ASSERT_TRUE(r->KeyframeBodyTo(2, hkVector4(p.x + 1, p.y - 0.5f, p.z), 0.25f));
  EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(r, 2)->getMotionType());
  EXPECT_NEAR(4.0f, Body(r, 2)->getLinearVelocity().x, 1e-4f);
  EXPECT_NEAR(-2.0f, Body(r, 2)->getLinearVelocity().y, 1e-4f);
  // Only one body is moved, yet the filter word changes on all four.
  for (int i = 0; i < kBodies; ++i) EXPECT_EQ(89u, Body(r, i)->getCollidable()->getCollisionFilterInfo());
  // A step of no length sets no velocity (rather than an endless one).
  ASSERT_TRUE(r->KeyframeBodyTo(1, hkVector4(5, 5, 5), 0));
  EXPECT_EQ(0.0f, Body(r, 1)->getLinearVelocity().x);
}

TEST_F(ZarnRagdollTest, DriveModesSetMotionQualityConstraintsAndThePhantom) {
  // Motion 4 is keyframed, as mode 0 shows, and 1 is dynamic. In mode 2 the pelvis, being the
  // anchor, gets quality 5 where the other bodies get 3.
  const struct {
    int mode;
    int motion[kBodies];
    int quality[kBodies];
    int constraints;
    bool phantom;
  } cases[] = {
      {0, {4, 4, 4, 4}, {1, 1, 1, 1}, 0, false},
      {1, {4, 1, 4, 4}, {1, 4, 1, 1}, 3, false},  // only the spine's row is simulated when powered
      {2, {1, 1, 1, 1}, {5, 3, 3, 3}, 3, true},
      {4, {4, 4, 4, 4}, {1, 1, 1, 1}, 3, false},
  };
  for (const auto& c : cases) {
    ZarnRagdollIns* r = Make(RagdollFile());
    ASSERT_TRUE(r->AttachBoneTable(Table({0, 20, 21, 0})));
    r->SetBoneGroupMask(0);
    r->UpdateFull(Identity(), 0.033333335f, animPose_, true);  // mode 0 first
    World()->PreUpdate();
    // Counting starts here, so the expected number covers just the constraints added by the mode
    // change. In the mode 0 case the mode stays the same and the count is 0.
    KitWorld()->clearCallLog();
    Request(r, c.mode);
    r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
    World()->PreUpdate();
    EXPECT_EQ(c.mode, r->GetAppliedDriveMode());
    for (int i = 0; i < kBodies; ++i) {
      EXPECT_EQ(c.motion[i], Body(r, i)->getMotionType()) << c.mode << " body " << i;
      EXPECT_EQ(c.quality[i], Body(r, i)->getCollidable()->getQualityType()) << c.mode << " body " << i;
    }
    int added = 0;
    for (const hkpWorldCallRecord& rec : TakeLog()) added += rec.call == HK_CALL_ADD_CONSTRAINT;
    EXPECT_EQ(c.constraints, added) << c.mode;
    EXPECT_EQ(c.phantom, PhantomInWorld(r)) << c.mode;
    if (c.mode == 1) {
      // The palette has one entry for each body, not just for the ones that stay keyframed.
      EXPECT_EQ(kBodies, r->GetController()->m_controlDataPalette.getSize());
    }
    // Released by hand so that the next case starts without these bodies. The list entry goes too,
    // and the pre-update carries out the removals.
    r->Release();
    ragdolls_.pop_back();
    World()->PreUpdate();
  }
}

TEST_F(ZarnRagdollTest, ASkippedFrameFreezesARagdollAndTheNextUpdateWakesItWithoutTheAnchorSweep) {
  // A wall the anchor's sweep would meet.
  NS_ZARN::ZarnCollisionFilter filter;
  ASSERT_TRUE(filter.IsLayerPairEnabled(kWall, ZarnRagdollIns::kAnchorCastFilter));
  ASSERT_FALSE(filter.IsLayerPairEnabled(kRagdollLayer, ZarnRagdollIns::kAnchorCastFilter));
  havoktest::TestIns walls(World(), &owner_);
  hkpBoxShape* wallShape = new hkpBoxShape(hkVector4(2, 2, 0.1f));
  hkpRigidBodyCinfo wallInfo;
  wallInfo.m_shape = wallShape;
  wallInfo.m_position = hkVector4(0, 1, 2);
  wallInfo.m_motionType = hkpMotion::MOTION_FIXED;
  wallInfo.m_collisionFilterInfo = kWall;
  walls.Want(walls.AddBody(new hkpRigidBody(wallInfo)), true);
  // The body holds its own reference to the shape, so the creator's can go.
  wallShape->removeReference();
  ZarnRagdollIns* r = Make(RagdollFile());
  r->SetBoneGroupMask(0);
  r->SetCollisionFilterInfo(kRagdollLayer);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  Request(r, 2);
  // The wall stands at z 2, between this origin at z 4 and the pose's pelvis at z 0, so a sweep
  // toward the pose must cross it.
  r->castOrigin = hkVector4(0, 1.0f, 4, 1);
  r->anchorCastAllowed = true;
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  // The permission is used up by one update; a further sweep needs it set again.
  EXPECT_FALSE(r->anchorCastAllowed);
  // The sweep from z 4 toward the pelvis stops at the wall (its far face at z 2.1).
  EXPECT_GT(Body(r, 0)->getPosition().z, 1.5f);
  // The spine shares the pelvis's z, so the whole ragdoll was shifted together and not just its
  // anchor.
  EXPECT_NEAR(Body(r, 0)->getPosition().z - 0.0f, Body(r, 1)->getPosition().z, 1e-4f);
  World()->PreUpdate();
  // A skipped frame turns mode 2 into 3, which keyframes the bodies at once. The phantom and the
  // constraints leave only with the pre-update below.
  r->UpdateSkipped(0.033333335f, Identity(), animPose_);
  EXPECT_EQ(3, r->driveMode);
  EXPECT_EQ(3, r->GetAppliedDriveMode());
  for (int i = 0; i < kBodies; ++i) EXPECT_EQ(hkpMotion::MOTION_KEYFRAMED, Body(r, i)->getMotionType());
  World()->PreUpdate();
  EXPECT_FALSE(PhantomInWorld(r));
  EXPECT_EQ(nullptr, r->GetRagdoll()->getConstraints()[0]->getOwner());
  // Back to 2: no sweep, the bodies snap onto the kept ragdoll pose (pelvis at z 0).
  r->anchorCastAllowed = true;
  // The permission is on again, yet the pelvis must land at z 0. A sweep would have stopped it at
  // the wall once more, beyond z 1.5.
  r->UpdateInterval(Identity(), 0.033333335f, animPose_, 0.1f, true);
  EXPECT_EQ(2, r->driveMode);
  EXPECT_EQ(2, r->GetAppliedDriveMode());
  EXPECT_NEAR(0.0f, Body(r, 0)->getPosition().z, 1e-4f);
  EXPECT_NEAR(1.0f, Body(r, 0)->getPosition().y, 1e-4f);
  World()->PreUpdate();
  EXPECT_TRUE(PhantomInWorld(r));
  // Index 0 is the wall, the only object added to this instance. It leaves the world before the
  // instance goes out of scope.
  walls.Want(0, false);
  World()->PreUpdate();
}

TEST_F(ZarnRagdollTest, SkippedFramesStopKeyframedBodiesOnceAfterTheLastDriveStep) {
  ZarnRagdollIns* r = Make(RagdollFile());
  r->SetBoneGroupMask(0);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);  // applies mode 0
  // Skipped time is summed: 0.3 stays below 0.5 but 0.6 passes it, so the second skip stops. With
  // a step of 3.0 the sum 1.05 already stops while 1.0 does not. A single 0.05 stays below 0.1.
  const struct {
    float driveDt;
    std::vector<float> skips;
    int stopAfter;  // index of the skip that stops, -1 none
  } cases[] = {{0.5f, {0.3f, 0.3f, 0.3f}, 1}, {3.0f, {1.0f, 0.05f}, 1}, {0.1f, {0.05f}, -1}};
  for (const auto& c : cases) {
    r->UpdateFull(Identity(), c.driveDt, animPose_, true);
    EXPECT_FLOAT_EQ(c.driveDt, r->GetDriveStep());
    for (int k = 0; k < static_cast<int>(c.skips.size()); ++k) {
      // The velocity is set again before each skip, so a stop shows as 0. In the first case the
      // third skip leaves it at 1, which proves that the stop happens once.
      Body(r, 1)->setLinearVelocity(hkVector4(1, 0, 0));
      r->UpdateSkipped(c.skips[k], Identity(), animPose_);
      const bool stopped = k == c.stopAfter;
      EXPECT_EQ(stopped ? 0.0f : 1.0f, Body(r, 1)->getLinearVelocity().x) << c.driveDt << " skip " << k;
      EXPECT_EQ(c.stopAfter >= 0 && k >= c.stopAfter, r->AreVelocitiesStopped());
      if (stopped) {
        // Stopping also puts the drive step back to its initial value, so the step of the last
        // update is forgotten.
        EXPECT_FLOAT_EQ(ZarnRagdollIns::kInitialDriveStep, r->GetDriveStep());
      }
    }
  }
  // An interval of three frames drives with 0.099.
  r->UpdateInterval(Identity(), 0.033333335f, animPose_, 3 * 0.033333335f, true);
  // Three frames make an interval of about 0.1, and the step used is slightly shorter. The update
  // also clears the stopped flag.
  EXPECT_NEAR(0.099f, r->GetDriveStep(), 1e-6f);
  EXPECT_FALSE(r->AreVelocitiesStopped());
}

TEST_F(ZarnRagdollTest, PoseTransferFollowsTheBlendWeight) {
  ZarnRagdollIns* r = Make(RagdollFile());
  r->SetBoneGroupMask(0);
  // The parts-disable flag maps translations as they are (no locked translations).
  r->mappingFlags = 2;
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  Request(r, 2);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  World()->PreUpdate();
  // Move the head's body away from the pose.
  hkpRigidBody* head = Body(r, 3);
  const hkQuaternion turn = hkQuatAxisAngle(1, 0, 0, 0.5f);
  head->setPositionAndRotation(hkVector4(0.5f, 2.0f, 0), turn);
  r->blendWeight = 0;
  // A copy, since the update may rewrite the pose. Despite its name it holds bone 5, the
  // animation's head bone, which weight 0 must leave where it was.
  const hkQsTransform pelvis0 = animPose_->getSyncedPoseModelSpace()[5];
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FALSE(r->IsMappedToAnimation());
  EXPECT_FLOAT_EQ(pelvis0.m_translation.x, animPose_->getSyncedPoseModelSpace()[5].m_translation.x);
  // Weight 1: the head bone of the animation (bone 5) takes the body's transform.
  r->blendWeight = 1;
  // The body is placed again before each update, so every weight starts from the same transform.
  head->setPositionAndRotation(hkVector4(0.5f, 2.0f, 0), turn);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_TRUE(r->IsMappedToAnimation());
  const hkQsTransform& h = animPose_->getSyncedPoseModelSpace()[5];
  EXPECT_NEAR(0.5f, h.m_translation.x, 1e-4f);
  EXPECT_NEAR(2.0f, h.m_translation.y, 1e-4f);
  // A quaternion and its negative are the same rotation, so only the size of the component is
  // compared.
  EXPECT_NEAR(std::fabs(turn.m_vec.x), std::fabs(h.m_rotation.m_vec.x), 1e-4f);
  // Half: a pose quaternion of opposite sign is flipped, not cancelled.
  r->blendWeight = 0.5f;
  head->setPositionAndRotation(hkVector4(0.5f, 2.0f, 0), turn);
  // Bring the local pose up to date first: the unsynced access below does not do so, and only bone
  // 3 is overwritten there.
  r->GetRagdollPose()->getSyncedPoseLocalSpace();
  hkQsTransform simulatedLocal;
  {
    hkQsTransform neck;
    neck.m_translation = Body(r, 2)->getPosition();
    neck.m_rotation = Body(r, 2)->getRotation();
    hkQsTransform headT;
    headT.m_translation = head->getPosition();
    headT.m_rotation = turn;
    // The inverse of the neck times the head gives the head relative to the neck, which is the
    // form the local pose stores.
    simulatedLocal.setMulInverseMul(neck, headT);
  }
  hkQsTransform* local = r->GetRagdollPose()->accessUnsyncedPoseLocalSpace();
  // The same rotation with the opposite sign. A plain half-and-half blend would add q / 2 and -q /
  // 2 to zero; flipping one side first gives q back.
  local[3].m_rotation.m_vec.set(-simulatedLocal.m_rotation.m_vec.x, -simulatedLocal.m_rotation.m_vec.y,
                                -simulatedLocal.m_rotation.m_vec.z, -simulatedLocal.m_rotation.m_vec.w);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  const hkQsTransform& blended = r->GetRagdollPose()->getSyncedPoseLocalSpace()[3];
  const hkVector4& q = blended.m_rotation.m_vec;
  EXPECT_NEAR(1.0f, std::sqrt(q.x * q.x + q.y * q.y + q.z * q.z + q.w * q.w), 1e-4f);
  const hkVector4& s = simulatedLocal.m_rotation.m_vec;
  // A dot product of size 1 between unit quaternions means the same rotation, whichever sign the
  // blend chose.
  EXPECT_NEAR(1.0f, std::fabs(q.x * s.x + q.y * s.y + q.z * s.z + q.w * s.w), 1e-4f);
}

TEST_F(ZarnRagdollTest, LimitsStiffenToOneAndABrokenBreakableLeavesTheWorldInRagdollState2) {
  ZarnRagdollIns* r = Make(RagdollFile());
  r->SetBoneGroupMask(0);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  Request(r, 2);
  // The update that switches to mode 2 leaves the stiffness at 0; the next one adds the first time
  // step.
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FLOAT_EQ(0.0f, r->GetLimitStiffness());
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FLOAT_EQ(0.033333335f, r->GetLimitStiffness());
  // Together with the step before, 41 steps of 0.0333 would sum to about 1.37, so the result of 1
  // shows the upper limit.
  for (int k = 0; k < 40; ++k) r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FLOAT_EQ(1.0f, r->GetLimitStiffness());
  const auto* data = static_cast<const hkpRagdollConstraintData*>(r->GetRagdoll()->getConstraints()[0]->getData());
  EXPECT_FLOAT_EQ(1.0f, data->getAngularLimitsTauFactor());
  // The template's data is the file's own, untouched.
  EXPECT_FLOAT_EQ(1.0f, static_cast<const hkpRagdollConstraintData*>(r->GetTemplate()->m_constraints[0]->getData())
                            ->getAngularLimitsTauFactor());

  ZarnRagdollIns* b = Make(RagdollFile(true));
  ASSERT_TRUE(b->AttachBoneTable(Table({0, 0, 0, 0}, {}, true)));
  b->SetBoneGroupMask(0);
  b->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  Request(b, 2);
  b->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  World()->PreUpdate();
  // Index 2 is the last joint, the one the file writer made breakable.
  hkpConstraintInstance* neck = b->GetRagdoll()->getConstraints()[2];
  ASSERT_EQ(hkpConstraintData::CONSTRAINT_TYPE_BREAKABLE, neck->getData()->getType());
  ASSERT_NE(nullptr, neck->getOwner());
  // No stiffening with a breakable table.
  b->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FLOAT_EQ(0.0f, b->GetLimitStiffness());
  neck->setBroken(true);
  // The joint is already broken, but in ragdoll state 1 it stays in the world. It leaves in state
  // 2, although the drive mode is 2 throughout.
  b->ragdollState = 1;
  b->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  World()->PreUpdate();
  EXPECT_NE(nullptr, neck->getOwner());
  b->ragdollState = 2;
  b->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  World()->PreUpdate();
  EXPECT_EQ(nullptr, neck->getOwner());
  // Only the broken joint is taken out; its neighbour stays.
  EXPECT_NE(nullptr, b->GetRagdoll()->getConstraints()[1]->getOwner());
}

TEST_F(ZarnRagdollTest, ControlDataComesFromTheRowsWithFixedSnapLimits) {
  ZarnRagdollIns* r = Make(RagdollFile());
  const float row0[8] = {0.5f, 0.25f, 1, 0.75f, 0.125f, 2, 3, 0.0625f};
  // The gains a body gets when its table names a row that does not exist.
  const float noRow[8] = {0, 1, 1, 1, 1, 0, 0, 1};
  auto gains = [](const hkaKeyFrameHierarchyUtility::ControlData& d) {
    return std::vector<float>{d.m_hierarchyGain,           d.m_velocityDamping,           d.m_accelerationGain,
                              d.m_velocityGain,            d.m_positionGain,              d.m_positionMaxLinearVelocity,
                              d.m_positionMaxAngularVelocity, d.m_snapGain,              d.m_snapMaxLinearVelocity,
                              d.m_snapMaxAngularVelocity,   d.m_snapMaxLinearDistance,     d.m_snapMaxAngularDistance};
  };
  std::vector<float> fromRow0(row0, row0 + 8), fromNoRow(noRow, noRow + 8);
  // The four snap limits do not come from the rows, so the same values end both expected lists:
  // eight gains and four limits make twelve.
  for (std::vector<float>* v : {&fromRow0, &fromNoRow}) v->insert(v->end(), {0.3f, 0.3f, 0.03f, 0.1f});
  // No table: row 0 for every body.
  for (int i = 0; i < kBodies; ++i) EXPECT_EQ(fromRow0, gains(r->ControlDataOf(i))) << i;
  // A table: a negative id counts as row 0, a missing row gives the fixed gains.
  ASSERT_TRUE(r->AttachBoneTable(Table({99, -5, 0, 99})));
  // Id 99 has no row and -5 falls back to row 0. That differs from the bone groups, where an entry
  // of -1 gives group -1.
  EXPECT_EQ(fromNoRow, gains(r->ControlDataOf(0)));
  EXPECT_EQ(fromRow0, gains(r->ControlDataOf(1)));
  EXPECT_EQ(fromRow0, gains(r->ControlDataOf(2)));
}

// Adds a floor slab that tests can put through a standing ragdoll. Its walls are an instance apart
// from the ragdoll, so slab and bodies enter and leave on their own.
class ZarnRagdollPenetrationTest : public ZarnRagdollTest {
 protected:
  // A ragdoll in mode 2 across a floor slab at y 1.45 (between the spine's and the
  // neck's bodies); the penetration check has run once without a hit.
  ZarnRagdollIns* Across(bool breakableTable = false) {
    NS_ZARN::ZarnCollisionFilter filter;
    // The phantom has to meet the slab's layer but not the ragdoll's 9 or the anchor's 48, or the
    // ragdoll would penetrate itself.
    EXPECT_TRUE(filter.IsLayerPairEnabled(kWall, ZarnRagdollIns::kPhantomFilter));
    EXPECT_FALSE(filter.IsLayerPairEnabled(kRagdollLayer, ZarnRagdollIns::kPhantomFilter));
    EXPECT_FALSE(filter.IsLayerPairEnabled(48, ZarnRagdollIns::kPhantomFilter));
    ZarnRagdollIns* r = Make(RagdollFile());
    // The table is written as breakable, which sets the mapping flag that turns the penetration
    // check off.
    if (breakableTable) r->AttachBoneTable(Table({0, 0, 0, 0}, {}, true));
    r->SetBoneGroupMask(0);
    r->SetCollisionFilterInfo(kRagdollLayer);
    r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
    Request(r, 2);
    r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
    r->DebugStep(nullptr);
    // Mode 2 wants the phantom in the world, and this pre-update puts it there, before the slab,
    // so that the next update checks an empty space.
    World()->PreUpdate();
    r->UpdateFull(Identity(), 0.033333335f, animPose_, true);  // nothing in the way yet
    EXPECT_FALSE(r->IsPenetrating());
    slab_ = walls_.AddBody(MakeBox(hkVector4(0, 1.45f, 0), 1, hkpMotion::MOTION_FIXED, kWall, 0.02f));
    walls_.Want(slab_, true);
    World()->PreUpdate();
    return r;
  }
  ~ZarnRagdollPenetrationTest() override {
    // The slab is taken out while walls_ is still alive; the base class releases the ragdolls only
    // after this. An index of -1 means that no slab was made.
    if (slab_ >= 0) walls_.Want(slab_, false);
    World()->PreUpdate();
  }
  havoktest::TestIns walls_{World(), &owner_};
  int slab_ = -1;
};

TEST_F(ZarnRagdollPenetrationTest, ASlowAnchorWithoutAnEarlierPenetrationSkipsTheCheck) {
  ZarnRagdollIns* r = Across();
  r->drawBones = true;
  // With no penetration so far, a speed of 1.0 skips the check although the slab is there, while
  // 1.5 runs it. The slow case must come first, since the second call finds a hit.
  Body(r, 0)->setLinearVelocity(hkVector4(0, 0, 1.0f));
  EXPECT_FALSE(r->DetectPenetration());
  Body(r, 0)->setLinearVelocity(hkVector4(0, 0, 1.5f));
  EXPECT_TRUE(r->DetectPenetration());
  // The breakable flag answers false whatever lies in the way.
  ZarnRagdollIns* b = Across(true);
  Body(b, 0)->setLinearVelocity(hkVector4(0, 0, 3));
  EXPECT_FALSE(b->DetectPenetration());
}

TEST_F(ZarnRagdollPenetrationTest, APenetratingBonePushedOutAlongTheNormal) {
  ZarnRagdollIns* r = Across();
  // The per-bone states are kept only while a drawing switch is on, and DebugStep makes them.
  r->drawBones = true;
  r->DebugStep(nullptr);
  // Bring the bodies to rest, so that the velocities read later come from the push alone.
  for (int i = 0; i < kBodies; ++i) {
    Body(r, i)->setLinearVelocity(hkVector4(0, 0, 0));
    Body(r, i)->setAngularVelocity(hkVector4(0, 0, 0));
  }
  // Fast enough for the check to run; at rest it would be skipped.
  Body(r, 0)->setLinearVelocity(hkVector4(0, 0, 2));
  ASSERT_TRUE(r->DetectPenetration());
  // The spine-to-neck ray crosses the slab: the spine is pushed, the neck and head lie
  // below the hit and get the penetration filter.
  ASSERT_EQ(1, r->GetPenetrations().getSize());
  const auto& hit = r->GetPenetrations()[0];
  EXPECT_EQ(1, hit.m_boneBeginIndex);
  EXPECT_EQ(2, hit.m_boneEndIndex);
  // State 1 marks the pushed spine and 2 the bones below the hit. The loop compares the four bones
  // that have bodies.
  const tl_uint8 state[kBones] = {0, 1, 2, 2, 0};
  for (int b = 0; b < kBodies; ++b) EXPECT_EQ(state[b], r->GetBonePenetrationState()[b]) << b;
  // The pushed spine gets the penetration filter as well; only the anchor keeps its own layer 48.
  for (int i = 1; i < kBodies; ++i) EXPECT_EQ(53u, Body(r, i)->getCollidable()->getCollisionFilterInfo()) << i;
  EXPECT_EQ(48u, Body(r, 0)->getCollidable()->getCollisionFilterInfo());
  // Impulse N m (5 - v.N) at the point: the spine at rest gains 5 N.
  const hkVector4 v = Body(r, 1)->getLinearVelocity();
  const hkVector4& n = hit.m_penetrationNormal;
  // From rest v.N is 0, so the impulse 5 N m divided by the mass m leaves a velocity of 5 N.
  EXPECT_NEAR(5 * n.x, v.x, 1e-3f);
  EXPECT_NEAR(5 * n.y, v.y, 1e-3f);
  EXPECT_NEAR(5 * n.z, v.z, 1e-3f);
  // The slab lies flat, so the normal points along y; its sign is left open.
  EXPECT_NEAR(1.0f, std::fabs(n.y), 1e-3f);
  // Out of the slab again: every body gets its filter back.
  walls_.Want(slab_, false);
  World()->PreUpdate();
  // The anchor is still the body with layer 48, while the others return from 53 to the ragdoll's
  // layer.
  EXPECT_FALSE(r->DetectPenetration());
  for (int i = 0; i < kBodies; ++i)
    EXPECT_EQ(i == 0 ? 48u : kRagdollLayer, Body(r, i)->getCollidable()->getCollisionFilterInfo()) << i;
}

TEST_F(ZarnRagdollPenetrationTest, APenetratingAnchorWithoutASecondBoneIsNotPushed) {
  ZarnRagdollIns* r = Across();
  r->drawBones = true;
  r->DebugStep(nullptr);
  // Mask the pelvis and spine: the anchor becomes the neck, which lies below the hit.
  ASSERT_TRUE(r->AttachBoneTable(Table({20, 20, 21, 21})));
  r->SetBoneGroupMask(1u << 1);
  ASSERT_EQ(Body(r, 2), r->GetAnchorBody());
  // Start from the penetration filter, so that the 48 below shows the check giving the anchor its
  // own word back.
  Body(r, 2)->getCollidableRw()->setCollisionFilterInfo(53);
  Body(r, 2)->setLinearVelocity(hkVector4(0, 0, 2));
  Body(r, 2)->setAngularVelocity(hkVector4());
  r->DetectPenetration();
  EXPECT_EQ(0, r->GetBonePenetrationState()[2]);
  EXPECT_EQ(48u, Body(r, 2)->getCollidable()->getCollisionFilterInfo());
  // The velocity is still the one set above, so no impulse was applied along the slab's normal.
  EXPECT_NEAR(2.0f, Body(r, 2)->getLinearVelocity().z, 1e-4f);
  EXPECT_NEAR(0.0f, Body(r, 2)->getLinearVelocity().y, 1e-4f);
}

TEST_F(ZarnRagdollTest, ARadialPushAtABodysCentrePushesStraightUp) {
  ZarnRagdollIns* r = Make(RagdollFile());
  r->SetBoneGroupMask(0);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, true);
  Request(r, 2);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  // Clear what the drive left behind, so that the velocities below are those of the push.
  for (int i = 0; i < kBodies; ++i) Body(r, i)->setLinearVelocity(hkVector4());
  const hkVector4 centre = Body(r, 0)->getCenterOfMassInWorld();
  // Inner radius 0.1, outer 1.0: the spine (0.3 away) gets a strength between.
  r->StartRadialPush(centre, 0.05f, 0.1f, 1.0f, 10.0f, 1.0f);
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  const hkVector4 v0 = Body(r, 0)->getLinearVelocity();
  EXPECT_NEAR(0.0f, v0.x, 1e-4f);
  // The pelvis lies at the centre, where there is no outward direction to take, so the push goes
  // up with the full strength: 10 divided by the mass.
  EXPECT_NEAR(10.0f / Body(r, 0)->getMass(), v0.y, 1e-3f);
  EXPECT_NEAR(0.0f, v0.z, 1e-4f);
  // Strength falls linearly from 10 at 0.1 to 1 at 1.0. At 0.3 it is 10 - 0.2 * 9 / 0.9 = 8.
  const float d = 0.3f, strength = 10.0f + (d - 0.1f) * (1.0f - 10.0f) / 0.9f;
  EXPECT_NEAR(strength / Body(r, 1)->getMass(), Body(r, 1)->getLinearVelocity().y, 1e-2f);
  // About 0.0167 is left, less than one frame.
  EXPECT_FLOAT_EQ(0.05f - 0.033333335f, r->blastTimeLeft);
  // The time has run out after the next frame.
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  const float vy = Body(r, 0)->getLinearVelocity().y;
  // With the time used up, a further update must leave the velocity as it is.
  r->UpdateFull(Identity(), 0.033333335f, animPose_, false);
  EXPECT_FLOAT_EQ(vy, Body(r, 0)->getLinearVelocity().y);
}

}  // namespace zarnragdolltest

namespace zarnragdolltest {

TEST_F(ZarnRagdollTest, TheDebugPageHasItsSwitchesAndLeavesWithTheRagdoll) {
  NS_ZARN::DbgMenuStaticLabelNode parent(u"Physics");
  ZarnRagdollIns* r = Make(RagdollFile());
  r->BuildDebugMenu(&parent);
  ASSERT_EQ(1u, parent.GetChildCount());
  auto* page = static_cast<NS_ZARN::DbgMenuItemNode*>(parent.GetChild(0));
  EXPECT_EQ(4u, page->GetChildCount());
  // The drawing switches keep the debug matrix and the bone states while on.
  r->drawBones = true;
  r->DebugStep(nullptr);
  ASSERT_NE(nullptr, r->GetBonePenetrationState());
  r->drawBones = false;
  r->DebugStep(nullptr);
  EXPECT_EQ(nullptr, r->GetBonePenetrationState());
  // The parent node is local to this test, so the ragdoll and its page have to go now and not in
  // the fixture's teardown, when the node no longer exists.
  r->Release();
  ragdolls_.pop_back();
  EXPECT_EQ(0u, parent.GetChildCount());
}

}  // namespace zarnragdolltest

namespace zarnragdolltest {

TEST_F(ZarnRagdollTest, PartsParametersCopyAtMostTheBodiesAndQueriesStayInside) {
  ZarnRagdollIns* r = Make(RagdollFile(), hkVector4(0, 0, 3));
  const tl_uint8 bytes[10] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10};
  // Ten bytes are offered but only the first four, one for each body, are kept. The calls with no
  // count and with a null pointer change nothing.
  r->SetPartsParams(10, bytes);
  r->SetPartsParams(0, bytes + 5);
  r->SetPartsParams(3, nullptr);
  const tl_uint8* out = nullptr;
  tl_int32 count = 0;
  r->GetPartsParams(&out, &count);
  ASSERT_EQ(kBodies, count);
  for (int i = 0; i < kBodies; ++i) EXPECT_EQ(i + 1, out[i]);
  // A shorter copy overwrites from the front: 9 and 10 replace 1 and 2, while 3 and 4 stay.
  r->SetPartsParams(2, bytes + 8);
  r->GetPartsParams(&out, &count);
  EXPECT_EQ((std::vector<int>{9, 10, 3, 4}), (std::vector<int>(out, out + kBodies)));

  EXPECT_STREQ("Head", r->GetBodyName(3));
  // Index 4 would be the hand among the bones, but names go by body and the hand has none.
  EXPECT_EQ(nullptr, r->GetBodyName(4));
  EXPECT_EQ(2, r->GetBodyIndex(Body(r, 2)));
  EXPECT_EQ(-1, r->GetBodyIndex(nullptr));
  hkTransform t;
  EXPECT_FALSE(r->GetBodyTransform(4, &t));
  ASSERT_TRUE(r->GetBodyTransform(1, &t));
  // The creation offset of 3 in z shows in the body's transform.
  EXPECT_FLOAT_EQ(3.0f, t.m_translation.z);
  Mtx34 m;
  EXPECT_FALSE(r->GetBodyTransformAt(-1, 0, &m));
  ASSERT_TRUE(r->GetBodyTransformAt(1, 0.1f, &m));
  // The translation is in the fourth column, so row 2 of it is z.
  EXPECT_FLOAT_EQ(3.0f, m.m[2][3]);
  float anchor[3] = {};
  // Setting the mask picks the pelvis as anchor, at height 1 in the reference pose and moved by 3
  // in z.
  r->SetBoneGroupMask(0);
  ASSERT_TRUE(r->GetAnchorPosition(anchor));
  EXPECT_FLOAT_EQ(1.0f, anchor[1]);
  EXPECT_FLOAT_EQ(3.0f, anchor[2]);
}

// A character's hit bodies: the ragdoll in its first drive mode (keyframed to the
// animation) with the controller's filter word, followed into the world by an attack's
// sphere swept in an attack layer. The cast meets the bodies where the character stands,
// also after the character has moved away from where the ragdoll was made.
TEST_F(ZarnRagdollTest, AnAttackSweepMeetsTheKeyframedBodiesWhereTheCharacterStands) {
  constexpr tl_uint32 kHitBodyWord = 0x1000008;  // layer 8, sub id 1
  const struct {
    float madeAt, standsAt;
    tl_uint32 attackLayer;
    bool meets;
  } cases[] = {
      {10.0f, 10.0f, 23, true},
      {0.0f, 10.0f, 24, true},    // made at the origin, then placed
      {10.0f, 10.0f, 26, false},  // a layer that does not meet layer 8
  };
  for (const auto& c : cases) {
    ZarnRagdollIns* r = Make(RagdollFile(), hkVector4(c.madeAt, 0, 0));
    ASSERT_NE(nullptr, r);
    // The word is only requested here and the update applies it. Its layer is 8 and not 9, so the
    // anchor keeps it unchanged like the other bodies.
    r->requestedFilterInfo = kHitBodyWord;
    Mtx34 m = Identity();
    m.m[0][3] = c.standsAt;
    // Several frames, because the bodies are keyframed and the ragdoll made at the origin has to
    // reach x 10 first.
    for (int frame = 0; frame < 3; ++frame) {
      r->UpdateFull(m, 0.033333335f, animPose_, true);
      World()->PreUpdate();
      Frame();
    }
    for (int i = 0; i < kBodies; ++i) {
      EXPECT_NEAR(c.standsAt, Body(r, i)->getPosition().x, 0.05f) << i;
      EXPECT_EQ(kHitBodyWord, Body(r, i)->getCollidable()->getCollisionFilterInfo()) << i;
      EXPECT_NE(nullptr, Body(r, i)->getWorld()) << i;
    }
    // An owner of its own for the attack, so that a hit owned by owner_ can only be one of the
    // ragdoll's bodies.
    int attacker = 0;
    hkpSphereShape* sphere = new hkpSphereShape(0.5f);
    NS_ZARN::ZarnPhysShapePhantomIns* attack = NS_ZARN::ZarnPhysShapePhantomIns::Create(sphere, 3, &attacker);
    // The phantom keeps the sphere alive from here on.
    sphere->removeReference();
    attack->SetWorld(World());
    attack->SetCollisionFilterInfo(c.attackLayer);
    attack->AddToWorld();
    World()->PreUpdate();
    hkpPhantom* kit = attack->GetKitPhantom();
    ASSERT_NE(nullptr, kit->getWorld());
    hkpAllCdPointCollector cast, start;
    hkpLinearCastInput input;
    // The sweep runs at height 1.3, where the spine is, from 1.5 before the character to 0.5
    // behind it.
    input.m_to = hkVector4(c.standsAt + 0.5f, 1.3f, 0);
    static_cast<hkpSimpleShapePhantom*>(kit)->setPositionAndLinearCast(hkVector4(c.standsAt - 1.5f, 1.3f, 0), input,
                                                                     cast, &start);
    int met = 0;
    // One collector has the hits along the way, the other the contacts at the start position; a
    // hit in either counts.
    for (const hkpAllCdPointCollector* collector : {&cast, &start}) {
      for (int k = 0; k < collector->getNumHits(); ++k) {
        const hkpRootCdPoint& p = collector->getHit(k);
        // The phantom may be on either side of the pair, so take the one that is not the phantom.
        const hkpCollidable* other = p.m_rootCollidableA == kit->getCollidable() ? p.m_rootCollidableB : p.m_rootCollidableA;
        const NS_ZARN::ZarnPhysIns* ins = NS_ZARN::GetCollidableInstance(other);
        // A hit counts only if the collidable leads back to this very ragdoll and the instance
        // names the character as its owner.
        if (ins == r && ins->GetOwner() == &owner_ && ins->GetOwnerKind() == NS_ZARN::ZarnPhysIns::kOwnerCharacter) ++met;
      }
    }
    EXPECT_EQ(c.meets, met > 0) << "made at " << c.madeAt << ", layer " << c.attackLayer;
    // Leaving is a request as well: the pre-update takes the phantom out before it is released.
    // The ragdoll then goes too, so the next case cannot hit its bodies.
    attack->RemoveFromWorld();
    World()->PreUpdate();
    attack->Release();
    r->Release();
    ragdolls_.pop_back();
    World()->PreUpdate();
  }
}

}  // namespace zarnragdolltest
