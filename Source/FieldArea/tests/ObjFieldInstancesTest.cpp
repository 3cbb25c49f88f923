// The map objects' instances in the program: an object binder delivered through the file
// manager gives the object its model, its physics system in the physics world and its
// animation control; a break turns the bodies into debris that settles.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "Source/Combat/DmgLinks.h"
#include "Source/Combat/DmgTypes.h"
#include "Source/FieldArea/ObjFieldLinks.h"
#include "Source/FieldHitSide/HitResGameSide.h"
#include "Platform/Physics/hkpPhysicsSystem.h"
#include "Source/Draw/EzDraw.h"
#include "Source/Field/WorldFeature.h"
#include "Source/Field/WorldObjMan.h"
#include "Source/Field/WorldRes.h"
#include "Source/Havok/HkxResCap.h"
#include "Source/Havok/ZarnHavokManImp.h"
#include "Source/Havok/ZarnPhysSysIns.h"
#include "Source/ModelDraw/ZarnModel.h"
#include "Source/ModelFlver/FlverModel.h"
#include "Source/Res/File/tests/FileTestSupport.h"
#include "Source/Res/Map/MsbResCap.h"
#include "Source/Res/Model/AnibndResCap.h"
#include "Source/Res/Model/FlverResCap.h"
#include "Source/Res/Model/MdlbndResCap.h"
#include "Source/Chr/WorldChrManDbgImp.h"
#include "Source/Field/ObjAttachSys.h"
#include "tools/archive/ArchiveWriter.h"
#include "tools/flverwrite/FlverWriter.h"
#include "tools/hkxwrite/HkxWriter.h"
#include "tools/reswrite/ResWriter.h"

