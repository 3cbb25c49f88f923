// A character model's kind-5 physics instance: made from a template whose bodies map to
// the model's bones, filtered by motion, placed, reset to a pose and driven towards one.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ClassLibrary/Core/Kernel/Memory/TLNew.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/Havok/tests/HavokTestSupport.h"
#include "Source/Model/MdlMtx.h"
#include "Source/Model/MdlObj.h"
#include "Source/ModelPhys/ChrModelPhysSysIns.h"
#include "tools/hkxwrite/HkxWriter.h"

namespace chr_model_phys_sys_ins_test {

using NS_ZARN::ChrAsmPartPhysSysIns;
using NS_ZARN::ChrModelPhysSysIns;
using NS_ZARN::HkxMan;
using NS_ZARN::HkxResCap;
using NS_ZARN::MdlMtx;

// A keyframed body "A" at x 0 and a dynamic body "B" at x 1.
gwtools::HkxFile Bodies(const std::vector<std::string>& names) { return gwtools::TwoBodyFile(names[0], names[1]); }

// A minimal model skeleton with nothing but bone names. The records point into names_ and obj
// points into records_, so all three must stay together for as long as obj is used.
struct Bones {
  // Sizes records_ from names_, not from the moved-from parameter; this relies on names_ being
  // declared first.
  explicit Bones(std::vector<std::u16string> names) : names_(std::move(names)), records_(names_.size()) {
    for (std::size_t i = 0; i < names_.size(); ++i) records_[i].boneName = names_[i].c_str();
    obj.boneRecords = records_.data();
    obj.recordCount = obj.boneCount = static_cast<tl_int16>(names_.size());
  }
  ~Bones() {
    // The vectors own this memory, so obj is detached before its own destructor runs.
    obj.boneRecords = nullptr;
    obj.recordCount = obj.boneCount = 0;
  }
  std::vector<std::u16string> names_;
  std::vector<NS_ZARN::MdlObjBoneRecord> records_;
  NS_ZARN::MdlObj obj;
};

Mtx34 At(float x) {
  Mtx34 m = Mtx34Identity;
  m.m[0][3] = x;
  return m;
}

class ChrModelPhysSysInsTest : public havoktest::HavokFixture {
 protected:
  ChrModelPhysSysInsTest() { HkxMan::Create(); }
  ~ChrModelPhysSysInsTest() override {
    // Instances go before the templates they were made from, and the manager goes last because it
    // takes the templates back.
    made_.clear();
    for (HkxResCap* c : loaded_) HkxMan::GetInstance()->ReleaseHkx(c);
    HkxMan::Destroy();
  }
  // Returns a borrowed pointer: made_ owns the instance until the fixture ends. A refused template
  // gives null and is not stored, though its resource is still released with the others.
  ChrModelPhysSysIns* Make(const std::vector<std::string>& names, const Bones& bones) {
    const std::string bytes = gwtools::WriteHkx(Bodies(names));
    // The letter follows the number of loads so far, so each resource gets its own name: "ca",
    // then "cb".
    const std::u16string name = u"c" + std::u16string(1, static_cast<char16_t>(u'a' + loaded_.size()));
    HkxResCap* c = HkxMan::GetInstance()->LoadHkx(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    loaded_.push_back(c);
    ChrModelPhysSysIns* p = ChrModelPhysSysIns::Create(c, bones.obj, &owner_, TLGetDefaultHeap());
    if (p) made_.emplace_back(p);
    return p;
  }
  // Only loads the resource, for tests that create and own the instance themselves.
  HkxResCap* Template(const std::vector<std::string>& names) {
    const std::string bytes = gwtools::WriteHkx(Bodies(names));
    const std::u16string name = u"p" + std::u16string(1, static_cast<char16_t>(u'a' + loaded_.size()));
    HkxResCap* c = HkxMan::GetInstance()->LoadHkx(name.c_str(), bytes.data(), static_cast<tl_uint32>(bytes.size()));
    loaded_.push_back(c);
    return c;
  }
  // Index 0 is the keyframed body and 1 the dynamic one, in the order of the names given to the
  // template.
  static hkpRigidBody* Body(ChrModelPhysSysIns* p, int i) { return p->GetInstance()->GetClonedSystem()->m_rigidBodies[i]; }

  int owner_ = 0;
  std::vector<HkxResCap*> loaded_;
  std::vector<std::unique_ptr<ChrModelPhysSysIns>> made_;
};

TEST_F(ChrModelPhysSysInsTest, NoInstanceWithoutABodyOnABone) {
  // Neither body name is among the bones, so both map to a negative index and Create gives up
  // after making the instance.
  Bones bones({u"X", u"Y"});
  EXPECT_EQ(nullptr, Make({"A", "B"}, bones));
  EXPECT_EQ(nullptr, ChrModelPhysSysIns::Create(nullptr, bones.obj, &owner_, TLGetDefaultHeap()));
}

TEST_F(ChrModelPhysSysInsTest, FiltersPlacePoseAndDrive) {
  // Root takes bone 0 so that body and bone indices differ: body 0 must find bone 1 by its name.
  Bones bones({u"Root", u"A", u"B"});
  ChrModelPhysSysIns* p = Make({"A", "B"}, bones);
  ASSERT_NE(nullptr, p);
  EXPECT_EQ(1, p->GetBodyMap().GetBoneIndex(0));
  EXPECT_EQ(2, p->GetBodyMap().GetBoneIndex(1));

  // Filters by motion: the keyframed body takes the first word, the dynamic one the second.
  p->SetCollisionFilters(53, 0x4000000Du);
  EXPECT_EQ(53u, Body(p, 0)->getCollidable()->getCollisionFilterInfo());
  EXPECT_EQ(0x4000000Du, Body(p, 1)->getCollidable()->getCollisionFilterInfo());

  // The transform carries the whole system, so the bodies keep their spacing: 0 and 1 become 10
  // and 11.
  p->SetTransform(At(10.0f));
  EXPECT_FLOAT_EQ(10.0f, Body(p, 0)->getPosition().x);
  EXPECT_FLOAT_EQ(11.0f, Body(p, 1)->getPosition().x);
  p->AddToWorld();
  // Joining is checked after PreUpdate, and so is leaving at the end of the test.
  World()->PreUpdate();
  EXPECT_NE(nullptr, Body(p, 0)->getWorld());

  MdlMtx pose;
  pose.Resize(3);
  // With every bone at 40 both bodies land on 40, which shows that each follows its own bone and
  // the spacing of 1 is gone.
  for (int i = 0; i < 3; ++i) pose.SetMatrix(i, At(40.0f));
  p->ResetToPose(pose);
  EXPECT_FLOAT_EQ(40.0f, Body(p, 0)->getPosition().x);
  EXPECT_FLOAT_EQ(40.0f, Body(p, 1)->getPosition().x);

  // Driving keyframes the keyframed body towards its bone and reads the bodies back.
  MdlMtx target, result;
  target.Resize(3);
  result.Resize(3);
  for (int i = 0; i < 3; ++i) target.SetMatrix(i, At(50.0f));
  const tl_int32 params[8] = {};
  p->Simulate(target, 0.5f, &result, params);
  // Ten units in half a second make a velocity of 20. The world has not been stepped since, so the
  // result below still reads 40 at bone 1, the bone of body 0.
  EXPECT_FLOAT_EQ((50.0f - 40.0f) / 0.5f, Body(p, 0)->getLinearVelocity().x);
  EXPECT_EQ(MdlMtx::kModeWorld, result.mode);
  EXPECT_FLOAT_EQ(40.0f, result.matrices[1].m[0][3]);

  // Stopping rests the bodies and copies them into the pose; warping goes back to the
  // last transform.
  p->Stop(&pose);
  EXPECT_EQ(0.0f, Body(p, 0)->getLinearVelocity().x);
  EXPECT_FLOAT_EQ(40.0f, pose.matrices[2].m[0][3]);
  // Goes back to x 10 from SetTransform, although the pose reset put the bodies at 40 in the
  // meantime.
  p->Warp();
  EXPECT_FLOAT_EQ(10.0f, Body(p, 0)->getPosition().x);
  p->RemoveFromWorld();
  World()->PreUpdate();
  EXPECT_EQ(nullptr, Body(p, 0)->getWorld());
}

TEST_F(ChrModelPhysSysInsTest, PartInstanceFiltersByMappingAndDrivesFromItsRoot) {
  // Only "A" has a bone, which leaves "B" as the unmapped dynamic body. The first of the three
  // filter words therefore reaches neither body.
  Bones bones({u"A"});
  std::unique_ptr<ChrAsmPartPhysSysIns> p(
      ChrAsmPartPhysSysIns::Create(Template({"A", "B"}), bones.obj, &owner_, TLGetDefaultHeap()));
  ASSERT_NE(nullptr, p);
  hkpRigidBody* a = Body(p->GetModelPhysics(), 0);
  hkpRigidBody* b = Body(p->GetModelPhysics(), 1);
  p->SetCollisionFilters(0x4000000Du, 0x4000000Eu, 0x40000010u);
  EXPECT_EQ(0x40000010u, a->getCollidable()->getCollisionFilterInfo());  // mapped
  EXPECT_EQ(0x4000000Eu, b->getCollidable()->getCollisionFilterInfo());  // unmapped dynamic

  p->AddToWorld();
  World()->PreUpdate();
  MdlMtx set;
  set.Resize(1);
  set.SetMatrix(0, At(30.0f));
  p->Reset(set);
  EXPECT_FLOAT_EQ(30.0f, a->getPosition().x);
  const Mtx34 root = At(20.0f);
  set.SetMatrix(0, At(34.0f));
  // The same set is target and result. The root first moves A from 30 to 20 and B to 21, A is then
  // keyframed towards 34, and the bone at 34 is overwritten with the 20 read back.
  p->Drive(&set, 0.5f, root.m);
  EXPECT_FLOAT_EQ(21.0f, b->getPosition().x);  // carried to the root placement
  EXPECT_FLOAT_EQ((34.0f - 20.0f) / 0.5f, a->getLinearVelocity().x);
  EXPECT_FLOAT_EQ(20.0f, set.matrices[0].m[0][3]);  // read back
  p->Stop(&set);
  EXPECT_EQ(0.0f, a->getLinearVelocity().x);
  p->RemoveFromWorld();
}

}  // namespace chr_model_phys_sys_ins_test