namespace objinstancestest {

using namespace NS_ZARN;

constexpr float kDt = 1.0f / 30.0f;

gwtools::Bnd3Entry Entry(std::uint32_t id, std::string data, const std::u16string& name) {
  gwtools::Bnd3Entry e;
  e.id = id;
  e.name = u"N:\\FRPG\\data\\Model\\obj\\" + name;
  e.data = std::move(data);
  return e;
}

// "o1234": variant 0 and 1 a model of two bones with dummy polygon 192 at 1.5 m, the
// collision of two boxes (dynamic bodies), variant 0 an animation 10 over a two-bone
// skeleton of the model's bone names.
std::string ObjectBinder() {
  GWTools::FlverDescription flver = GWTools::SampleFlver(1, 2);
  GWTools::FlverDummy top;
  top.id = 192;
  top.position[1] = 1.5f;
  top.attachBone = -1;
  top.parent = -1;
  flver.dummies.push_back(top);
  // Three door ends in the event range 201-202 (201 twice, at x 1 and 2; 202 at x 3).
  for (const auto& [id, x] : {std::pair<std::int16_t, float>{201, 1.0f}, {201, 2.0f}, {202, 3.0f}}) {
    GWTools::FlverDummy end;
    end.id = id;
    end.position[0] = x;
    end.attachBone = -1;
    end.parent = -1;
    flver.dummies.push_back(end);
  }
  const std::vector<std::uint8_t> model = GWTools::WriteFlver(flver);
  gwtools::HkxSkeleton skeleton = gwtools::ChainSkeleton(2);
  skeleton.bones[0].name = "BoneA0";
  skeleton.bones[1].name = "BoneB0";
  gwtools::AnibndDesc anim;
  anim.animations = {{10, gwtools::WriteHkx(gwtools::AnimationFile(skeleton, gwtools::IdleClip(skeleton, 1.0f)))}};
  anim.skeleton = gwtools::WriteHkx(gwtools::SkeletonFile(skeleton));
  std::string anibnd, error;
  EXPECT_TRUE(gwtools::WriteAnibnd(anim, anibnd, &error)) << error;
  const std::string flverBytes(model.begin(), model.end());
  const std::string boxes = gwtools::WriteHkx(gwtools::BoxSystemFile(2));
  std::string file, data;
  EXPECT_TRUE(gwtools::WriteBnd3({Entry(200, flverBytes, u"o1234.flver"), Entry(201, flverBytes, u"o1234_1.flver"),
                                  Entry(300, boxes, u"o1234.hkx"), Entry(301, boxes, u"o1234_1.hkx"),
                                  Entry(400, anibnd, u"o1234.anibnd")},
                                 gwtools::Bnd3Options(), file, data, nullptr));
  return file;
}

class ObjInstances : public filetest::FileManFixture {
 protected:
  void SetUp() override {
    FileManFixture::SetUp();
    static const FlverModelMaker kMaker = {
        [](const tl_wchar* name, const void* bytes, tl_uint32 size) {
          return FlverModel::MakeChecked(name, bytes, size);
        },
        &FlverModel::Delete, nullptr};
    FlverMan::SetModelMaker(&kMaker);
    ASSERT_TRUE(FlverMan::Create());
    ASSERT_TRUE(AnibndMan::Create());
    ASSERT_TRUE(ObjbndMan::Create());
    ASSERT_TRUE(HkxMan::Create());
    ASSERT_TRUE(MsbMan::Create());
    physics_ = ZarnHavokManImp::Create(nullptr);
    ASSERT_NE(physics_, nullptr);
    physics_->Init();
    SetObjLinks(&GetObjFieldLinks());
  }
  void TearDown() override {
    objs_.reset();
    WorldObjManImp::SetInstance(nullptr);
    world_.reset();
    SetObjLinks(nullptr);
    if (layout_) MsbMan::GetInstance()->ReleaseMsb(layout_);
    FileManFixture::TearDown();
    MsbMan::Destroy();
    ObjbndMan::Destroy();
    HkxMan::Destroy();
    AnibndMan::Destroy();
    FlverMan::Destroy();
    FlverMan::SetModelMaker(nullptr);
    ZarnHavokManImp::Destroy();
  }
  // One block of area 10 with one object part of "o1234" playing `animId` at (0, 2, 0).
  void MakeWorld(tl_int32 animId) {
    reswrite::MsbDesc d;
    d.models.push_back(reswrite::MsbObjectModel(1234));
    reswrite::MsbObjectData data;
    data.initialAnimId = animId;
    const float at[3] = {0, 2, 0}, rot[3] = {0, 0, 0};
    d.parts.push_back(reswrite::MsbObjectPart("o1234_0000", 0, 100, at, rot, 1, data));
    // Its draw-parameter record: light 3, fog 4, no scattering, a shadow source.
    d.parts.back().entityBytes[0] = 3;
    d.parts.back().entityBytes[1] = 4;
    d.parts.back().entityBytes[2] = -1;
    d.parts.back().commonBytes[8] = 1;
    const std::string bytes = reswrite::WriteMsb(d);
    layout_ = MsbMan::GetInstance()->LoadMsb(u"m10_00_00_00", bytes.data(), static_cast<tl_uint32>(bytes.size()));
    ASSERT_NE(layout_, nullptr);
    const tl_uint32 id = 0x0A000000u;
    world_ = std::make_unique<WorldInfoOwner>();
    ASSERT_TRUE(world_->BuildFromMapIdSet(&id, 1));
    world_->GetBlockInfo(0)->SetActiveFiles(layout_, nullptr, nullptr, nullptr, nullptr);
    world_->GetBlockInfo(0)->SetLocked(true);
    objs_ = std::make_unique<WorldObjManImp>(world_.get());
    WorldObjManImp::SetInstance(objs_.get());
    objs_->CreateBlockObjects(0, nullptr);
    objs_->GetBlock(0)->BackReadMask() = {{1, 0, 0, 0}};
  }
  // Frames of the objects, the files (the binder gets its bytes) and the physics.
  void Frames(int n) {
    for (int i = 0; i < n; ++i) {
      objs_->ApplyDrawGroups();
      objs_->Update(kDt, false);
      objs_->PostUpdate(kDt);
      man_->Update();
      for (FileCap* loading : LoadingCapsules()) {
        requested_.push_back(reinterpret_cast<const char16_t*>(loading->GetName()));
        port_.Deliver(loading, binder_);
      }
      man_->Update();
      physics_->Step(kDt);
      physics_->PostStep();
    }
  }
  ObjIns* Obj() { return objs_->GetObjIns(0, 0); }
  ZarnPhysSysIns* System() {
    // The physics record starts with its system.
    void* record = Obj()->GetInstances().physics;
    return record ? *static_cast<ZarnPhysSysIns**>(record) : nullptr;
  }

  std::string binder_ = ObjectBinder();
  std::vector<std::u16string> requested_;
  ZarnHavokManImp* physics_ = nullptr;
  MsbResCap* layout_ = nullptr;
  std::unique_ptr<WorldInfoOwner> world_;
  std::unique_ptr<WorldObjManImp> objs_;
};

TEST_F(ObjInstances, TheLoadedBinderGivesModelPhysicsAndAnimation) {
  MakeWorld(10);
  Frames(8);
  ASSERT_EQ(requested_, (std::vector<std::u16string>{u"obj:/o1234.objbnd"}));
  ObjIns* obj = Obj();
  ASSERT_EQ(obj->GetInstanceState(), 2);
  const ObjInstanceSet& set = obj->GetInstances();
  ASSERT_NE(set.model, nullptr);
  ObjModel* model = static_cast<ObjModel*>(set.model);
  ASSERT_NE(model->GetModel(), nullptr);
  ASSERT_NE(set.physics, nullptr);
  ASSERT_NE(set.anim, nullptr);
  // The part's draw-parameter record reaches the model.
  tl_uint8 flags[4];
  tl_int32 ids[3];
  ASSERT_TRUE(ReadObjDrawRecord(*obj, flags, ids));
  EXPECT_EQ(flags[0], 0x22);
  EXPECT_EQ(ids[0], 3);
  EXPECT_EQ(ids[1], 4);
  EXPECT_EQ(ids[2], -1);
  EXPECT_EQ(model->GetDrawFlags().bytes[0], 0x22);
  EXPECT_EQ(model->GetPackedParamId(0) & 0xFF, 3);
  EXPECT_EQ(model->GetPackedParamId(2), -1);
  ZarnPhysSysIns* system = System();
  ASSERT_NE(system, nullptr);
  EXPECT_EQ(system->GetBodyCount(), 2);
  EXPECT_EQ(system->GetWorld(), physics_->GetWorld());
  // Built at the end of its animation 10, the object stands still; played again, the
  // animation runs with the boxes key-framed.
  EXPECT_EQ(obj->GetAnimId(), 10);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kFix);
  obj->SetAnimation(10);
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kKeyframeRigid);
  Frames(3);
  tl_int32 id = -1;
  tl_float32 time = -1.0f;
  ASSERT_TRUE(GetObjLinks().GetSlotAnim(set.anim, obj->GetAnimSlot(), &id, &time));
  EXPECT_EQ(id, 10);
  EXPECT_NEAR(time, 0.1f, 1e-3f);
  EXPECT_TRUE(GetObjLinks().IsSlotPlaying(set.anim, obj->GetAnimSlot()));
  // The model stands at the object's place and answers its dummy polygon 192 above it.
  
  Mtx44 top;
  ASSERT_TRUE(GetObjLinks().GetDmyPolyMatrix(set.model, 192, &top));
  EXPECT_NEAR(top.m[3][1], 3.5f, 1e-4f);
  // The dummies of a reference-id range in world space, counted past the capacity.
  Vec4 ends[4] = {};
  EXPECT_EQ(GetObjLinks().CollectDmyPolyPositions(set.model, 201, 202, ends, 4), 3);
  std::vector<float> xs;
  for (int i = 0; i < 3; ++i) {
    xs.push_back(ends[i].x - top.m[3][0]);
    EXPECT_NEAR(ends[i].y, top.m[3][1] - 1.5f, 1e-4f);
    EXPECT_EQ(ends[i].w, 1.0f);
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_NEAR(xs[0], 1.0f, 1e-4f);
  EXPECT_NEAR(xs[1], 2.0f, 1e-4f);
  EXPECT_NEAR(xs[2], 3.0f, 1e-4f);
  Vec4 one[1] = {};
  EXPECT_EQ(GetObjLinks().CollectDmyPolyPositions(set.model, 201, 202, one, 1), 3);
  EXPECT_EQ(GetObjLinks().CollectDmyPolyPositions(set.model, 202, 202, one, 1), 1);
  EXPECT_NEAR(one[0].x - top.m[3][0], 3.0f, 1e-4f);
  EXPECT_EQ(GetObjLinks().CollectDmyPolyPositions(set.model, 203, 300, ends, 4), 0);
  EXPECT_EQ(GetObjLinks().CollectDmyPolyPositions(nullptr, 201, 202, ends, 4), 0);
  Vec4 centre, half;
  EXPECT_TRUE(GetObjLinks().GetModelBounds(set.model, &centre, &half));
  EXPECT_GT(centre.y, 1.9f);

  // The object page's drawing switches: its dummy polygons as axes crosses, its box.
  struct Shapes : EzDrawReplaySink {
    void Line(const Vec4&, const Vec4&, const EzDrawState&) override {}
    void Shape(EzDrawShapeKind kind, const Mtx34& world, const EzDrawState&) override {
      kinds.push_back(kind);
      if (kind == kEzDrawBox) boxY = world.m[1][3];
    }
    std::vector<EzDrawShapeKind> kinds;
    float boxY = 0.0f;
  } shapes;
  EzDraw ez(nullptr, 0, 16384);
  SetWorldDebugEzDraw(&ez);
  ez.FlipBuffers();
  obj->SetByteE(static_cast<tl_uint8>(obj->GetByteE() | 0x03));
  Frames(1);
  SetWorldDebugEzDraw(nullptr);
  obj->SetByteE(static_cast<tl_uint8>(obj->GetByteE() & ~0x03));
  ez.GetCommandBuffer()->Replay(&shapes);
  // One axes cross per dummy polygon (192 and the three door ends), then the box.
  ASSERT_EQ(shapes.kinds.size(), 5u);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(shapes.kinds[i], kEzDrawAxes) << i;
  EXPECT_EQ(shapes.kinds[4], kEzDrawBox);
  EXPECT_GT(shapes.boxY, 1.9f);

  // Without its draw groups the object lets go of everything; the resource unloads.
  objs_->GetBlock(0)->BackReadMask() = {{0, 0, 0, 0}};
  Frames(8);
  EXPECT_EQ(obj->GetInstanceState(), 0);
  EXPECT_EQ(obj->GetInstances().model, nullptr);
  EXPECT_EQ(man_->FindFileCap(u"obj:/o1234.objbnd"), nullptr);
}

TEST_F(ObjInstances, ABreakTurnsTheBodiesIntoDebrisThatSettles) {
  MakeWorld(-1);
  Frames(8);
  ObjIns* obj = Obj();
  ASSERT_EQ(obj->GetInstanceState(), 2);
  ASSERT_NE(System(), nullptr);
  // Without an animation the dynamic boxes simulate.
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kPhysics);
  obj->BreakQuietly(1);
  EXPECT_TRUE(obj->IsBroken());
  EXPECT_EQ(obj->GetVariant(), 1);
  ASSERT_NE(System(), nullptr);
  EXPECT_TRUE(System()->HasDynamicBody());
  EXPECT_EQ(obj->GetBehavior(), ObjIns::kDebris);
  // Debris level 1: body 1 (index bit 0) moves to layer 22, body 0 stays on 21.
  obj->ApplyDebrisLevel(1);
  EXPECT_EQ(obj->GetAppliedDebrisLevel(), 1);
  const auto& bodies = System()->GetClonedSystem()->m_rigidBodies;
  EXPECT_EQ(bodies[0]->getCollidable()->getCollisionFilterInfo() & 0x3F, 21u);
  EXPECT_EQ(bodies[1]->getCollidable()->getCollisionFilterInfo() & 0x3F, 22u);
  // Nothing holds the boxes up: they fall below the object's height - 100 and stop; the
  // object keeps their pose and lets its physics system go.
  bool settled = false;
  for (int i = 0; i < 600 && !settled; ++i) {
    Frames(1);
    settled = obj->GetBehavior() == ObjIns::kFix;
  }
  EXPECT_TRUE(settled);
  EXPECT_EQ(obj->GetInstances().physics, nullptr);
  EXPECT_NE(obj->GetInstances().model, nullptr);
}

// An attack on the object through the damage manager's field links: the object writes its
// hit material into the record, and its spark and hit sound come from the map parts'
// reaction with the attack's selectors and that material. An object without a parameter
// row takes no damage.
// An attack the object owns sits on its model's dummy polygons: the damage manager's
// object query answers them (192, 1.5 m above the object's place), none of an id the
// model lacks, none without an object.
TEST_F(ObjInstances, AnObjectsAttackSitsOnItsModelsDummyPolygons) {
  InstallHitResGameSide();
  MakeWorld(10);
  Frames(8);
  ObjIns* obj = Obj();
  ASSERT_NE(obj->GetInstances().model, nullptr);
  Mtx44 found[4];
  ASSERT_EQ(GetDmgFieldLinks().GetObjDmyPolyMatrices(obj, found, 192, 4), 1);
  EXPECT_NEAR(found[0].m[3][1], 3.5f, 1e-4f);
  EXPECT_EQ(GetDmgFieldLinks().GetObjDmyPolyMatrices(obj, found, 300, 4), 0);
  EXPECT_EQ(GetDmgFieldLinks().GetObjDmyPolyMatrices(nullptr, found, 192, 4), 0);
  UninstallHitResGameSide();
}

TEST_F(ObjInstances, AnAttackOnTheObjectSparksWithItsMaterial) {
  struct Recorder : HitResGameSide {
    void PlayEffect(tl_int32 id, const tl_float32* position, const tl_float32*) override {
      effects.push_back(id);
      y = position[1];
    }
    void PlaySound(const char* name, const tl_float32*) override { sounds.push_back(name); }
    std::vector<tl_int32> effects;
    std::vector<std::string> sounds;
    float y = 0.0f;
  } recorder;
  InstallHitResGameSide();
  SetHitResSide(&recorder);
  MakeWorld(-1);
  AttackHitInfo hit;
  hit.Init();
  hit.info.byte78 = 112;
  hit.info.byte79 = 3;
  hit.info.volumeShape = 1;
  hit.info.attackValues[0] = 50.0f;
  hit.contactDistance = -1.0f;
  EXPECT_FALSE(GetDmgFieldLinks().ObjOnHit(Obj(), hit, true));
  EXPECT_EQ(hit.materialCopies[0], 4);
  EXPECT_EQ(hit.materialCopies[1], 4);
  EXPECT_EQ(hit.contactDistance, 0.0f);
  EXPECT_EQ(recorder.effects, (std::vector<tl_int32>{112023004}));
  EXPECT_EQ(recorder.sounds, (std::vector<std::string>{"z012023004"}));
  EXPECT_EQ(recorder.y, 2.0f);
  // Within the spark distance of the last spark: none.
  hit.contactDistance = 0.3f;
  GetDmgFieldLinks().ObjOnHit(Obj(), hit, true);
  EXPECT_EQ(recorder.effects.size(), 1u);
  UninstallHitResGameSide();
}

// A proxy (position at its feet, radius across, height up) against a box of half extents
// 1 about (0, 2, 0): touching faces count.
TEST(ObjProxyBox, TheProxyBoxMeetsTheObjectBox) {
  const Vec4 centre = {0.0f, 2.0f, 0.0f, 1.0f}, half = {1.0f, 1.0f, 1.0f, 0.0f};
  const struct {
    Vec4 at;
    bool meets;
  } cases[] = {{{0, 0, 0, 1}, true},   {{1.5f, 0, 0, 1}, true},  {{1.6f, 0, 0, 1}, false}, {{0, 3, 0, 1}, true},
               {{0, 3.1f, 0, 1}, false}, {{0, -0.9f, 0, 1}, false}, {{0, 0, -1.5f, 1}, true}, {{0, 0, 1.6f, 1}, false}};
  for (const auto& c : cases) {
    EXPECT_EQ(ProxyOverlapsBox(c.at, 0.5f, 1.8f, centre, half), c.meets) << c.at.x << " " << c.at.y << " " << c.at.z;
  }
}

}  // namespace objinstancestest

namespace {

// The fire of an object spreads by the character manager's burn tuning and lasts while
// the object keeps the variant it burned in.
TEST(ObjFieldAttachLinks, TheBurnFollowsTheTuningAndTheObjectsVariant) {
  NS_ZARN::ObjAttachLinks& links = NS_ZARN::GetObjFieldAttachLinks();
  NS_ZARN::WorldChrManDbgImp& dbg = NS_ZARN::GetWorldChrManDbg();
  const tl_float32 kept[3] = {dbg.BurnTestBeginDis, dbg.BurnTestEndDist, dbg.BurnTestEndTime};
  dbg.BurnTestBeginDis = 0.25f, dbg.BurnTestEndDist = 1.5f, dbg.BurnTestEndTime = 2.0f;
  tl_float32 begin = 0, end = 0, time = 0;
  links.GetBurnSettings(begin, end, time);
  EXPECT_EQ(begin, 0.25f);
  EXPECT_EQ(end, 1.5f);
  EXPECT_EQ(time, 2.0f);
  dbg.BurnTestBeginDis = kept[0], dbg.BurnTestEndDist = kept[1], dbg.BurnTestEndTime = kept[2];
  NS_ZARN::ObjIns obj;
  for (tl_int32 variant : {0, 2, 5}) {
    obj.SetVariant(variant, -1);
    EXPECT_EQ(links.GetBurnState(obj), variant);
  }
}

// The treasure glow reaches the object's model: its draw mode and its shader parameter
// pair, each flagged changed (bits 3 and 4) only when it differs from what the model holds.
TEST(ObjFieldAttachLinks, TheGlowSetsTheModelsDrawModeAndParameterOnlyWhenTheyChange) {
  NS_ZARN::ObjAttachLinks& links = NS_ZARN::GetObjFieldAttachLinks();
  const NS_ZARN::ZarnDrawFlags flags = {{0, 0, 0, 0}};
  NS_ZARN::ObjModel model(flags, nullptr);
  const tl_uint32 mode = NS_ZARN::ZarnModel::kBitShaderVariant, param = NS_ZARN::ZarnModel::kBitEffectParam;
  struct Case {
    tl_int32 drawMode, kind;
    tl_float32 value;
    tl_uint32 changed;
  };
  const Case cases[] = {
      {1, 11, 0.25f, mode | param},  // switched on
      {1, 11, 0.25f, 0},             // the same again: nothing changed
      {1, 11, 0.5f, param},          // the rate rises
      {0, 0, 1.0f, mode | param},    // faded out: mode 0 and the pair (0, 1)
      {0x81, 0, 1.0f, mode},         // only the low 7 bits are the mode
  };
  model.ClearOneShotBits();
  for (const Case& c : cases) {
    links.SetGlow(&model, c.drawMode, c.kind, c.value);
    EXPECT_EQ(model.GetShaderVariantByte() & 0x7F, c.drawMode & 0x7F) << c.drawMode;
    EXPECT_EQ(model.GetEffectParamId(), c.kind);
    EXPECT_EQ(model.GetEffectWeight(), c.value);
    EXPECT_EQ(model.GetOneShotBits() & (mode | param), c.changed) << c.drawMode << " " << c.kind << " " << c.value;
    model.ClearOneShotBits();
  }
  links.SetGlow(nullptr, 1, 11, 1.0f);  // no model: nothing to reach
}

}  // namespace
